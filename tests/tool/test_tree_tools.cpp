// tree, count, delete and upgrade through the real wolanws-tool program,
// checked against the record layer called directly.
#include "records/database_open.h"
#include "records/migrations.h"
#include "records/exam_table.h"
#include "records/sample_generator.h"
#include "records/schema.h"
#include "records/older_schema.h"
#include "support/files.h"
#include "support/tool_run.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::test;
using namespace wolan::schema;

namespace {

// The hour is the same for every examination, so the fixture rows differ by date and name alone.
QDateTime at(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(9, 0));
}

// The rows (项目索引 text):
//   0 2022年 | 1 12月 | 2 5—丙 | 3 2023年 | 4 1月 | 5 1—丁 | 6 1—戊 | 7 10—庚
//   8 2月 | 9 1—己 | 10 3月 | 11 2—癸
void fillFixture(RecordStore& store)
{
    // The order matters, because each append adds year and month rows as the date moves on. Six
    // patients, four months and two years make the 12 rows, and the tests below rely on their
    // exact indexes. Two patients share 1 January, which gives the day count a case above one.
    const struct { QDateTime time; const char* name; } saves[] = {
        {at(2022, 12, 5), "丙"}, {at(2023, 1, 1), "丁"}, {at(2023, 1, 1), "戊"}, {at(2023, 1, 10), "庚"},
        {at(2023, 2, 1), "己"}, {at(2023, 3, 2), "癸"},
    };
    for (const auto& save : saves) {
        Examination exam;
        exam.time = save.time;
        exam.name = QString::fromUtf8(save.name);
        exam.setSexCaption(QStringLiteral("女"));
        exam.findings = QStringLiteral("所见\r\n") + exam.name;
        ASSERT_TRUE(ExamTable(store).append(exam).ok);
    }
}

class TreeToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(createExaminationDatabase(file()));
        // The store is local to SetUp and closes when it returns; the tool could not work on the
        // file while the test held it.
        auto store = RecordStore::open(file(), QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        fillFixture(*store);
    }

    ToolRun tool(const QStringList& arguments) { return runTool(arguments, toolEnvironment(m_runtime.path())); }

    QString file() const { return m_dir.filePath(QStringLiteral("超声库.edb")); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A refusal has to leave stdout empty and write exactly one line to stderr. One newline in
    // all, and that one at the end, rules out both a second line and an unfinished one.
    static void expectOneErrorLine(const ToolRun& run, const std::string& what)
    {
        EXPECT_NE(run.exitCode, 0) << what;
        EXPECT_TRUE(run.out.isEmpty()) << what << ": " << run.out.toStdString();
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith(QLatin1Char('\n'))) << what;
    }

    // Kept apart from m_runtime, so that what the tool puts in its runtime folder does not show up
    // when the upgrade test lists the files here.
    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
};

TEST_F(TreeToolsTest, TreePrintsEveryNodePathInTableOrder)
{
    const ToolRun run = tool({QStringLiteral("tree"), file()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Each line is the full path from the year down, joined by a backslash. Patients stay in the
    // order they were saved, and 丁 and 戊, both on day 1, each keep their own line.
    EXPECT_EQ(run.out, QStringLiteral(
        "2022年\n2022年\\12月\n2022年\\12月\\5—丙\n2023年\n2023年\\1月\n2023年\\1月\\1—丁\n2023年\\1月\\1—戊\n"
        "2023年\\1月\\10—庚\n2023年\\2月\n2023年\\2月\\1—己\n2023年\\3月\n2023年\\3月\\2—癸\n"));
    EXPECT_TRUE(run.err.isEmpty());
}

TEST_F(TreeToolsTest, TreeOfAGeneratedDatabaseIsTheNodePathOfEachRow)
{
    const QString generated = path(QStringLiteral("generated.edb"));
    ASSERT_TRUE(createExaminationDatabase(generated));
    QStringList expected;
    {
        auto store = RecordStore::open(generated, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        ExamTable table(*store);
        ASSERT_TRUE(appendSamples(table, 1500, 9));
        // The expected text comes from nodePath row by row, so this compares the program with the
        // record layer over a large table instead of a hand-written list.
        for (int i = 0; i < store->recordCount(); ++i)
            expected << ExamTable(*store).nodePath(i);
    }
    const ToolRun run = tool({QStringLiteral("tree"), generated});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// A parent is expected to stand before its child. Where a row breaks that, its path starts at the
// row itself, and the tool still prints every row and exits with 0.
TEST_F(TreeToolsTest, TreeOfADamagedTableFollowsTheParentsAsFarAsTheyGo)
{
    {
        auto store = RecordStore::open(file(), QStringLiteral("x"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        // 1月 names a parent after it; its patients follow the broken chain.
        ASSERT_TRUE(store->exec(QStringLiteral("UPDATE records SET \"父项索引\" = 9 WHERE \"项目索引\" = 4")));
    }
    const ToolRun run = tool({QStringLiteral("tree"), file()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    // The 12 rows and the empty piece that split leaves after the last newline.
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[4], QStringLiteral("1月"));
    EXPECT_EQ(lines[5], QStringLiteral("1月\\1—丁"));
    EXPECT_EQ(lines[9], QStringLiteral("2023年\\2月\\1—己"));
}

TEST_F(TreeToolsTest, CountPrintsTheMenusMessage)
{
    struct Case { int index; const char* out; };
    // The kind of row picks the message: a year counts its patients, a month its own, and a
    // patient row counts those of the same day. Row 5 gives 2 for 丁 and 戊 on 1 January; row 9
    // gives 1, since 1 February is another day.
    const Case cases[] = {
        {0, "此年人数为：1\n"}, {3, "此年人数为：5\n"}, {4, "此月人数为：3\n"}, {8, "此月人数为：1\n"},
        {5, "此日人数为：2\n"}, {7, "此日人数为：1\n"}, {9, "此日人数为：1\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = tool({QStringLiteral("count"), file(), QString::number(c.index)});
        EXPECT_EQ(run.exitCode, 0) << c.index << run.err.toStdString();
        EXPECT_EQ(run.out, QString::fromUtf8(c.out)) << c.index;
    }
}

TEST_F(TreeToolsTest, DeleteDoesWhatTheMenuDoesAndSaysWhatWent)
{
    struct Case {
        int index;
        const char* out;
        const char* tree;
    };
    // Deleting a year or month takes everything below it: index 3 removes rows 3 to 11. Deleting a
    // month's last patient leaves the month row, as 2 and 11 show. In these cases next is the
    // following sibling, moved up into the freed index (8 and 0), or else the parent (11 gives 10,
    // 2 gives 1); the last year has neither and gives none. The expected trees use | for a
    // newline.
    const Case cases[] = {
        {8, "deleting 项目索引 8 to 9\ndeleted 2 rows, next 8\n",
         "2022年|2022年\\12月|2022年\\12月\\5—丙|2023年|2023年\\1月|2023年\\1月\\1—丁|2023年\\1月\\1—戊|"
         "2023年\\1月\\10—庚|2023年\\3月|2023年\\3月\\2—癸"},
        {11, "deleting 项目索引 11 to 11\ndeleted 1 rows, next 10\n",
         "2022年|2022年\\12月|2022年\\12月\\5—丙|2023年|2023年\\1月|2023年\\1月\\1—丁|2023年\\1月\\1—戊|"
         "2023年\\1月\\10—庚|2023年\\2月|2023年\\2月\\1—己|2023年\\3月"},
        {3, "deleting 项目索引 3 to 11\ndeleted 9 rows, next none\n", "2022年|2022年\\12月|2022年\\12月\\5—丙"},
        {0, "deleting 项目索引 0 to 2\ndeleted 3 rows, next 0\n",
         "2023年|2023年\\1月|2023年\\1月\\1—丁|2023年\\1月\\1—戊|2023年\\1月\\10—庚|2023年\\2月|2023年\\2月\\1—己|"
         "2023年\\3月|2023年\\3月\\2—癸"},
        {2, "deleting 项目索引 2 to 2\ndeleted 1 rows, next 1\n",
         "2022年|2022年\\12月|2023年|2023年\\1月|2023年\\1月\\1—丁|2023年\\1月\\1—戊|2023年\\1月\\10—庚|2023年\\2月|"
         "2023年\\2月\\1—己|2023年\\3月|2023年\\3月\\2—癸"},
    };
    // Every case starts again from these bytes, so its indexes are those of the full fixture and
    // not of what the case before left.
    const QByteArray original = test::readFile(file());
    for (const Case& c : cases) {
        ASSERT_TRUE(test::writeFile(file(), original));
        // The same deletion made by the record layer on a copy.
        const QString copy = path(QStringLiteral("copy.edb"));
        ASSERT_TRUE(test::writeFile(copy, original));
        {
            // The block closes the copy before the tool reads it below.
            auto store = RecordStore::open(copy, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
            ASSERT_TRUE(store);
            ASSERT_TRUE(ExamTable(*store).deleteSubtree(c.index).ok);
        }

        const ToolRun run = tool({QStringLiteral("delete"), file(), QString::number(c.index)});
        ASSERT_EQ(run.exitCode, 0) << c.index << run.err.toStdString();
        EXPECT_EQ(run.out, QString::fromUtf8(c.out)) << c.index;
        const ToolRun tree = tool({QStringLiteral("tree"), file()});
        EXPECT_EQ(tree.out, QString::fromUtf8(c.tree).replace(QLatin1Char('|'), QLatin1Char('\n')) + QLatin1Char('\n'))
            << c.index;
        // The same deletion made by the program and by the record layer must leave the same tree.
        EXPECT_EQ(tool({QStringLiteral("tree"), copy}).out, tree.out) << c.index;
        const ToolRun check = tool({QStringLiteral("db-check"), file()});
        EXPECT_EQ(check.exitCode, 0) << c.index << check.err.toStdString();
        // The next case writes the original bytes over the main file alone, so a write-ahead log
        // left beside it would not belong to them.
        EXPECT_FALSE(QFile::exists(file() + QStringLiteral("-wal"))) << c.index;
    }
}

// Exit code 2 answers a command line that cannot be used, with a missing, negative or non-integer
// argument; 1 answers a well-formed request that the file cannot meet.
TEST_F(TreeToolsTest, ToolsRefuseWhatTheyCannotDoWithOneLineAndChangeNothing)
{
    ASSERT_TRUE(test::writeFile(path(QStringLiteral("text.edb")), "不是数据库\r\n"));
    const QByteArray before = test::readFile(file());
    struct Case {
        QStringList args;
        int exitCode;
        const char* says;
    };
    const QString text = path(QStringLiteral("text.edb")), missing = path(QStringLiteral("missing.edb"));
    // The rows run from 0 to 11, so 12 is the first index past the end: well formed, but with no
    // row behind it.
    const Case cases[] = {
        {{QStringLiteral("delete"), file(), QStringLiteral("12")}, 1, "no row has 项目索引 12"},
        {{QStringLiteral("count"), file(), QStringLiteral("12")}, 1, "no row has 项目索引 12"},
        {{QStringLiteral("delete"), file(), QStringLiteral("-1")}, 2, "usage"},
        {{QStringLiteral("delete"), file(), QStringLiteral("x")}, 2, "usage"},
        {{QStringLiteral("delete"), file()}, 2, "usage"},
        {{QStringLiteral("count"), file(), QStringLiteral("1.5")}, 2, "usage"},
        {{QStringLiteral("tree")}, 2, "usage"},
        {{QStringLiteral("upgrade")}, 2, "usage"},
        {{QStringLiteral("tree"), text}, 1, "not a database"},
        {{QStringLiteral("count"), missing, QStringLiteral("0")}, 1, "no such file"},
        {{QStringLiteral("delete"), text, QStringLiteral("0")}, 1, "not a database"},
        {{QStringLiteral("upgrade"), text}, 1, "not a database"},
    };
    for (const Case& c : cases) {
        const std::string what = c.args.join(QLatin1Char(' ')).toStdString();
        const ToolRun run = tool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << what;
        expectOneErrorLine(run, what);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << what << ": " << run.err.toStdString();
    }
    // Compares the raw bytes, so even a write that left the rows the same would fail.
    EXPECT_EQ(test::readFile(file()), before);
    // Counting in a file that is not there must not create it, as opening a database may do.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(TreeToolsTest, ADatabaseHeldByTheWorkstationIsRefused)
{
    // held has to live to the end of the test, because its open table is what makes the tool
    // refuse.
    OpenOutcome held = openExaminationDatabase(file(), path(QStringLiteral("排序库.edb")), {});
    ASSERT_EQ(held.status, OpenOutcome::Opened);
    // All four calls are valid for this file and would pass if nobody held it, so the hold is the
    // only reason to refuse. Reading is refused just like writing.
    for (const QStringList& args : {QStringList {QStringLiteral("tree"), file()},
                                    QStringList {QStringLiteral("count"), file(), QStringLiteral("0")},
                                    QStringList {QStringLiteral("delete"), file(), QStringLiteral("0")},
                                    QStringList {QStringLiteral("upgrade"), file()}}) {
        const ToolRun run = tool(args);
        expectOneErrorLine(run, args.first().toStdString());
        EXPECT_TRUE(run.err.contains(QStringLiteral("held by another program"))) << run.err.toStdString();
    }
    // The holder still sees all 12 rows, so the refused delete of row 0 took nothing.
    EXPECT_EQ(held.table->rowCount(), 12);
}

TEST_F(TreeToolsTest, UpgradeBringsAnOlderDatabaseUpAndDeleteWaitsForIt)
{
    const QString old = path(QStringLiteral("旧库.edb"));
    // Filled by the same fillFixture as the current database, so the two must print the same tree
    // and index 4 is January 2023 in both.
    ASSERT_TRUE(test::writeOlderDatabase(old, path(QStringLiteral("scratch.edb")), test::kOlderSchemas[0], fillFixture));
    const QByteArray before = test::readFile(old);

    // Reading needs no upgrade; deleting does.
    EXPECT_EQ(tool({QStringLiteral("tree"), old}).out, tool({QStringLiteral("tree"), file()}).out);
    EXPECT_EQ(tool({QStringLiteral("count"), old, QStringLiteral("4")}).out, QStringLiteral("此月人数为：3\n"));
    const ToolRun refused = tool({QStringLiteral("delete"), old, QStringLiteral("4")});
    expectOneErrorLine(refused, "delete");
    // The refusal names the command that gets the user further.
    EXPECT_TRUE(refused.err.contains(QStringLiteral("wolanws-tool upgrade"))) << refused.err.toStdString();
    EXPECT_EQ(tool({QStringLiteral("db-check"), old}).exitCode, 1);
    // Neither the two reads nor the refused delete and the check may have upgraded the file on the
    // way.
    EXPECT_EQ(test::readFile(old), before);

    const ToolRun upgrade = tool({QStringLiteral("upgrade"), old});
    ASSERT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    EXPECT_EQ(upgrade.out, QStringLiteral("upgrading %1\nupgraded, rows 12\n").arg(old));
    // Of the 12 rows, 6 are patients; the two years and four months make up the rest.
    EXPECT_EQ(tool({QStringLiteral("db-check"), old}).out, QStringLiteral("rows 12 patients 6\nschema %1\n").arg(migrations::kCurrentVersion));
    EXPECT_EQ(tool({QStringLiteral("tree"), old}).out, tool({QStringLiteral("tree"), file()}).out);
    // A second upgrade succeeds, finds nothing to do and says so, so running it again does no
    // harm.
    EXPECT_EQ(tool({QStringLiteral("upgrade"), old}).out, QStringLiteral("already current, rows 12\n"));
    // The deletion refused before the upgrade now goes through with the same arguments.
    EXPECT_EQ(tool({QStringLiteral("delete"), old, QStringLiteral("4")}).exitCode, 0);
    // Only the database is left in the folder: no sort database, no temporary file.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList {QStringLiteral("旧库.edb"), QStringLiteral("超声库.edb")}));
}

} // namespace
