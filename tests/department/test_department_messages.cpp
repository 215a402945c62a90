// The tool's messages about a department database it cannot use: every
// command that takes an address names it without its password, whether the
// password came in the user part or as a parameter, on one line; and a copy
// into a database made by the set-up (tables, no rows) or left by an
// interrupted copy works, while one holding rows is refused with their
// number.
#include "department_fixture.h"

#include "platform/server_store.h"

#include <QProcess>
#include <QThread>
#include <QUrl>

namespace wolan::test {
namespace {

using DepartmentMessagesTest = DepartmentTest;

TEST_F(DepartmentMessagesTest, NoMessageShowsThePasswordInTheAddress)
{
    const QString source = file(QStringLiteral("source.edb"));
    ASSERT_EQ(tool({QStringLiteral("db-gen"), source, QStringLiteral("--exams"), QStringLiteral("3")}).exitCode, 0);
    const QString bare = freshDatabase(); // no tables
    const QString bareName = bare.section(QLatin1Char('/'), -1);
    const QString password = QStringLiteral("Pw:%1@x/y").arg(QStringLiteral("s3cret-9b7"));
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(password));
    const QString role = PgCluster::role();
    struct Target {
        const char* what;
        QString where; // host:port/database
    };
    const QList<Target> targets {
        {"wrong password", QStringLiteral("127.0.0.1:%1/department").arg(cluster().port())},
        {"nothing listening", QStringLiteral("127.0.0.1:1/department")},
        {"no tables", QStringLiteral("127.0.0.1:%1/%2").arg(cluster().port()).arg(bareName)},
    };
    for (const Target& target : targets) {
        // The right password only where the database itself is the fault.
        const bool right = QLatin1String(target.what) == QLatin1String("no tables");
        const QString secret = right ? QString() : encoded;
        QStringList addresses;
        if (right) {
            // The cluster's password file holds the right one; a wrong one in
            // the address would fail first.
            addresses << QStringLiteral("postgresql://") + role + QLatin1Char('@') + target.where;
        } else {
            addresses << QStringLiteral("postgresql://") + role + QLatin1Char(':') + secret + QLatin1Char('@') + target.where
                      << QStringLiteral("postgresql://") + role + QLatin1Char('@') + target.where
                             + QStringLiteral("?password=") + secret;
        }
        for (const QString& address : addresses) {
            const QList<QStringList> commands {
                {QStringLiteral("tree"), address},
                {QStringLiteral("db-check"), address},
                {QStringLiteral("count"), address, QStringLiteral("0")},
                {QStringLiteral("delete"), address, QStringLiteral("0")},
                {QStringLiteral("search"), address, QStringLiteral("--name"), QStringLiteral("王")},
                {QStringLiteral("upgrade"), address},
                {QStringLiteral("copy"), address, file(QStringLiteral("out.edb"))},
                {QStringLiteral("copy"), source, address},
                {QStringLiteral("save"), address, QStringLiteral("姓名=王五")},
            };
            for (const QStringList& args : commands) {
                if (right && args.first() == QLatin1String("copy") && args.last() == address)
                    continue; // a copy into a database without tables makes them: not a failure
                SCOPED_TRACE(std::string(target.what) + ": " + args.join(QLatin1Char(' ')).toStdString());
                const ToolRun run = tool(args);
                EXPECT_NE(run.exitCode, 0);
                const QString shown = run.out + run.err;
                for (const QString& hidden : {password, encoded, QStringLiteral("s3cret")})
                    EXPECT_FALSE(shown.contains(hidden)) << shown.toStdString();
                EXPECT_EQ(run.err.trimmed().count(QLatin1Char('\n')), 0) << run.err.toStdString();
                if (right) {
                    EXPECT_TRUE(run.err.contains(QStringLiteral("这不是超声工作站的数据库"))) << run.err.toStdString();
                    EXPECT_FALSE(run.err.contains(QStringLiteral("damaged"))) << run.err.toStdString();
                }
            }
        }
    }
}

TEST_F(DepartmentMessagesTest, CopyGoesIntoADatabaseWhoseTablesHoldNoRows)
{
    const QString source = file(QStringLiteral("source.edb"));
    ASSERT_EQ(tool({QStringLiteral("db-gen"), source, QStringLiteral("--exams"), QStringLiteral("30")}).exitCode, 0);
    const ToolRun sourceTree = tool({QStringLiteral("tree"), source});

    // As the set-up leaves it: tables, no rows.
    const QString prepared = freshDatabase();
    ASSERT_EQ(tool({QStringLiteral("db-gen"), prepared, QStringLiteral("--exams"), QStringLiteral("0")}).exitCode, 0);
    const ToolRun copied = tool({QStringLiteral("copy"), source, prepared});
    ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString();
    EXPECT_EQ(tool({QStringLiteral("tree"), prepared}).out, sourceTree.out);
    EXPECT_EQ(tool({QStringLiteral("db-check"), prepared}).exitCode, 0);

    // Holding rows: refused with their number, nothing added.
    const ToolRun again = tool({QStringLiteral("copy"), source, prepared});
    EXPECT_NE(again.exitCode, 0);
    const QString rows = tool({QStringLiteral("db-check"), prepared}).out.section(QLatin1Char(' '), 1, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("holds %1 rows").arg(rows))) << again.err.toStdString();
    EXPECT_EQ(tool({QStringLiteral("tree"), prepared}).out, sourceTree.out);

    // A copy cut off half-way (its server session ended while its
    // transaction is open) leaves a database without tables as it was, and
    // a later copy goes through.
    const QString empty = freshDatabase();
    const QString emptyName = empty.section(QLatin1Char('/'), -1);
    const QString large = file(QStringLiteral("large.edb"));
    ASSERT_EQ(tool({QStringLiteral("db-gen"), large, QStringLiteral("--exams"), QStringLiteral("3000")}).exitCode, 0);
    QProcess copying;
    copying.setProcessEnvironment(environment());
    copying.start(QStringLiteral(WOLANWS_TOOL_PATH), {QStringLiteral("copy"), large, empty});
    ASSERT_TRUE(copying.waitForStarted(10000));
    // The copy's session once rows are going in (its transaction open and
    // the tables made in it), ended by the server.
    const QString inTransaction =
        QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1' "
                       "AND application_name = 'wolanws' AND xact_start IS NOT NULL "
                       "AND now() - xact_start > interval '300 milliseconds'")
            .arg(emptyName);
    bool cut = false;
    for (int attempt = 0; attempt < 400 && !cut && copying.state() != QProcess::NotRunning; ++attempt) {
        const PgCluster::SqlResult result = cluster().superuserSql(inTransaction);
        cut = result && result.output.contains(QLatin1Char('t'));
        if (!cut)
            QThread::msleep(25);
    }
    ASSERT_TRUE(copying.waitForFinished(120000));
    ASSERT_TRUE(cut) << "the copy ended before it could be cut off: "
                     << QString::fromUtf8(copying.readAllStandardError()).toStdString();
    EXPECT_NE(copying.exitCode(), 0);
    bool has = true;
    QString error;
    ASSERT_TRUE(ServerStore::hasRecordTable(empty, &has, &error)) << error.toStdString();
    EXPECT_FALSE(has) << "the cut-off copy left tables behind";
    const ToolRun good = tool({QStringLiteral("copy"), source, empty});
    EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();
    EXPECT_EQ(tool({QStringLiteral("tree"), empty}).out, sourceTree.out);
}

} // namespace
} // namespace wolan::test
