#include "search/search_rules.h"

#include "records/schema.h"

namespace wolan::search {

namespace {

// A part without cased letters (Chinese, digits, punctuation) matches the
// same with or without folding, and the plain search is much faster.
bool hasCase(const QString& part)
{
    for (QChar c : part) {
        switch (c.category()) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Mark_NonSpacing:
            return true;
        default:
            break;
        }
        if (c.isSurrogate())
            return true;
    }
    return false;
}

bool containsFolded(const QString& field, const QString& part)
{
    return field.contains(part, hasCase(part) ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

// The fields one after the other, without building the list: a keyword
// usually turns up in an early field.
template <typename F>
bool anyItem(const ExamRow& row, F&& test)
{
    return test(row.itemName) || test(row.name) || test(QString::number(row.sex))
        || test(QString::number(row.ageUnit)) || test(row.age) || test(QString::number(row.addressKind))
        || test(row.address) || test(row.department) || test(row.findings) || test(row.conclusion)
        || test(row.remark) || test(row.referrer) || test(row.examiner) || test(dateTimeText(row.time));
}

bool anyItemContains(const ExamRow& row, const QString& part)
{
    return anyItem(row, [&](const QString& field) { return containsFolded(field, part); });
}

bool isSex(const QString& text, const ExamRow& row)
{
    return (text == QStringLiteral("男") && row.sex == schema::Male)
        || (text == QStringLiteral("女") && row.sex == schema::Female);
}

bool singleFieldTest(const QString& field, const SearchInput& in)
{
    if (!in.keyword.isEmpty() && !containsFolded(field, in.keyword))
        return false;
    if (!in.exclusion.isEmpty() && containsFolded(field, in.exclusion))
        return false;
    return true;
}

} // namespace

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

QStringList allItemTexts(const ExamRow& row)
{
    QStringList texts;
    anyItem(row, [&](const QString& field) {
        texts << field;
        return false;
    });
    return texts;
}

bool keywordTestPasses(const SearchInput& in, const ExamRow& row)
{
    switch (in.scope) {
    case Scope::Conclusion:
        return singleFieldTest(row.conclusion, in);
    case Scope::Findings:
        return singleFieldTest(row.findings, in);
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

bool rowMatches(const SearchInput& in, const ExamRow& row)
{
    if (!in.name.isEmpty() && !row.name.contains(in.name))
        return false;
    if (!in.referrer.isEmpty() && !row.referrer.contains(in.referrer))
        return false;
    if (!in.examiner.isEmpty() && !row.examiner.contains(in.examiner))
        return false;
    if (in.wantsLongTexts() && !keywordTestPasses(in, row))
        return false;
    return true;
}

} // namespace wolan::search
