/*
 * Holds the export's row rules, without touching the table or the workbook. exportFilter() turns
 * the window's input into a filter, exportMatches() tests one row against it, and exportCells()
 * lays out a row that passed. The cells must stay in the order of exportHeadings(), because the
 * export writes both by column number.
 */
#include "search/export_cells.h"

#include "records/schema.h"
#include "search/search_rules.h"

namespace wolan::search {

const QStringList& exportHeadings()
{
    static const QStringList headings = {
        QStringLiteral("日期"), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("年龄"),
        QStringLiteral("地址"), QStringLiteral("住院号"), QStringLiteral("门诊号"), QStringLiteral("床号"),
        QStringLiteral("部位"), QStringLiteral("诊断"), QStringLiteral("送检科室"), QStringLiteral("送检医师"),
        QStringLiteral("检查医师"),
    };
    return headings;
}

QStringList exportCells(const TableRow& row)
{
    const Examination& e = row.exam;
    QString sex = e.sexCaption();
    if (sex.isEmpty())
        sex = QStringLiteral("未知");
    QStringList cells = {dateTimeText(e.time), e.name, sex, e.age + e.ageUnitCaption()};
    // Columns 4 to 8 are the address kinds 0 to 4; the address goes into
    // the column of its kind and the others stay empty.
    for (int kind = 0; kind <= 4; ++kind)
        cells << (e.addressKind == kind ? e.address : QString());
    cells << e.conclusion << e.department << e.referrer << e.examiner;
    return cells;
}

int personSexCode(const QString& sexText)
{
    // Goes through Examination's own conversion, so the code is of the same kind as the `sex` that
    // exportMatches() compares it with.
    Examination person;
    person.setSexCaption(sexText);
    return person.sex;
}

ExportFilter exportFilter(const QDate& oneEnd, const QDate& otherEnd, const QString& departmentText,
                          std::optional<ExportPerson> person)
{
    ExportFilter f;
    const int a = dayKeyOf(oneEnd);
    const int b = dayKeyOf(otherEnd);
    // Day keys sort like dates, as month and day take two digits each: 2015-03-10 and 2015-02-01
    // give 20150310 and 20150201, so the range starts at 20150201.
    f.firstDay = std::min(a, b);
    f.lastDay = std::max(a, b);
    if (departmentText != kAllDepartments && !departmentText.isEmpty())
        f.department = schema::removeBlanks(departmentText);
    f.person = std::move(person);
    return f;
}

bool exportMatches(const ExportFilter& f, const TableRow& row)
{
    const Examination& e = row.exam;
    // A row without a valid time would have day key 0, so it is turned away before the range test.
    if (row.image >= schema::FolderImage || !e.time.valid)
        return false;
    // The time of day is not part of the key, so both end days count in full.
    const int day = e.time.dayKey();
    if (day < f.firstDay || day > f.lastDay)
        return false;
    if (f.department && e.department != *f.department)
        return false;
    // Name and sex must both be equal; people who share both are not told apart.
    if (f.person && (e.name != f.person->name || e.sex != f.person->sex))
        return false;
    return true;
}

} // namespace wolan::search
