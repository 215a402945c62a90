// search and export-xls through the real wolanws-tool program: the result
// lines in table order, the refusals with their messages and exit codes,
// the workbook read back with xlrd, further sheets past a sheet's last row,
// and no file when nothing matches.
#include "platform/record_store.h"
#include "records/schema.h"
#include "search/excel_export.h"
#include "search/search_fixture.h"
#include "search/xls_reader.h"
#include "support/tool_run.h"


using namespace wolan;
using namespace wolan::test;

namespace {

// Rows: 0 2015年, 1 3月, 2 1—张三, 3 5—李四, 4 10—张三, 5 4月, 6 2—王五
QList<ExamSpec> exams()
{
    // The times of the first three examinations are chosen for the export: midnight, a time
    // without seconds and the last second of a day each produce a different time text.
    ExamSpec a{at(2015, 3, 1, 0, 0), QStringLiteral("张三")};
    ExamSpec b{at(2015, 3, 5, 9, 5), QStringLiteral("李四"), QStringLiteral("女"), QStringLiteral("妇科"),
               QStringLiteral("子宫肌瘤")};
    b.referrer = QStringLiteral("林秀云");
    // A second 张三 of the other sex shows whether a name search returns both and whether adding a
    // sex narrows it to one.
    ExamSpec c{at(2015, 3, 10, 23, 59, 59), QStringLiteral("张三"), QStringLiteral("女")};
    ExamSpec d{at(2015, 4, 2), QStringLiteral("王五")};
    d.examiner = QStringLiteral("刘佳");
    return {a, b, c, d};
}

class SearchToolsTest : public ::testing::Test {
protected:
    // db is a member, so it has been built and filled before SetUp runs; only the open store is
    // dropped here, and db.path() and db.folder() are still used afterwards.
    void SetUp() override { db.store.reset(); } // the tool holds the file itself
    SearchDatabase db{exams()};
    QString out() const { return db.folder() + QStringLiteral("/三月.xls"); }
};

TEST_F(SearchToolsTest, SearchPrintsOneLinePerResult)
{
    struct Case {
        QStringList args;
        QString lines;
    };
    // A result line holds a running number, name, sex and node path, separated by tabs. Month rows
    // can match too and leave the sex empty, as 4月 shows. 林 finds 林秀云, so part of a referrer is
    // enough. 女 matches 李四 and the second 张三, and excluding 肌瘤 leaves only the latter. 肌瘤 is found
    // in 诊断 but not in 描述, which gives empty output.
    const QList<Case> cases = {
        {{QStringLiteral("--name"), QStringLiteral("张三")},
         QStringLiteral("1\t张三\t男\t2015年\\3月\\1—张三\n2\t张三\t女\t2015年\\3月\\10—张三\n")},
        {{QStringLiteral("--referrer"), QStringLiteral("林")}, QStringLiteral("1\t李四\t女\t2015年\\3月\\5—李四\n")},
        {{QStringLiteral("--examiner"), QStringLiteral("刘佳")}, QStringLiteral("1\t王五\t男\t2015年\\4月\\2—王五\n")},
        {{QStringLiteral("--keyword"), QStringLiteral("4月")},
         QStringLiteral("1\t4月\t\t2015年\\4月\n2\t王五\t男\t2015年\\4月\\2—王五\n")},
        {{QStringLiteral("--keyword"), QStringLiteral("肌瘤"), QStringLiteral("--scope"), QStringLiteral("诊断")},
         QStringLiteral("1\t李四\t女\t2015年\\3月\\5—李四\n")},
        {{QStringLiteral("--keyword"), QStringLiteral("肌瘤"), QStringLiteral("--scope"), QStringLiteral("描述")}, QString()},
        {{QStringLiteral("--keyword"), QStringLiteral("女"), QStringLiteral("--exclude"), QStringLiteral("肌瘤")},
         QStringLiteral("1\t张三\t女\t2015年\\3月\\10—张三\n")},
        {{QStringLiteral("--keyword"), QStringLiteral("23时59分59秒")}, QStringLiteral("1\t张三\t女\t2015年\\3月\\10—张三\n")},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(QStringList{QStringLiteral("search"), db.path()} + c.args);
        // A search without results still succeeds with exit code 0, whereas an export without
        // results ends with 3.
        EXPECT_EQ(run.exitCode, 0) << c.args.join(' ').toStdString() << run.err.toStdString();
        EXPECT_EQ(run.out, c.lines) << c.args.join(' ').toStdString();
    }
}

TEST_F(SearchToolsTest, SearchRefusals)
{
    // The name is one ordinary and one ideographic space, and both count as blank, so nothing is
    // left to search for.
    const ToolRun nothing = runTool({QStringLiteral("search"), db.path(), QStringLiteral("--name"), QStringLiteral(" 　")});
    EXPECT_EQ(nothing.exitCode, 2);
    EXPECT_EQ(nothing.err, QStringLiteral("您还没有输入要搜索的内容呢~\n"));
    EXPECT_EQ(nothing.out, QString());
    // 囊 is part of 囊肿, so every text containing the keyword would also contain the excluded word;
    // the tool refuses instead of returning an empty result.
    const ToolRun overlap = runTool({QStringLiteral("search"), db.path(), QStringLiteral("--keyword"), QStringLiteral("囊肿"),
                                     QStringLiteral("--exclude"), QStringLiteral("囊")});
    EXPECT_EQ(overlap.exitCode, 2);
    EXPECT_EQ(overlap.err, QStringLiteral("排除字与搜索内容有重叠！\n"));
    // 三 is part of the name 张三, but with the scope set to 诊断 the two don't count as overlapping,
    // and the search goes ahead.
    const ToolRun nameOverlapElsewhere = runTool({QStringLiteral("search"), db.path(), QStringLiteral("--name"), QStringLiteral("张三"),
                                                  QStringLiteral("--exclude"), QStringLiteral("三"), QStringLiteral("--scope"),
                                                  QStringLiteral("诊断")});
    EXPECT_EQ(nameOverlapElsewhere.exitCode, 0) << nameOverlapElsewhere.err.toStdString();
    // 备注 isn't accepted as a scope, even though the name alone would make a valid search.
    EXPECT_EQ(runTool({QStringLiteral("search"), db.path(), QStringLiteral("--scope"), QStringLiteral("备注"),
                       QStringLiteral("--name"), QStringLiteral("张")}).exitCode, 2);
    EXPECT_NE(runTool({QStringLiteral("search"), db.folder() + QStringLiteral("/无.edb"), QStringLiteral("--name"), QStringLiteral("张")}).exitCode, 0);
}

TEST_F(SearchToolsTest, ExportWritesTheWorkbook)
{
    // The dates are given in reverse, and the export must still cover 1 to 10 March. Both end days
    // count in full: midnight on the 1st and 23:59:59 on the 10th are included, while 王五 in April
    // is left out.
    const ToolRun run = runTool({QStringLiteral("export-xls"), db.path(), out(), QStringLiteral("--from"), QStringLiteral("2015-03-10"),
                                 QStringLiteral("--to"), QStringLiteral("2015-03-01")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("examinations 3 sheets 1\n"));
    const XlsContents read = readXls(out());
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.readerOutput, QString());
    // The headings come first, then the patients in table order without year or month rows. The
    // time text drops what is zero at its end: midnight leaves only the date, and 9:05:00 ends at
    // the minutes.
    const QList<QStringList> expected = {
        search::exportHeadings(),
        {QStringLiteral("2015年3月1日"), QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("35岁"),
         QStringLiteral("北京路8号"), {}, {}, {}, {}, QStringLiteral("肝胆未见明显异常"), QStringLiteral("内科"),
         QStringLiteral("李医生"), QStringLiteral("王医生")},
        {QStringLiteral("2015年3月5日9时5分"), QStringLiteral("李四"), QStringLiteral("女"), QStringLiteral("35岁"),
         QStringLiteral("北京路8号"), {}, {}, {}, {}, QStringLiteral("子宫肌瘤"), QStringLiteral("妇科"),
         QStringLiteral("林秀云"), QStringLiteral("王医生")},
        {QStringLiteral("2015年3月10日23时59分59秒"), QStringLiteral("张三"), QStringLiteral("女"), QStringLiteral("35岁"),
         QStringLiteral("北京路8号"), {}, {}, {}, {}, QStringLiteral("肝胆未见明显异常"), QStringLiteral("内科"),
         QStringLiteral("李医生"), QStringLiteral("王医生")},
    };
    EXPECT_EQ(read.cells, expected);
}

TEST_F(SearchToolsTest, ExportFilters)
{
    const auto namesIn = [&](const QStringList& extra) {
        // Without removing the previous workbook, a run that wrote nothing would be judged by the
        // results of the call before it.
        QFile::remove(out());
        const ToolRun run = runTool(QStringList{QStringLiteral("export-xls"), db.path(), out(), QStringLiteral("--from"),
                                                QStringLiteral("2015-01-01"), QStringLiteral("--to"), QStringLiteral("2015-12-31")} + extra);
        // The lambda returns a value, so the ASSERT macros, which return nothing, can't be used
        // here.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        QStringList names;
        const XlsContents read = readXls(out());
        // Row 0 holds the headings. Columns 1 and 2 are name and sex, joined so that the two 张三
        // can be told apart.
        for (int r = 1; r < read.cells.size(); ++r)
            names << read.cells[r][1] + read.cells[r][2];
        return names;
    };
    EXPECT_EQ(namesIn({QStringLiteral("--department"), QStringLiteral("妇科")}), QStringList{QStringLiteral("李四女")});
    // No examination belongs to a department called 所有科; the word stands for no department filter,
    // so all four come back.
    EXPECT_EQ(namesIn({QStringLiteral("--department"), QStringLiteral("所有科")}).size(), 4);
    EXPECT_EQ(namesIn({QStringLiteral("--person"), QStringLiteral("张三"), QStringLiteral("--sex"), QStringLiteral("女")}),
              QStringList{QStringLiteral("张三女")});
}

// Just over what one sheet holds below its headings (65,535): the rest goes
// on "sheet2", every examination once, in table order.
TEST(ExportTool, ExaminationsPastASheetsLastRowGoOnTheNextSheet)
{
    // With 65,535 examinations to a sheet this makes 65,600, enough to leave exactly 65 for the
    // second sheet.
    constexpr int kExams = search::ExcelExport::kRowsPerSheet + 65;
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("大库.edb"));
    const QString workbook = dir.filePath(QStringLiteral("全部.xls"));
    const ToolRun made = runTool({QStringLiteral("db-gen"), database, QStringLiteral("--exams"), QString::number(kExams)});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    // The names of the patient rows in table order, straight from the file.
    QStringList stored;
    {
        // This store must be closed before export-xls opens the same database, hence the enclosing
        // scope.
        auto store = RecordStore::open(database, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        // The first arg call fills %1 to %3 together and the second fills the remaining %4. Image
        // indexes below FolderImage select the patient rows, leaving out years and months, and
        // ordering by id gives table order.
        store->exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 < %4 ORDER BY id")
                        .arg(quoteField(schema::kName), QLatin1String(RecordStore::kView),
                             quoteField(schema::kImageIndex))
                        .arg(int(schema::FolderImage)),
                    {}, [&](const QVariantList& row) { stored << row[0].toString(); });
    }
    ASSERT_EQ(stored.size(), kExams);

    const ToolRun run = runTool({QStringLiteral("export-xls"), database, workbook, QStringLiteral("--from"),
                                 QStringLiteral("2000-01-01"), QStringLiteral("--to"), QStringLiteral("2099-12-31")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("examinations %1 sheets 2\n").arg(kExams));

    const QList<XlsSheetColumn> sheets = readXlsColumn(workbook, 1);
    // The loop and the checks after it index both sheets, so a wrong number of sheets has to stop
    // the test here.
    ASSERT_EQ(sheets.size(), 2);
    QStringList exported;
    for (int i = 0; i < sheets.size(); ++i) {
        EXPECT_EQ(sheets[i].name, QStringLiteral("sheet%1").arg(i + 1));
        EXPECT_EQ(sheets[i].headings, search::exportHeadings());
        // The sheet's row count includes its heading row, which the column list leaves out.
        EXPECT_EQ(sheets[i].rows, sheets[i].column.size() + 1);
        exported += sheets[i].column;
    }
    // The first sheet must be full before the second begins.
    EXPECT_EQ(sheets[0].column.size(), search::ExcelExport::kRowsPerSheet);
    EXPECT_EQ(sheets[1].column.size(), 65);
    ASSERT_EQ(exported.size(), kExams);
    // Comparing inside EXPECT_TRUE makes a failure print this one sentence and not the two long
    // lists.
    EXPECT_TRUE(exported == stored) << "the exported names differ from the stored ones";
}

TEST_F(SearchToolsTest, NothingToExport)
{
    // No examination falls in 2016. Exit code 3 sets an empty selection apart from a bad command
    // line, which gives 2, and no workbook may be left behind.
    const ToolRun run = runTool({QStringLiteral("export-xls"), db.path(), out(), QStringLiteral("--from"), QStringLiteral("2016-01-01"),
                                 QStringLiteral("--to"), QStringLiteral("2016-12-31")});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, QStringLiteral("数据库中没有找到符合条件的记录，不能导出。\n"));
    EXPECT_FALSE(QFile::exists(out()));
    // 王五 exists in this range but is male, so it is the two filters together that leave nothing.
    const ToolRun person = runTool({QStringLiteral("export-xls"), db.path(), out(), QStringLiteral("--from"), QStringLiteral("2015-01-01"),
                                    QStringLiteral("--to"), QStringLiteral("2015-12-31"), QStringLiteral("--person"),
                                    QStringLiteral("王五"), QStringLiteral("--sex"), QStringLiteral("女")});
    EXPECT_EQ(person.exitCode, 3);
    EXPECT_FALSE(QFile::exists(out()));
    // Month 13 is rejected as a wrong argument with 2, not treated as a range that happens to be
    // empty.
    EXPECT_EQ(runTool({QStringLiteral("export-xls"), db.path(), out(), QStringLiteral("--from"), QStringLiteral("2015-13-01"),
                       QStringLiteral("--to"), QStringLiteral("2015-12-31")}).exitCode, 2);
}

} // namespace
