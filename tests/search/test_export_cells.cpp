// The export's cells and filter over single rows: the date-time forms, the
// sex and age units, the address columns, the date range in either order,
// the department and the person.
#include "search/export_cells.h"
#include "search/search_fixture.h"

using namespace wolan;
using namespace wolan::search;
using namespace wolan::test;

namespace {

TEST(ExportCells, HeadingsAndAPlainRow)
{
    EXPECT_EQ(exportHeadings(),
              (QStringList{QStringLiteral("日期"), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("年龄"),
                           QStringLiteral("地址"), QStringLiteral("住院号"), QStringLiteral("门诊号"), QStringLiteral("床号"),
                           QStringLiteral("部位"), QStringLiteral("诊断"), QStringLiteral("送检科室"),
                           QStringLiteral("送检医师"), QStringLiteral("检查医师")}));
    // With address kind 0 the address fills the fifth cell, and the four other address cells stay
    // empty but present, so later columns keep their places.
    EXPECT_EQ(exportCells(patientRow()),
              (QStringList{QStringLiteral("2015年3月10日9时5分"), QStringLiteral("张三"), QStringLiteral("男"),
                           QStringLiteral("35岁"), QStringLiteral("北京路8号"), {}, {}, {}, {},
                           QStringLiteral("肝胆未见明显异常"), QStringLiteral("内科"), QStringLiteral("李医生"),
                           QStringLiteral("王医生")}));
}

TEST(ExportCells, CodedColumns)
{
    struct Case {
        int sex, unit, addressKind;
        QString sexText, age;
        int addressColumn; // 4..8, or -1 for none
    };
    // Address kinds 0 to 4 select columns 4 to 8, so kind 2 goes to column 6. The last case uses
    // codes outside the known ones: sex 7 reads 未知 like sex 0, unit 9 leaves the bare number 35,
    // and kind 5 puts the address in no column.
    const QList<Case> cases = {
        {1, 0, 0, QStringLiteral("男"), QStringLiteral("35岁"), 4},
        {2, 1, 1, QStringLiteral("女"), QStringLiteral("35月"), 5},
        {0, 2, 2, QStringLiteral("未知"), QStringLiteral("35天"), 6},
        {2, 0, 3, QStringLiteral("女"), QStringLiteral("35岁"), 7},
        {1, 0, 4, QStringLiteral("男"), QStringLiteral("35岁"), 8},
        {7, 9, 5, QStringLiteral("未知"), QStringLiteral("35"), -1},
    };
    for (const Case& c : cases) {
        TableRow row = patientRow();
        row.exam.sex = c.sex;
        row.exam.ageUnit = c.unit;
        row.exam.addressKind = c.addressKind;
        const QStringList cells = exportCells(row);
        // Asserted first, since the checks below index up to column 8.
        ASSERT_EQ(cells.size(), 13);
        EXPECT_EQ(cells[2], c.sexText);
        EXPECT_EQ(cells[3], c.age);
        // Looks at all five address columns, so an address written twice or into the wrong column
        // fails, and so does one written for an unknown kind.
        for (int column = 4; column <= 8; ++column)
            EXPECT_EQ(cells[column], column == c.addressColumn ? row.exam.address : QString()) << "kind " << c.addressKind << " column " << column;
    }
}

TEST(ExportFilter, RangeDepartmentPersonAndRowKind)
{
    const auto day = [](int d, int h = 9, int m = 30, int s = 0) { return ExamTime(2015, 3, d, h, m, s); };
    struct Case {
        const char* what;
        // Each case applies change to a fresh patientRow() and then asks whether filter lets that
        // row through, so a change in one case cannot reach the next.
        ExportFilter filter;
        std::function<void(TableRow&)> change;
        bool exported;
    };
    // Given backwards, yet it must cover whole days from 1 to 10 March: 1 March 00:00 and 10 March
    // 23:59:59 are in, 11 March 00:00 is out.
    const ExportFilter march1to10 = exportFilter(QDate(2015, 3, 10), QDate(2015, 3, 1), kAllDepartments);
    const ExportFilter forwards = exportFilter(QDate(2015, 3, 1), QDate(2015, 3, 10), QString());
    // Blanks around and inside the name are removed, the full-width one included, which leaves 内科.
    // The comparison is then for the whole name, so 内科门诊 does not match although it begins the
    // same way.
    const ExportFilter internal = exportFilter(QDate(2015, 3, 1), QDate(2015, 3, 10), QStringLiteral(" 内　科 "));
    // Name and sex must both match. The name is compared as stored, without removing blanks, so
    // "张三 " counts as someone else.
    const ExportFilter zhangMale = exportFilter(QDate(2015, 3, 1), QDate(2015, 3, 10), kAllDepartments,
                                                ExportPerson{QStringLiteral("张三"), 1});
    // A row without a date matches no range, and year and month rows are refused even though their
    // other fields would pass.
    const QList<Case> cases = {
        {"first day at midnight", march1to10, [&](TableRow& r) { r.exam.time = day(1, 0, 0); }, true},
        {"last day late", march1to10, [&](TableRow& r) { r.exam.time = day(10, 23, 59, 59); }, true},
        {"day after", march1to10, [&](TableRow& r) { r.exam.time = day(11, 0, 0); }, false},
        {"day before", march1to10, [&](TableRow& r) { r.exam.time = ExamTime(2015, 2, 28, 23, 0, 0); }, false},
        {"dates forwards", forwards, [&](TableRow& r) { r.exam.time = day(5); }, true},
        {"no date", forwards, [&](TableRow& r) { r.exam.time = {}; }, false},
        {"year row", forwards, [&](TableRow& r) { r.image = 4; }, false},
        {"open month row", forwards, [&](TableRow& r) { r.image = 6; }, false},
        {"female patient", forwards, [&](TableRow& r) { r.image = 2; }, true},
        {"empty department text is every department", forwards, [&](TableRow& r) { r.exam.department = QStringLiteral("外科"); }, true},
        {"department, blanks removed", internal, [&](TableRow&) {}, true},
        {"other department", internal, [&](TableRow& r) { r.exam.department = QStringLiteral("内科门诊"); }, false},
        {"the person", zhangMale, [&](TableRow&) {}, true},
        {"same name, other sex", zhangMale, [&](TableRow& r) { r.exam.sex = 2; }, false},
        {"name with a trailing blank", zhangMale, [&](TableRow& r) { r.exam.name = QStringLiteral("张三 "); }, false},
    };
    for (const Case& c : cases) {
        TableRow row = patientRow();
        c.change(row);
        EXPECT_EQ(exportMatches(c.filter, row), c.exported) << c.what;
    }
    EXPECT_EQ(personSexCode(QStringLiteral("男")), 1);
    EXPECT_EQ(personSexCode(QStringLiteral("女")), 2);
    // A text that names neither sex gives code 0, shown here with an empty one.
    EXPECT_EQ(personSexCode(QString()), 0);
    // This text means every department and is turned into an empty optional, so it is not searched
    // for as a name.
    EXPECT_FALSE(exportFilter(QDate(2015, 3, 1), QDate(2015, 3, 1), QStringLiteral("所有科")).department.has_value());
}

} // namespace
