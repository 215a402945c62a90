// The tool's commands on a department database give what they give on a
// ".edb" file holding the same examinations; copy moves every examination
// between the two either way.
#include "department_fixture.h"
#include "records/migrations.h"
#include "platform/server_store.h"
#include "records/field_table.h"
#include "records/search_index_server.h"
#include "records/field_table.h"
#include "records/schema.h"

#include <QFile>

using namespace wolan;
using namespace wolan::test;

namespace {

// Checks the tool from outside, by exit code, printed text and the bytes of the files it writes.
// makeBoth() fills m_file and m_server from one seed, and expectSame() then runs a command on each
// and compares the two runs, so makeBoth() has to come first. The commands that change data run on
// both sides in the same order, which keeps the pair alike for the comparisons that follow. The
// copy test takes m_file as its reference, while the last two tests make databases of their own to
// check refusals and the upgrade of an older schema.
class DepartmentToolsTest : public DepartmentTest {
protected:
    // The same generated examinations in a new file and a new department
    // database.
    void makeBoth(int exams, int seed)
    {
        m_file = file(QStringLiteral("科室.edb"));
        m_server = freshDatabase();
        // The same count and seed go to both targets, and every later comparison rests on the
        // generator giving the same examinations for them.
        for (const QString& target : {m_file, m_server}) {
            const ToolRun run = tool({QStringLiteral("db-gen"), target, QStringLiteral("--exams"), QString::number(exams),
                                      QStringLiteral("--seed"), QString::number(seed)});
            // A failed ASSERT_EQ leaves only this helper, not the test that called it, and it
            // needs a function returning void.
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        }
    }

    // Runs the command on both and expects the same exit code and output.
    void expectSame(const QStringList& before, const QStringList& after = {})
    {
        // The database goes between the two lists, so expectSame({"count"}, {"40"}) runs "count
        // <database> 40".
        const ToolRun onFile = tool(before + QStringList{m_file} + after);
        const ToolRun onServer = tool(before + QStringList{m_server} + after);
        // Names the command without its database, since the same text labels the failures of
        // either side.
        const std::string what = (before + after).join(' ').toStdString();
        EXPECT_EQ(onFile.exitCode, 0) << what << onFile.err.toStdString();
        // The file's run has to exit 0 and the server's has to match it. Error text is only shown
        // on failure, never compared, so wording there may differ between the two.
        EXPECT_EQ(onServer.exitCode, onFile.exitCode) << what << onServer.err.toStdString();
        EXPECT_EQ(onServer.out, onFile.out) << what;
    }

    // Both stay empty until makeBoth() has run.
    QString m_file;
    QString m_server;
};

TEST_F(DepartmentToolsTest, EveryCommandAnswersOnTheServerAsOnTheFile)
{
    makeBoth(600, 11);
    expectSame({QStringLiteral("db-check")});
    expectSame({QStringLiteral("tree")});
    for (const char* index : {"0", "1", "2", "40", "300"})
        expectSame({QStringLiteral("count")}, {QLatin1String(index)});
    // The last keyword means "no such wording". A search for it must still exit 0, because
    // expectSame() asks that of both sides.
    const QList<QStringList> searches = {
        {QStringLiteral("--name"), QStringLiteral("张")},
        {QStringLiteral("--keyword"), QStringLiteral("囊肿")},
        {QStringLiteral("--keyword"), QStringLiteral("肝"), QStringLiteral("--exclude"), QStringLiteral("囊肿"),
         QStringLiteral("--scope"), QStringLiteral("诊断")},
        {QStringLiteral("--keyword"), QStringLiteral("女"), QStringLiteral("--exclude"), QStringLiteral("肝")},
        {QStringLiteral("--referrer"), QStringLiteral("林")},
        {QStringLiteral("--keyword"), QStringLiteral("无此字样")},
    };
    for (const QStringList& search : searches)
        expectSame({QStringLiteral("search")}, search);

    // Files written from either side are the same bytes.
    const QList<QPair<QStringList, QString>> writers = {
        {{QStringLiteral("export-xls"), QStringLiteral("%1"), QStringLiteral("--from"), QStringLiteral("2018-03-01"),
          QStringLiteral("--to"), QStringLiteral("2018-03-20")},
         QStringLiteral(".xls")},
        {{QStringLiteral("render-report"), QStringLiteral("%1"), QStringLiteral("5"), QStringLiteral("--image"),
          QStringLiteral("%2")},
         QStringLiteral(".jpg")},
    };
    // In the templates %1 stands for the database and %2 for the output file. A template without
    // %2 gets the output as its second argument after the command.
    for (const auto& [arguments, suffix] : writers) {
        // Slot 0 holds the bytes written from the file and slot 1 those written from the server.
        // The counter also keeps the output names apart, as in out0.xls and out1.xls.
        QByteArray written[2];
        int side = 0;
        for (const QString& database : {m_file, m_server}) {
            const QString out = file(QStringLiteral("out%1%2").arg(side).arg(suffix));
            QStringList args = arguments;
            // args is a copy made for each side, so the template still holds its placeholders when
            // the second database is put in.
            args.replaceInStrings(QStringLiteral("%1"), database);
            if (args.contains(QStringLiteral("%2")))
                args.replaceInStrings(QStringLiteral("%2"), out);
            else
                args.insert(2, out);
            // By now export-xls has become "export-xls <database> <out> --from ...", through the
            // insert at position 2, and render-report has become "render-report <database> 5
            // --image <out>".
            const ToolRun run = tool(args);
            ASSERT_EQ(run.exitCode, 0) << args.join(' ').toStdString() << run.err.toStdString();
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << out.toStdString();
            written[side++] = f.readAll();
        }
        // Two empty files would also compare equal, so the first must hold something before the
        // comparison means anything.
        EXPECT_FALSE(written[0].isEmpty());
        EXPECT_EQ(written[0], written[1]) << arguments.first().toStdString();
    }

    // Changes too: a month and a patient deleted, a save, then the same tree.
    expectSame({QStringLiteral("delete")}, {QStringLiteral("7")});
    // Order matters from here on: each command works on what the one before it left, on both sides
    // alike.
    expectSame({QStringLiteral("delete")}, {QStringLiteral("1")});
    // The time is passed in, so both sides file the record under the same year and month whenever
    // the test runs.
    expectSame({QStringLiteral("save")}, {QStringLiteral("姓名=赵六"), QStringLiteral("性别=女"),
                                          QStringLiteral("时间=2030-05-06T08:30:00"), QStringLiteral("诊断=胆囊结石")});
    expectSame({QStringLiteral("db-check")});
    expectSame({QStringLiteral("tree")});
    // Looks for the diagnosis just saved, so the new record has to be found through the search as
    // well as seen in the tree.
    expectSame({QStringLiteral("search")}, {QStringLiteral("--keyword"), QStringLiteral("胆囊结石")});
}

// Copies the file to a database and that database to a second file, then holds both copies against
// the first file. The server database from makeBoth() plays no part here.
TEST_F(DepartmentToolsTest, CopyKeepsOrderIndexAndPicturesBothWays)
{
    makeBoth(300, 4);
    // Gaps first: deleted patients leave stored indices the copy closes up.
    for (const char* index : {"2", "6", "6"})
        ASSERT_EQ(tool({QStringLiteral("delete"), m_file, QLatin1String(index)}).exitCode, 0);
    // The target has to be without examinations, as the refusal at the end of the test shows.
    const QString copied = freshDatabase(QStringLiteral("copy"));
    const ToolRun up = tool({QStringLiteral("copy"), m_file, copied});
    ASSERT_EQ(up.exitCode, 0) << up.err.toStdString();
    const QString back = file(QStringLiteral("回来.edb"));
    // Reads from the copy and not from m_file, so anything lost on the first leg is missing in the
    // second file too.
    const ToolRun down = tool({QStringLiteral("copy"), copied, back});
    ASSERT_EQ(down.exitCode, 0) << down.err.toStdString();

    // Taken after the deletes, so the reference describes the data that was really copied.
    const ToolRun checkFile = tool({QStringLiteral("db-check"), m_file});
    ASSERT_EQ(checkFile.exitCode, 0) << checkFile.err.toStdString();
    const ToolRun treeFile = tool({QStringLiteral("tree"), m_file});
    for (const QString& database : {copied, back}) {
        const ToolRun check = tool({QStringLiteral("db-check"), database});
        EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
        // db-check prints the row count, the patient count and the schema version, so equal text
        // means that all three agree.
        EXPECT_EQ(check.out, checkFile.out);
        // The tree lists its rows in order, which makes equal text a check of order as well as of
        // content.
        EXPECT_EQ(tool({QStringLiteral("tree"), database}).out, treeFile.out);
        // The picture of a patient survives the trip: the same report image.
        const QString image = file(QStringLiteral("%1.jpg").arg(database == back ? 1 : 0));
        // The server copy writes 0.jpg and the second file 1.jpg, the names under which they are
        // opened again below.
        ASSERT_EQ(tool({QStringLiteral("render-report"), database, QStringLiteral("3"), QStringLiteral("--image"), image})
                      .exitCode,
                  0);
    }
    const QString original = file(QStringLiteral("original.jpg"));
    // Index 3 means the same patient in all three databases only because their trees were found
    // equal above.
    ASSERT_EQ(tool({QStringLiteral("render-report"), m_file, QStringLiteral("3"), QStringLiteral("--image"), original})
                  .exitCode,
              0);
    QFile a(original), b(file(QStringLiteral("0.jpg"))), c(file(QStringLiteral("1.jpg")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && c.open(QIODevice::ReadOnly));
    // Kept in a variable because reading moves the file's position, and the bytes are needed for
    // two comparisons.
    const QByteArray bytes = a.readAll();
    EXPECT_EQ(b.readAll(), bytes);
    EXPECT_EQ(c.readAll(), bytes);

    // A department database that already holds examinations is not copied into.
    const ToolRun again = tool({QStringLiteral("copy"), m_file, copied});
    EXPECT_NE(again.exitCode, 0);
    // A refused copy must also leave its target alone, so the counts are still those of the first
    // copy.
    EXPECT_EQ(tool({QStringLiteral("db-check"), copied}).out, checkFile.out);
}

TEST_F(DepartmentToolsTest, AnAddressThatCannotBeReachedIsRefusedWithOneLine)
{
    // The address belongs to the fixture's own server, but the test never creates a database of
    // this name.
    const QString nowhere = cluster().address(QStringLiteral("no_such_database"));
    for (const QStringList& args : QList<QStringList>{{QStringLiteral("db-check"), nowhere},
                                                      {QStringLiteral("tree"), nowhere},
                                                      {QStringLiteral("count"), nowhere, QStringLiteral("0")}}) {
        const ToolRun run = tool(args);
        EXPECT_EQ(run.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        // trimmed() drops the closing line break, so a count of 0 means there is no second line.
        EXPECT_EQ(run.err.trimmed().count(QLatin1Char('\n')), 0) << run.err.toStdString();
    }
    // An empty database holds no record table: refused, not created.
    const QString empty = freshDatabase();
    EXPECT_EQ(tool({QStringLiteral("db-check"), empty}).exitCode, 1);
    // Zero examinations still makes the tables, which is why the same db-check that failed above
    // now answers.
    EXPECT_EQ(tool({QStringLiteral("db-gen"), empty, QStringLiteral("--exams"), QStringLiteral("0")}).exitCode, 0);
    // The version is filled in from the constant, so the expected text follows when the schema
    // moves on.
    EXPECT_EQ(tool({QStringLiteral("db-check"), empty}).out, QStringLiteral("rows 0 patients 0\nschema %1\n").arg(migrations::kCurrentVersion));
    // Made once: a second db-gen leaves the tables alone.
    EXPECT_NE(tool({QStringLiteral("db-gen"), empty, QStringLiteral("--exams"), QStringLiteral("3")}).exitCode, 0);
    // Still zero rows: none of the three examinations asked for in the refused run was stored.
    EXPECT_EQ(tool({QStringLiteral("db-check"), empty}).out, QStringLiteral("rows 0 patients 0\nschema %1\n").arg(migrations::kCurrentVersion));
}

// Makes a current database, takes it back to the older shape with SQL, and expects the upgrade to
// bring back the output seen at the start.
TEST_F(DepartmentToolsTest, ADatabaseBeforeTheIdentifiersIsRefusedUntilTheToolUpgradesIt)
{
    const QString server = freshDatabase();
    ASSERT_EQ(tool({QStringLiteral("db-gen"), server, QStringLiteral("--exams"), QStringLiteral("40"),
                    QStringLiteral("--seed"), QStringLiteral("7")}).exitCode, 0);
    // These two outputs are the reference for the state after the upgrade.
    const ToolRun checkBefore = tool({QStringLiteral("db-check"), server});
    const ToolRun treeBefore = tool({QStringLiteral("tree"), server});
    ASSERT_EQ(checkBefore.exitCode, 0) << checkBefore.err.toStdString();

    // The tables as the version before wrote them: no identifier columns.
    {
        // The block ends this connection before the tool opens the database again.
        QString error;
        std::unique_ptr<SqlStore> store = ServerStore::open(server, QStringLiteral("x"), &error);
        ASSERT_TRUE(store) << error.toStdString();
        const QList<FieldDef> older = fieldtable::definitions(migrations::kCompanionsVersion);
        // The older fields are the leading part of the current list. If there were 30 of them and
        // 33 now, mid(30) would give the last 3.
        const QList<FieldDef> newer = schema::fields().mid(older.size());
        const QStringList companions = schema::companionStatements(older, searchindex::server::index());
        // Nor did it keep a version.
        QStringList statements = {QStringLiteral("DROP VIEW record_view"), QStringLiteral("DROP TABLE schema_version")};
        // The view was put first in the list so that it no longer names these columns when they
        // are dropped.
        for (const FieldDef& field : newer)
            statements << QStringLiteral("ALTER TABLE records DROP COLUMN %1").arg(quoteField(field.name));
        // Positions are taken as counting from 1: with 30 older fields, 1 to 30 stay and 31
        // onwards go. The last companion statement is built from the older fields, so it runs once
        // the newer columns are gone.
        statements << QStringLiteral("DELETE FROM field_list WHERE pos > %1").arg(older.size())
                   << companions.last();
        // Later statements build on earlier ones, so the first failure ends the test.
        for (const QString& sql : statements)
            ASSERT_TRUE(store->exec(sql)) << sql.toStdString() << store->lastError().toStdString();
    }

    // db-check names what is missing; the rooms' reads are refused with the
    // way out.
    const ToolRun check = tool({QStringLiteral("db-check"), server});
    EXPECT_NE(check.exitCode, 0);
    // The missing column may be named on either stream, so both are searched.
    EXPECT_TRUE(check.out.contains(schema::kPatientId) || check.err.contains(schema::kPatientId)) << check.err.toStdString();
    const ToolRun refused = tool({QStringLiteral("tree"), server});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("upgrade"))) << refused.err.toStdString();
    EXPECT_EQ(refused.err.trimmed().count(QLatin1Char('\n')), 0) << refused.err.toStdString();

    const ToolRun upgraded = tool({QStringLiteral("upgrade"), server});
    EXPECT_EQ(upgraded.exitCode, 0) << upgraded.err.toStdString();
    // Equal text means that the counts and the schema version are back where they were before the
    // columns were dropped.
    EXPECT_EQ(tool({QStringLiteral("db-check"), server}).out, checkBefore.out);
    EXPECT_EQ(tool({QStringLiteral("tree"), server}).out, treeBefore.out);
    // Saves go on with the identifiers.
    EXPECT_EQ(tool({QStringLiteral("db-gen"), server, QStringLiteral("--exams"), QStringLiteral("2"),
                    QStringLiteral("--now")}).exitCode, 0);
    // The run before this adds to a filled database and succeeds with --now, whereas the test
    // above expects db-gen without it to be refused once the tables exist.
    EXPECT_EQ(tool({QStringLiteral("db-check"), server}).exitCode, 0);
}

} // namespace
