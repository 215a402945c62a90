// scripts/department-backup.sh on a real department database: the dump it
// makes of 1,000 examinations restores into a new empty database that
// gives the same tree and the same searches; it keeps the newest N dumps;
// it takes the password from libpq's password file only and refuses an
// address that carries one; a missing folder makes no dump.
#include "department/department_fixture.h"
#include "support/files.h"

#include <QDir>

using namespace wolan;
using namespace wolan::test;

namespace {

// Runs the backup script as a separate bash process against a real server and judges it by its
// exit code, its output and the files left in the dump folder. The first test follows a dump all
// the way round: generate rows, dump, restore into a second database, then compare what the tool
// prints for both. The second gives the script arguments or an environment it must refuse and
// checks that the folder stays empty. Both go through script(), which supplies the environment and
// the PostgreSQL program folder.
class DepartmentBackupTest : public DepartmentTest {
protected:
    ToolRun script(const QStringList& arguments, QProcessEnvironment env = {}) const
    {
        // A default-constructed environment counts as empty, so callers that pass none, or {} in a
        // table row, get the fixture's environment with the cluster's settings.
        if (env.isEmpty())
            env = environment();
        return runProgram(QStringLiteral("bash"),
                          QStringList {QStringLiteral(WOLAN_SOURCE_DIR "/scripts/department-backup.sh")} + arguments
                              + QStringList {QStringLiteral("--pg-bin"), PgCluster::binDir()},
                          env);
    }
};

TEST_F(DepartmentBackupTest, ADumpRestoresIntoANewDatabaseWithTheSameTreeAndSearches)
{
    const QString source = freshDatabase();
    const ToolRun made = tool({QStringLiteral("db-gen"), source, QStringLiteral("--exams"), QStringLiteral("1000")});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QString folder = file(QStringLiteral("dumps"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The last part of the address is the database name, which the script puts at the front of its
    // dump file names.
    const QString name = source.section(QLatin1Char('/'), -1);
    // Two older dumps of this database and one of another: with N = 2 the
    // oldest of this database goes, the other database's stays.
    for (const QString& old : {name + QStringLiteral("-20200101-000000.dump"), name + QStringLiteral("-20200102-000000.dump"),
                               QStringLiteral("other-20190101-000000.dump")})
        ASSERT_TRUE(writeFile(QDir(folder).filePath(old), "old"));

    const ToolRun run = script({QStringLiteral("--address"), source, QStringLiteral("--folder"), folder,
                            QStringLiteral("--keep"), QStringLiteral("2")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Standard output must hold the new dump's path and nothing else, since the trimmed text is
    // used as a file name below.
    const QString dump = run.out.trimmed();
    EXPECT_TRUE(QFileInfo(dump).fileName().startsWith(name + QLatin1Char('-'))) << dump.toStdString();
    // Keeping 2 leaves the new dump and the one of 20200102, and 20200101 goes. The expected order
    // is by name: the new time stamp sorts after 2020, and the other database's file comes last.
    // Hidden files are listed too, so a leftover temporary file would fail the comparison.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList {name + QStringLiteral("-20200102-000000.dump"), QFileInfo(dump).fileName(),
                            QStringLiteral("other-20190101-000000.dump")}));

    // Restored as the README says: into a new empty database, then checked.
    const QString restored = freshDatabase(QStringLiteral("restored"));
    QProcess restore;
    restore.setProcessEnvironment(environment());
    // With --no-password pg_restore fails instead of waiting for a prompt nobody can answer; the
    // password comes through the environment set above.
    restore.start(PgCluster::binDir() + QStringLiteral("/pg_restore"),
                  {QStringLiteral("--no-owner"), QStringLiteral("--no-password"), QStringLiteral("--dbname=") + restored, dump});
    ASSERT_TRUE(restore.waitForFinished(300000));
    ASSERT_EQ(restore.exitCode(), 0) << restore.readAllStandardError().toStdString();
    const ToolRun check = tool({QStringLiteral("db-check"), restored});
    ASSERT_EQ(check.exitCode, 0) << check.err.toStdString();
    // The source is checked again here, so both reports describe the databases as they stand after
    // the dump.
    EXPECT_EQ(check.out, tool({QStringLiteral("db-check"), source}).out);
    for (const QStringList& command : QList<QStringList> {
             {QStringLiteral("tree")},
             {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("张")},
             {QStringLiteral("search"), QStringLiteral("--keyword"), QStringLiteral("囊肿")}}) {
        // The address goes in after the command word: search --name 张 becomes search, address,
        // --name 张.
        const ToolRun before = tool(QStringList {command.first(), source} + command.mid(1));
        const ToolRun after = tool(QStringList {command.first(), restored} + command.mid(1));
        ASSERT_EQ(before.exitCode, 0) << before.err.toStdString();
        // Two empty outputs would compare equal, so the source must return something first.
        EXPECT_FALSE(before.out.isEmpty());
        EXPECT_EQ(after.out, before.out) << command.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(DepartmentBackupTest, RefusalsMakeNoDump)
{
    const QString source = freshDatabase();
    ASSERT_EQ(tool({QStringLiteral("db-gen"), source, QStringLiteral("--exams"), QStringLiteral("3")}).exitCode, 0);
    const QString folder = file(QStringLiteral("dumps"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QString withPassword = source;
    // Puts a password between the user name and the host, the form the script has to refuse.
    withPassword.replace(QStringLiteral("@"), QStringLiteral(":secret@"));
    // No password file: libpq must not ask, and fails.
    QProcessEnvironment noPassword = environment();
    // The name lies in the test's own work folder, where no such file is created.
    noPassword.insert(QStringLiteral("PGPASSFILE"), file(QStringLiteral("nothing")));
    const struct {
        QStringList arguments;
        QProcessEnvironment env;
        QString says;
    } cases[] = {
        {{QStringLiteral("--address"), withPassword, QStringLiteral("--folder"), folder}, {}, QStringLiteral("no password")},
        {{QStringLiteral("--address"), source, QStringLiteral("--folder"), folder + QStringLiteral("/missing")}, {},
         QStringLiteral("does not exist")},
        {{QStringLiteral("--address"), source, QStringLiteral("--folder"), folder, QStringLiteral("--keep"), QStringLiteral("0")},
         {}, QStringLiteral("--keep")},
        {{QStringLiteral("--address"), source, QStringLiteral("--folder"), folder}, noPassword, QStringLiteral("pg_dump failed")},
    };
    // Each case needs both a failing exit code and its own message, so a refusal for some other
    // reason does not pass.
    for (const auto& c : cases) {
        const ToolRun run = script(c.arguments, c.env);
        EXPECT_NE(run.exitCode, 0) << c.says.toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("secret")));
    }
    // Checked once after all the cases, hidden files included, so a partial dump left by the
    // failed pg_dump would show up here.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // Its help says how to restore.
    const ToolRun help = script({QStringLiteral("--help")});
    // Asking for help also ends with a non-zero code, 2, and the text goes to standard error.
    EXPECT_EQ(help.exitCode, 2);
    EXPECT_TRUE(help.err.contains(QStringLiteral("pg_restore")) && help.err.contains(QStringLiteral("db-check")))
        << help.err.toStdString();
}

} // namespace
