// A department database keeps its schema version in a one-row table: made
// at the current version, written by the tool's upgrade (never by a room),
// and a newer one is refused by the rooms and the tool alike and left as
// it is. Every field a save stores goes in through the tool, identifiers
// included.
#include "department_fixture.h"
#include "platform/server_store.h"
#include "records/search_index_server.h"
#include "records/database_open.h"
#include "records/exam_table.h"
#include "records/field_table.h"
#include "records/migrations.h"
#include "records/field_table.h"
#include "records/schema.h"
#include "tool/typed_fields.h"

using namespace wolan;
using namespace wolan::test;

namespace {

// Follows the schema version of a department database through creation, upgrade and refusal. The
// tests act in three ways: through the tool, through openExaminationDatabase() as a room would,
// and through SQL on a connection of their own. generated() supplies the database, exec() bends
// its tables or its version number, and versionRows() reads back what is stored. Each of these
// helpers opens what it needs and lets it go on return, so no connection is shared between steps.
class DepartmentVersionsTest : public DepartmentTest {
protected:
    std::unique_ptr<SqlStore> connect(const QString& address)
    {
        QString error;
        std::unique_ptr<SqlStore> store = ServerStore::open(address, QStringLiteral("x"), &error);
        // A function that returns a value can't use ASSERT_TRUE, so a failed open is reported here
        // and a null store is returned. Callers have to test for it.
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }

    // The rows of the version table, each its number.
    QList<int> versionRows(const QString& address)
    {
        // Stays empty if the connection fails, which then also fails the caller's comparison with
        // a list of one version.
        QList<int> rows;
        auto store = connect(address);
        if (store)
            EXPECT_TRUE(store->exec(QStringLiteral("SELECT version FROM schema_version"), {},
                                    [&](const QVariantList& row) { rows << row.value(0).toInt(); }))
                << store->lastError().toStdString();
        return rows;
    }

    // Runs the statements in order on one connection and stops at the first that fails, so the
    // ones before it stay carried out.
    bool exec(const QString& address, const QStringList& statements)
    {
        auto store = connect(address);
        for (const QString& sql : statements) {
            if (!store || !store->exec(sql)) {
                // Without a store there is no last error to ask for, hence the empty text.
                ADD_FAILURE() << sql.toStdString() << (store ? store->lastError().toStdString() : std::string());
                return false;
            }
        }
        return true;
    }

    // The seed is fixed, so only the count varies between tests. A count of 0 gives the tables
    // without any examination.
    QString generated(int exams)
    {
        const QString server = freshDatabase();
        const ToolRun run = tool({QStringLiteral("db-gen"), server, QStringLiteral("--exams"), QString::number(exams),
                                  QStringLiteral("--seed"), QStringLiteral("3")});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return server;
    }
};

// Goes from a current database back to the older shape, shows that a room leaves it so, then
// upgrades it twice.
TEST_F(DepartmentVersionsTest, MadeAtTheCurrentVersionAndTheUpgradeWritesTheVersionTable)
{
    const QString server = generated(20);
    // Comparing the whole list catches a missing row and a second row as well as a wrong number.
    EXPECT_EQ(versionRows(server), (QList<int>{migrations::kCurrentVersion}));
    const ToolRun check = tool({QStringLiteral("db-check"), server});
    ASSERT_EQ(check.exitCode, 0) << check.err.toStdString();
    // Only the end is compared, because the counts in front of it depend on the generated data.
    EXPECT_TRUE(check.out.endsWith(QStringLiteral("\nschema %1\n").arg(migrations::kCurrentVersion))) << check.out.toStdString();

    // As the version before the identifiers wrote it: no identifier
    // columns and no version table.
    const QList<FieldDef> older = fieldtable::definitions(migrations::kCompanionsVersion);
    // What follows the older fields in the current list is what that version did not have.
    const QList<FieldDef> newer = schema::fields().mid(older.size());
    QStringList statements = {QStringLiteral("DROP VIEW record_view"), QStringLiteral("DROP TABLE schema_version")};
    for (const FieldDef& field : newer)
        statements << QStringLiteral("ALTER TABLE records DROP COLUMN %1").arg(quoteField(field.name));
    // Drops the entries of the removed fields from the list of fields, then runs the last
    // companion statement as built for the older fields only.
    statements << QStringLiteral("DELETE FROM field_list WHERE pos > %1").arg(older.size())
               << schema::companionStatements(older, searchindex::server::index()).last();
    ASSERT_TRUE(exec(server, statements));

    // A room neither upgrades it nor gives it a version.
    {
        // The callbacks are left as they come, unlike in the next test, which allows everything.
        const OpenOutcome room = openExaminationDatabase(server, QString(), OpenCallbacks{});
        EXPECT_EQ(room.status, OpenOutcome::Failed);
        EXPECT_TRUE(room.error.contains(QStringLiteral("upgrade"))) << room.error.toStdString();
        auto store = connect(server);
        ASSERT_TRUE(store);
        // Starts at -1 so that the 0 expected below can only have been written by storedVersion().
        int stored = -1;
        EXPECT_TRUE(migrations::storedVersion(*store, &stored));
        // A database without a version table is no error: the call succeeds and reports 0.
        EXPECT_EQ(stored, 0);
        // The version table is gone, so the probe has to tell the version from what is left in the
        // database.
        EXPECT_EQ(migrations::probedVersion(*store), migrations::kCompanionsVersion);
    }

    const ToolRun upgraded = tool({QStringLiteral("upgrade"), server});
    ASSERT_EQ(upgraded.exitCode, 0) << upgraded.err.toStdString();
    EXPECT_TRUE(upgraded.out.startsWith(QStringLiteral("upgrading"))) << upgraded.out.toStdString();
    // The table was dropped above, so the upgrade has to make it again as well as fill it.
    EXPECT_EQ(versionRows(server), (QList<int>{migrations::kCurrentVersion}));
    // check was taken before the columns were dropped, so the upgraded database must report the
    // same counts and version as the new one did.
    EXPECT_EQ(tool({QStringLiteral("db-check"), server}).out, check.out);
    // Once current, the upgrade has nothing to do and the table stays one row.
    const ToolRun again = tool({QStringLiteral("upgrade"), server});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.startsWith(QStringLiteral("already current"))) << again.out.toStdString();
    EXPECT_EQ(versionRows(server), (QList<int>{migrations::kCurrentVersion}));
}

// Only the stored number is raised while the tables stay as they are, so the refusal has to come
// from the number alone.
TEST_F(DepartmentVersionsTest, ANewerDatabaseIsRefusedByRoomsAndToolAndLeftAsItIs)
{
    const QString server = generated(10);
    const ToolRun treeBefore = tool({QStringLiteral("tree"), server});
    ASSERT_EQ(treeBefore.exitCode, 0);
    ASSERT_TRUE(exec(server, {QStringLiteral("UPDATE schema_version SET version = %1").arg(migrations::kCurrentVersion + 1)}));

    OpenCallbacks callbacks;
    int asked = 0;
    // Agrees to any upgrade and counts how often it is asked. With the next line it makes sure the
    // room is not refused for lack of permission.
    callbacks.confirmUpgrade = [&] { ++asked; return true; };
    callbacks.upgradeDepartment = true;
    const OpenOutcome room = openExaminationDatabase(server, QString(), callbacks);
    EXPECT_EQ(room.status, OpenOutcome::Failed);
    EXPECT_TRUE(room.newer);
    EXPECT_EQ(room.error, migrations::newerRefusal(migrations::kCurrentVersion + 1));
    // The newer version has to be noticed before the question is put.
    EXPECT_EQ(asked, 0);
    // Covers the upgrade, two commands that read and one that writes.
    for (const QStringList& command : {QStringList{QStringLiteral("upgrade"), server},
                                       QStringList{QStringLiteral("tree"), server},
                                       QStringList{QStringLiteral("db-check"), server},
                                       QStringList{QStringLiteral("save"), server, QStringLiteral("姓名=甲")}}) {
        const ToolRun run = tool(command);
        EXPECT_EQ(run.exitCode, 1) << command.first().toStdString();
        // The text looked for means "newer version".
        EXPECT_TRUE(run.err.contains(QStringLiteral("较新版本"))) << run.err.toStdString();
        EXPECT_EQ(run.err.trimmed().count(QLatin1Char('\n')), 0) << run.err.toStdString();
    }
    // Nothing changed: the version, the rows.
    EXPECT_EQ(versionRows(server), (QList<int>{migrations::kCurrentVersion + 1}));
    // The number is put back because the tree can't be read while it is too high. An equal tree
    // then shows that the refused save added no patient.
    ASSERT_TRUE(exec(server, {QStringLiteral("UPDATE schema_version SET version = %1").arg(migrations::kCurrentVersion)}));
    EXPECT_EQ(tool({QStringLiteral("tree"), server}).out, treeBefore.out);
}

TEST_F(DepartmentVersionsTest, EveryStoredFieldIsSavedThroughTheTool)
{
    const QString server = generated(0);
    // typedArguments() gives the fields on the command line and expectTypedFields() checks the
    // same set, so the two must be kept in step.
    const ToolRun run = tool(QStringList{QStringLiteral("save"), server} + typedArguments());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    {
        // The block closes the table before the tool opens the database again.
        QString error;
        const auto table = ExamTable::open(server, &error);
        ASSERT_TRUE(table) << error.toStdString();
        // With one examination stored, row 0 is its year, row 1 its month and row 2 the patient.
        const std::optional<TableRow> row = table->row(2);
        ASSERT_TRUE(row);
        expectTypedFields(row->exam);
    }
    EXPECT_EQ(tool({QStringLiteral("tree"), server}).out, QStringLiteral("2024年\n2024年\\5月\n2024年\\5月\\6—张三\n"));
    const ToolRun check = tool({QStringLiteral("db-check"), server});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    // The three rows are the year, the month and the patient, and only the last counts as a
    // patient.
    EXPECT_EQ(check.out, QStringLiteral("rows 3 patients 1\nschema %1\n").arg(migrations::kCurrentVersion));
}

} // namespace
