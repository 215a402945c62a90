#pragma once
// The rules of the record search, as plain functions over one row: what
// the five boxes ask for, when a search is refused, and whether a row
// matches. The window and wolanws-tool both search through these.
#include "records/exam_table.h"

#include <QString>
#include <QStringList>

namespace wolan::search {

// The scope label's caption: "关键字" (all items, the first), "诊断"
// (conclusion) or "描述" (findings). Any other caption makes the keyword
// test fail.
enum class Scope { AllItems, Conclusion, Findings, Other };

QString scopeCaption(Scope scope);
Scope scopeFromCaption(const QString& caption);
// The spinner: up 关键字 → 描述 → 诊断 → 关键字, down the other way.
Scope scopeAfterStep(Scope scope, int steps);
// "全部项目", "诊断内容", "描述内容" as the hints name the scope.
QString scopeHintName(Scope scope);

inline const QString kNothingEntered = QStringLiteral("您还没有输入要搜索的内容呢~");
inline const QString kNothingEnteredTitle = QStringLiteral("提示");
inline const QString kOverlap = QStringLiteral("排除字与搜索内容有重叠！");
inline const QString kOverlapTitle = QStringLiteral("错误");

struct SearchInput {
    QString name;      // N, against 姓名
    QString referrer;  // R, against 送检医师
    QString examiner;  // E, against 检查医师
    QString keyword;   // K
    QString exclusion; // X
    Scope scope = Scope::AllItems;

    bool wantsLongTexts() const { return !keyword.isEmpty() || !exclusion.isEmpty(); }
};

// The boxes as typed: every half-width and full-width space removed.
SearchInput searchInputFromBoxes(const QString& name, const QString& referrer, const QString& examiner,
                                 const QString& keyword, const QString& exclusion, Scope scope);

enum class Refusal { None, NothingEntered, ExclusionOverlaps };

// Nothing entered at all; or an exclusion contained in the keyword (or, in
// the scope "关键字", in the name or either doctor; case-sensitive).
Refusal checkInput(const SearchInput& input);

// Year, "年", month, "月", day, "日", then hour "时" minute "分" second "秒"
// down to the last part that is not 0, numbers without leading zeros:
// "2015年3月10日" at midnight, "2015年3月10日9时5分" at 9:05:00. Empty for
// an empty date-time.
QString dateTimeText(const ExamTime& time);

// Whether a character has a case partner: a letter of a case, or a
// character that case mapping or folding changes (Roman numerals, circled
// letters, ß). A part made of none is compared as typed.
bool hasCasePartner(char32_t c);

// Fields 11 to 24 of the row as text, in field order: numbers in decimal,
// the date-time as dateTimeText gives it.
QStringList allItemTexts(const TableRow& row);

// The keyword test (letter case ignored) in the input's scope.
bool keywordTestPasses(const SearchInput& input, const TableRow& row);

// Name, referrer and examiner contained (case-sensitive), and the keyword
// test when a keyword or an exclusion is given.
bool rowMatches(const SearchInput& input, const TableRow& row);

} // namespace wolan::search
