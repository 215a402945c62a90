// The export from a real database read back with xlrd: headings, every
// cell of every exported examination in table order, the filters, a long
// conclusion and rare characters; nothing written when nothing matches.
#include "search/excel_export.h"
#include "search/search_fixture.h"
#include "search/xls_reader.h"

using namespace wolan;
using namespace wolan::search;
using namespace wolan::test;

namespace {

QString longConclusion()
{
    QString text;
    // Whole lines are added until the text reaches 5000 characters, then it is cut to exactly that
    // length, possibly in mid-line. The numbering makes the lines differ, so a piece lost or
    // repeated in the export would show.
    for (int i = 0; text.size() < 5000; ++i)
        text += QStringLiteral("第%1条：肝内见囊性回声，CDFI未见血流信号。\r\n").arg(i);
    return text.left(5000);
}

QList<ExamSpec> exams()
{
    // This examination is at midnight, and its date cell then shows no time at all: "2015年3月10日".
    ExamSpec rare{at(2015, 3, 10, 0, 0), QStringLiteral("欧阳堃"), QStringLiteral("女")};
    rare.conclusion = longConclusion();
    rare.department = QStringLiteral("妇科");
    rare.referrer = QStringLiteral("喆犇赟");
    rare.examiner = QStringLiteral("镕玥");
    rare.addressCaption = QStringLiteral("门诊号");
    // The character 𠀀 lies outside the Basic Multilingual Plane and takes two QChars, so code that
    // counts or cuts by QChar can break it.
    rare.address = QStringLiteral("M-𠀀77");
    ExamSpec early{at(2015, 3, 1, 9, 5), QStringLiteral("张三")};
    early.ageUnit = QStringLiteral("月");
    early.age = QStringLiteral("8");
    early.addressCaption = QStringLiteral("床号");
    early.address = QStringLiteral("12床");
    // The age is left at the default 35, so with the unit 天 it exports as "35天". The 30 seconds
    // appear in the date text, while the other times have none to show.
    ExamSpec sameNameFemale{at(2015, 3, 5, 14, 0, 30), QStringLiteral("张三"), QStringLiteral("女")};
    sameNameFemale.ageUnit = QStringLiteral("天");
    sameNameFemale.addressCaption = QStringLiteral("住院号");
    sameNameFemale.address = QStringLiteral("Z100");
    ExamSpec later{at(2015, 3, 11, 8, 0), QStringLiteral("张三")};
    ExamSpec before{at(2015, 2, 28, 23, 59), QStringLiteral("李四")};
    // The order is by date. A range from 1 to 10 March takes the middle three and leaves out the
    // first and the last.
    return {before, early, sameNameFemale, rare, later};
}

struct Exported {
    XlsContents contents;
    ExportOutcome outcome;
    bool fileExists = false;
};

// Runs one export and reads the file back if there is one; without a file, contents stays empty.
Exported exportFrom(SearchDatabase& db, const ExportFilter& filter)
{
    ExamTable table(*db.store);
    // The exporter fetches the table through this callback, which refers to the local table, so
    // the table is declared first and outlives the exporter.
    ExcelExport exporter([&table] { return &table; }, {});
    const QString path = db.folder() + QStringLiteral("/导出.xls");
    // Several exports in one test share the same path. A file left by the earlier one would make
    // fileExists true although nothing was written.
    QFile::remove(path);
    Exported e;
    e.outcome = exporter.run(filter, path);
    e.fileExists = QFile::exists(path);
    if (e.fileExists)
        e.contents = readXls(path);
    return e;
}

TEST(ExcelExport, EveryCellOfTheRange)
{
    SearchDatabase db(exams());
    // The dates are given with the later one first; the filter must treat them as the same range.
    const Exported e = exportFrom(db, exportFilter(QDate(2015, 3, 10), QDate(2015, 3, 1), kAllDepartments));
    ASSERT_TRUE(e.outcome.saved) << e.outcome.error.toStdString();
    // Counts the examinations without the heading row, while the sheet has four rows.
    EXPECT_EQ(e.outcome.written, 3);
    ASSERT_TRUE(e.contents.ok);
    EXPECT_EQ(e.contents.readerOutput, QString());
    EXPECT_EQ(e.contents.sheets, QStringList{QStringLiteral("sheet1")});
    EXPECT_EQ(e.contents.defaultFontName, QStringLiteral("宋体"));
    // A twip is a twentieth of a point, so 200 means 10 points.
    EXPECT_EQ(e.contents.defaultFontTwips, 200);
    const QList<QStringList> expected = {
        exportHeadings(),
        {QStringLiteral("2015年3月1日9时5分"), QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("8月"), {}, {},
         {}, QStringLiteral("12床"), {}, QStringLiteral("肝胆未见明显异常"), QStringLiteral("内科"),
         QStringLiteral("李医生"), QStringLiteral("王医生")},
        {QStringLiteral("2015年3月5日14时0分30秒"), QStringLiteral("张三"), QStringLiteral("女"), QStringLiteral("35天"), {},
         QStringLiteral("Z100"), {}, {}, {}, QStringLiteral("肝胆未见明显异常"), QStringLiteral("内科"),
         QStringLiteral("李医生"), QStringLiteral("王医生")},
        {QStringLiteral("2015年3月10日"), QStringLiteral("欧阳堃"), QStringLiteral("女"), QStringLiteral("35岁"), {}, {},
         QStringLiteral("M-𠀀77"), {}, {}, longConclusion(), QStringLiteral("妇科"), QStringLiteral("喆犇赟"),
         QStringLiteral("镕玥")},
    };
    // Asserted before the loops, because they index the cells by the expected number of rows.
    ASSERT_EQ(e.contents.cells.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        EXPECT_EQ(e.contents.cells[r], expected[r]) << "row " << r;
        // Goes over all 13 columns, so the empty cells must have the same kind and format as the
        // filled ones.
        for (int c = 0; c < 13; ++c) {
            EXPECT_EQ(e.contents.kinds[r][c], 1) << r << "," << c;
            EXPECT_EQ(e.contents.formats[r][c], (XlsCellFormat{QStringLiteral("宋体"), 200, true})) << r << "," << c;
        }
    }
}

TEST(ExcelExport, FiltersChooseTheRows)
{
    SearchDatabase db(exams());
    const auto namesOf = [](const Exported& e) {
        QStringList names;
        // Starts at 1 to skip the headings, then joins name and sex, so that the two people called
        // 张三 can be told apart.
        for (int r = 1; r < e.contents.cells.size(); ++r)
            names << e.contents.cells[r][1] + e.contents.cells[r][2];
        return names;
    };
    // Three examinations carry this name. Sex 1 keeps the two male ones, including that of 11
    // March, and drops the female one.
    const Exported person = exportFrom(db, exportFilter(QDate(2015, 1, 1), QDate(2015, 12, 31), kAllDepartments,
                                                        ExportPerson{QStringLiteral("张三"), 1}));
    EXPECT_EQ(namesOf(person), (QStringList{QStringLiteral("张三男"), QStringLiteral("张三男")}));
    // The blank inside "妇 科" is ignored and the filter finds 妇科.
    const Exported department = exportFrom(db, exportFilter(QDate(2015, 1, 1), QDate(2015, 12, 31), QStringLiteral("妇 科")));
    EXPECT_EQ(namesOf(department), QStringList{QStringLiteral("欧阳堃女")});
    // An empty department does not restrict the rows, and the examination at 23:59 shows that the
    // last day counts in full.
    const Exported february = exportFrom(db, exportFilter(QDate(2015, 2, 28), QDate(2015, 2, 1), QString()));
    EXPECT_EQ(namesOf(february), QStringList{QStringLiteral("李四男")});
}

// No match is neither a success nor an error: saved and failed are both false, and not even a file
// with headings is left behind.
TEST(ExcelExport, NothingMatchingWritesNoFile)
{
    SearchDatabase db(exams());
    const Exported e = exportFrom(db, exportFilter(QDate(2016, 1, 1), QDate(2016, 1, 31), kAllDepartments));
    EXPECT_EQ(e.outcome.written, 0);
    EXPECT_FALSE(e.outcome.saved);
    EXPECT_FALSE(e.outcome.failed);
    EXPECT_FALSE(e.fileExists);
    // Here the dates do match rows and only the department does not, with the same result.
    const Exported other = exportFrom(db, exportFilter(QDate(2015, 1, 1), QDate(2015, 12, 31), QStringLiteral("眼科")));
    EXPECT_FALSE(other.fileExists);
}

TEST(ExcelExport, ExtensionAddedWhenMissing)
{
    EXPECT_EQ(withXlsExtension(QStringLiteral("/home/a/三月")), QStringLiteral("/home/a/三月.xls"));
    EXPECT_EQ(withXlsExtension(QStringLiteral("/home/a/三月.xls")), QStringLiteral("/home/a/三月.xls"));
    // The dot in the folder name a.b must not be taken for an extension; only the end of the file
    // name counts.
    EXPECT_EQ(withXlsExtension(QStringLiteral("/home/a.b/三月")), QStringLiteral("/home/a.b/三月.xls"));
}

} // namespace
