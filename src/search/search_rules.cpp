#include "search/search_rules.h"

#include "records/schema.h"
#include "records/search_index.h"

namespace wolan::search {

namespace {

// None: compare as typed. Units: Qt's case-insensitive search, which folds
// UTF-16 units. CodePoints: letters beyond the basic plane (Deseret, Osage,
// Adlam and the like), which that search leaves unfolded.
enum class Folding { None, Units, CodePoints };

template <typename F>
void forEachCodePoint(const QString& text, F&& f)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        f(c);
    }
}

Folding foldingFor(const QString& part)
{
    Folding folding = Folding::None;
    forEachCodePoint(part, [&](char32_t c) {
        if (folding != Folding::CodePoints && hasCasePartner(c))
            folding = QChar::requiresSurrogates(c) ? Folding::CodePoints : Folding::Units;
    });
    return folding;
}

// Simple case folding, one code point at a time: the same folding as Qt's
// case-insensitive search, extended beyond the basic plane.
QString foldedByCodePoint(const QString& text)
{
    QString out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t c) {
        const char32_t folded = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(folded)) {
            out.append(QChar(QChar::highSurrogate(folded)));
            out.append(QChar(QChar::lowSurrogate(folded)));
        } else {
            out.append(QChar(char16_t(folded)));
        }
    });
    return out;
}

bool containsFolded(const QString& field, const QString& part, Folding folding)
{
    switch (folding) {
    case Folding::None:
        return field.contains(part, Qt::CaseSensitive);
    case Folding::Units:
        return field.contains(part, Qt::CaseInsensitive);
    case Folding::CodePoints:
        break;
    }
    return foldedByCodePoint(field).contains(foldedByCodePoint(part));
}

// The fields one after the other, without building the list: a keyword
// usually turns up in an early field.
template <typename F>
bool anyItem(const TableRow& row, F&& test)
{
    const Examination& e = row.exam;
    return test(row.itemName) || test(e.name) || test(QString::number(e.sex))
        || test(QString::number(e.ageUnit)) || test(e.age) || test(QString::number(e.addressKind))
        || test(e.address) || test(e.department) || test(e.findings) || test(e.conclusion)
        || test(e.remark) || test(e.referrer) || test(e.examiner) || test(dateTimeText(e.time));
}

bool anyItemContains(const TableRow& row, const QString& part)
{
    // How to fold is decided once for the row, not once per field.
    const Folding folding = foldingFor(part);
    return anyItem(row, [&](const QString& field) { return containsFolded(field, part, folding); });
}

bool isSex(const QString& text, const TableRow& row)
{
    return (text == QStringLiteral("男") && row.exam.sex == schema::Male)
        || (text == QStringLiteral("女") && row.exam.sex == schema::Female);
}

bool singleFieldTest(const QString& field, const SearchInput& in)
{
    if (!in.keyword.isEmpty() && !containsFolded(field, in.keyword, foldingFor(in.keyword)))
        return false;
    if (!in.exclusion.isEmpty() && containsFolded(field, in.exclusion, foldingFor(in.exclusion)))
        return false;
    return true;
}

} // namespace

// A part in which no character has a case partner (Chinese, digits,
// punctuation) matches the same with or without folding, and the plain
// search is much faster. Whether a character has a partner is read from its
// case mappings as well as its category: Roman numerals (Ⅱ/ⅱ, category Nl)
// and circled letters (Ⓐ/ⓐ, So) fold as ordinary letters do, and ß, which
// maps to nothing itself, is what ẞ folds to.
bool hasCasePartner(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
        return true;
    default:
        break;
    }
    return QChar::toCaseFolded(c) != c || QChar::toLower(c) != c || QChar::toUpper(c) != c
        || QChar::toTitleCase(c) != c;
}

// The index spells the date-time the same way: one definition for both.
QString dateTimeText(const ExamTime& t)
{
    return searchindex::dateTimeText(t);
}

QString scopeCaption(Scope scope)
{
    switch (scope) {
    case Scope::AllItems: return QStringLiteral("关键字");
    case Scope::Conclusion: return QStringLiteral("诊断");
    case Scope::Findings: return QStringLiteral("描述");
    case Scope::Other: break;
    }
    return QString();
}

Scope scopeFromCaption(const QString& caption)
{
    for (Scope scope : {Scope::AllItems, Scope::Conclusion, Scope::Findings}) {
        if (caption == scopeCaption(scope))
            return scope;
    }
    return Scope::Other;
}

Scope scopeAfterStep(Scope scope, int steps)
{
    // The order of an up step.
    static const Scope cycle[] = {Scope::AllItems, Scope::Findings, Scope::Conclusion};
    int at = 0;
    while (at < 3 && cycle[at] != scope)
        ++at;
    if (at == 3)
        return scope;
    return cycle[((at + steps) % 3 + 3) % 3];
}

QString scopeHintName(Scope scope)
{
    switch (scope) {
    case Scope::AllItems: return QStringLiteral("全部项目");
    case Scope::Conclusion: return QStringLiteral("诊断内容");
    case Scope::Findings: return QStringLiteral("描述内容");
    case Scope::Other: break;
    }
    return QString();
}

SearchInput searchInputFromBoxes(const QString& name, const QString& referrer, const QString& examiner,
                                 const QString& keyword, const QString& exclusion, Scope scope)
{
    return {schema::removeBlanks(name), schema::removeBlanks(referrer), schema::removeBlanks(examiner),
            schema::removeBlanks(keyword), schema::removeBlanks(exclusion), scope};
}

Refusal checkInput(const SearchInput& in)
{
    if (in.name.isEmpty() && in.referrer.isEmpty() && in.examiner.isEmpty() && in.keyword.isEmpty()
        && in.exclusion.isEmpty())
        return Refusal::NothingEntered;
    if (in.exclusion.isEmpty())
        return Refusal::None;
    if (in.keyword.contains(in.exclusion))
        return Refusal::ExclusionOverlaps;
    if (in.scope == Scope::AllItems
        && (in.name.contains(in.exclusion) || in.referrer.contains(in.exclusion)
            || in.examiner.contains(in.exclusion)))
        return Refusal::ExclusionOverlaps;
    return Refusal::None;
}

QStringList allItemTexts(const TableRow& row)
{
    QStringList texts;
    anyItem(row, [&](const QString& field) {
        texts << field;
        return false;
    });
    return texts;
}

bool keywordTestPasses(const SearchInput& in, const TableRow& row)
{
    switch (in.scope) {
    case Scope::Conclusion:
        return singleFieldTest(row.exam.conclusion, in);
    case Scope::Findings:
        return singleFieldTest(row.exam.findings, in);
    case Scope::Other:
        return false;
    case Scope::AllItems:
        break;
    }
    if (isSex(in.keyword, row))
        return in.exclusion.isEmpty() || !anyItemContains(row, in.exclusion);
    if (isSex(in.exclusion, row))
        return false;
    if (!in.keyword.isEmpty() && !anyItemContains(row, in.keyword))
        return false;
    if (!in.exclusion.isEmpty() && anyItemContains(row, in.exclusion))
        return false;
    return true;
}

bool rowMatches(const SearchInput& in, const TableRow& row)
{
    const Examination& e = row.exam;
    if (!in.name.isEmpty() && !e.name.contains(in.name))
        return false;
    if (!in.referrer.isEmpty() && !e.referrer.contains(in.referrer))
        return false;
    if (!in.examiner.isEmpty() && !e.examiner.contains(in.examiner))
        return false;
    if (in.wantsLongTexts() && !keywordTestPasses(in, row))
        return false;
    return true;
}

} // namespace wolan::search
