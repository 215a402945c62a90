#include "search/export_cells.h"

#include "records/schema.h"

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

QStringList exportCells(const ExamRow& row)
{
    QString sex = QStringLiteral("未知");
    if (row.sex == schema::Male)
        sex = QStringLiteral("男");
    else if (row.sex == schema::Female)
        sex = QStringLiteral("女");
    QString age = row.age;
    if (row.ageUnit >= schema::Years && row.ageUnit <= schema::Days)
        age += schema::ageUnitText(row.ageUnit);
    QStringList cells = {dateTimeText(row.time), row.name, sex, age};
    // Columns 4 to 8 are the address kinds 0 to 4; the address goes into
    // the column of its kind and the others stay empty.
    for (int kind = 0; kind <= 4; ++kind)
        cells << (row.addressKind == kind ? row.address : QString());
    cells << row.conclusion << row.department << row.referrer << row.examiner;
    return cells;
}

int personSexCode(const QString& sexText)
{
    if (sexText == QStringLiteral("男"))
        return schema::Male;
    if (sexText == QStringLiteral("女"))
        return schema::Female;
    return 0;
}

ExportFilter exportFilter(const QDate& oneEnd, const QDate& otherEnd, const QString& departmentText,
                          std::optional<ExportPerson> person)
{
    ExportFilter f;
    const int a = dayKeyOf(oneEnd);
    const int b = dayKeyOf(otherEnd);
    f.firstDay = std::min(a, b);
    f.lastDay = std::max(a, b);
    if (departmentText != kAllDepartments && !departmentText.isEmpty())
        f.department = schema::removeBlanks(departmentText);
    f.person = std::move(person);
    return f;
}

bool exportMatches(const ExportFilter& f, const ExamRow& row)
{
    if (row.image >= schema::FolderImage || !row.time.valid)
        return false;
    const int day = row.time.dayKey();
    if (day < f.firstDay || day > f.lastDay)
        return false;
    if (f.department && row.department != *f.department)
        return false;
    if (f.person && (row.name != f.person->name || row.sex != f.person->sex))
        return false;
    return true;
}

} // namespace wolan::search
