// scripts/department-server.sh against the test's own server: a new
// department database gets an owner, the rooms' group and the room's login,
// the tables made by the owner, and both addresses printed without any
// password; a database an earlier set-up left to the rooms' login is
// handed over to the owner and upgraded, after which the room can still
// work but no longer destroy anything. The script needs the superuser
// through the server's socket, as root or as the postgres user.
#include "department_fixture.h"

#include "platform/server_store.h"
#include "records/exam_table.h"
#include "records/migrations.h"

#include <QUrl>

#include <unistd.h>

namespace wolan::test {
namespace {

// Runs the set-up script as a child process, then looks at the result from three sides: the
// script's exit code and output, the superuser's view of the catalogs, and connections opened with
// the roles' own passwords. The tests share script() to run it, connectAs() to log in as a role
// and expectRoomRights() to try what a room may and may not do. Each test works on a database and
// roles of its own name, prepares them first and checks them afterwards.
class DepartmentScriptTest : public DepartmentTest {
protected:
    // A skip raised in SetUp keeps the test body from running, so without root no test reaches the
    // script. The check looks at the effective user, which is what the child process inherits.
    void SetUp() override
    {
        DepartmentTest::SetUp();
        if (geteuid() != 0)
            GTEST_SKIP() << "the set-up script runs as root (or as the postgres user)";
    }

    // The fixed --port and --tool come first and the test's own arguments follow. Passwords travel
    // in the environment, not on the command line. An empty room or owner password still sets its
    // variable, to an empty value, which is how the tests run the script without giving one.
    ToolRun script(const QStringList& arguments, const QString& roomPassword, const QString& ownerPassword,
                   const QString& doctorPassword = QString())
    {
        QProcessEnvironment env = environment();
        // Unlike the other two, this variable is not added at all when no doctor password is
        // given.
        if (!doctorPassword.isEmpty())
            env.insert(QStringLiteral("WOLAN_DOCTOR_PASSWORD"), doctorPassword);
        // libpq takes a PGHOST that begins with a slash as the folder of a Unix socket, so the
        // superuser's connection goes there and not over TCP. The port still matters, as it is
        // part of the socket file's name.
        env.insert(QStringLiteral("PGHOST"), cluster().folder() + QStringLiteral("/socket"));
        env.insert(QStringLiteral("WOLAN_ROLE_PASSWORD"), roomPassword);
        env.insert(QStringLiteral("WOLAN_OWNER_PASSWORD"), ownerPassword);
        return runProgram(QStringLiteral("bash"),
                          QStringList {QStringLiteral(WOLAN_SOURCE_DIR "/scripts/department-server.sh"),
                                       QStringLiteral("--port"), QString::number(cluster().port()),
                                       QStringLiteral("--tool"), QStringLiteral(WOLANWS_TOOL_PATH)}
                              + arguments,
                          env);
    }

    // A connection as `role` with its password in the address.
    std::unique_ptr<ServerStore> connectAs(const QString& role, const QString& password, const QString& database)
    {
        // The password has to be percent-encoded to stand in a query: "room-Pass:12345" goes in as
        // "room-Pass%3A12345". Role and database are put in as they are, so they must be plain
        // names.
        const QString address = QStringLiteral("postgresql://") + role + QStringLiteral("@127.0.0.1:")
            + QString::number(cluster().port()) + QLatin1Char('/') + database + QStringLiteral("?password=")
            + QString::fromLatin1(QUrl::toPercentEncoding(password));
        QString error;
        auto store = ServerStore::open(address, QStringLiteral("x"), &error);
        // An ASSERT cannot be used in a function that returns a value, so a failed login is
        // recorded here and a null pointer goes back. Callers that use the store must check it
        // first.
        EXPECT_TRUE(store) << role.toStdString() << ": " << error.toStdString();
        return store;
    }

    // The room may read and is refused what would destroy the department.
    void expectRoomRights(ServerStore& room)
    {
        // Starting at -1 tells a query whose row never arrived from an empty table, which counts 0
        // and passes.
        int rows = -1;
        EXPECT_TRUE(room.exec(QStringLiteral("SELECT count(*) FROM records"), {},
                              [&](const QVariantList& row) { rows = row.value(0).toInt(); }))
            << room.lastError().toStdString();
        EXPECT_GE(rows, 0);
        // A false from exec counts as the refusal, whatever the cause. The SELECT before it is
        // what shows that the connection works and the table is there, so keep it first. A
        // statement that is wrongly allowed really takes effect on the database.
        for (const QString& sql : {QStringLiteral("DROP TABLE records"), QStringLiteral("TRUNCATE records"),
                                   QStringLiteral("DELETE FROM records"), QStringLiteral("ALTER TABLE records ADD x int"),
                                   QStringLiteral("CREATE TABLE extra(x int)")})
            EXPECT_FALSE(room.exec(sql)) << "allowed to the room: " << sql.toStdString();
    }
};

const QString kRoomPassword = QStringLiteral("room-Pass:12345");
const QString kOwnerPassword = QStringLiteral("owner-Pass:67890");

// No --owner is given, so the owner's name, scripted_owner, and the group's, scripted_rooms, are
// the script's own choice and part of what is checked.
TEST_F(DepartmentScriptTest, ANewDatabaseBelongsToTheOwnerAndTheRoomGetsOnlyItsRights)
{
    const ToolRun run = script({QStringLiteral("--role"), QStringLiteral("scripted_room"), QStringLiteral("--database"),
                                QStringLiteral("scripted")},
                               kRoomPassword, kOwnerPassword);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QString port = QString::number(cluster().port());
    // The line break straight after the database name is part of the match: an address that went
    // on with "?password=" would not be found.
    EXPECT_TRUE(run.out.contains(QStringLiteral("room address:\n  postgresql://scripted_room@127.0.0.1:%1/scripted\n").arg(port)))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("(the owner address):\n  postgresql://scripted_owner@127.0.0.1:%1/scripted\n").arg(port)))
        << run.out.toStdString();
    for (const QString& secret : {kRoomPassword, kOwnerPassword})
        EXPECT_FALSE((run.out + run.err).contains(secret));

    // pg_class and pg_proc describe just the database one is connected to, hence the connection to
    // "scripted". DISTINCT folds the owners into one line if they agree; a single table or index
    // with another owner would add a line and break the comparison below.
    const PgCluster::SqlResult owners = cluster().superuserSql(
        QStringLiteral("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = 'scripted';"
                       "SELECT DISTINCT pg_get_userbyid(relowner) FROM pg_class WHERE relnamespace = 'public'::regnamespace;"
                       "SELECT DISTINCT pg_get_userbyid(proowner) FROM pg_proc WHERE pronamespace = 'public'::regnamespace;"
                       "SELECT rolcanlogin FROM pg_roles WHERE rolname = 'scripted_rooms';"),
        QStringLiteral("scripted"));
    ASSERT_TRUE(owners) << owners.error.toStdString();
    // The database, its tables and the function; the group cannot log in.
    EXPECT_EQ(owners.output, QStringLiteral("scripted_owner\nscripted_owner\nscripted_owner\nf"));

    auto room = connectAs(QStringLiteral("scripted_room"), kRoomPassword, QStringLiteral("scripted"));
    ASSERT_TRUE(room);
    expectRoomRights(*room);
    // The owner may copy in; the room then works on the rows.
    const QString source = file(QStringLiteral("source.edb"));
    ASSERT_EQ(tool({QStringLiteral("db-gen"), source, QStringLiteral("--exams"), QStringLiteral("5")}).exitCode, 0);
    // The owner's address is put together here because the script prints it without the password.
    const QString ownerAddress = QStringLiteral("postgresql://scripted_owner@127.0.0.1:%1/scripted?password=").arg(port)
        + QString::fromLatin1(QUrl::toPercentEncoding(kOwnerPassword));
    const ToolRun copy = tool({QStringLiteral("copy"), source, ownerAddress});
    EXPECT_EQ(copy.exitCode, 0) << copy.err.toStdString();

    // Run again: nothing changes, nothing is refused.
    const ToolRun again = script({QStringLiteral("--role"), QStringLiteral("scripted_room"), QStringLiteral("--database"),
                                  QStringLiteral("scripted")},
                                 QString(), kOwnerPassword);
    // The room's password was empty in this run, so the script has to accept the login made by the
    // first run without being told its password again.
    EXPECT_EQ(again.exitCode, 0) << again.out.toStdString() << again.err.toStdString();
    // Names that are not plain, or one role for both, are refused before anything is done.
    EXPECT_EQ(script({QStringLiteral("--role"), QStringLiteral("x; DROP"), QStringLiteral("--database"), QStringLiteral("s")},
                     kRoomPassword, kOwnerPassword)
                  .exitCode,
              1);
    // Exactly 1 is expected, so a run that ends for another reason, such as bash's 127 for a
    // command not found, does not pass as a refusal.
    EXPECT_EQ(script({QStringLiteral("--role"), QStringLiteral("same"), QStringLiteral("--owner"), QStringLiteral("same"),
                      QStringLiteral("--database"), QStringLiteral("s")},
                     kRoomPassword, kOwnerPassword)
                  .exitCode,
              1);
}

TEST_F(DepartmentScriptTest, ADatabaseOfTheRoomsLoginIsHandedOverAndUpgraded)
{
    // As an earlier set-up left it: owned by the rooms' login, tables made
    // by it, without the deletion function and at the version before.
    ASSERT_TRUE(cluster().superuserSql(
        QStringLiteral("CREATE ROLE legacy_room LOGIN PASSWORD '%1';"
                       "CREATE ROLE legacy_rooms NOLOGIN;"
                       "CREATE DATABASE legacy OWNER legacy_room ENCODING 'UTF8' TEMPLATE template0 LOCALE 'C.UTF-8';")
            .arg(kRoomPassword)));
    // PostgreSQL gives a new table to the role that creates it. Filling the database through this
    // address is therefore what makes the tables the room's own.
    const QString legacyAddress = QStringLiteral("postgresql://legacy_room@127.0.0.1:%1/legacy?password=")
                                      .arg(cluster().port())
        + QString::fromLatin1(QUrl::toPercentEncoding(kRoomPassword));
    ASSERT_EQ(tool({QStringLiteral("db-gen"), legacyAddress, QStringLiteral("--exams"), QStringLiteral("8")}).exitCode, 0);
    // Kept as the reference: the same command must print the same text after the hand-over.
    const ToolRun treeBefore = tool({QStringLiteral("tree"), legacyAddress});
    ASSERT_EQ(treeBefore.exitCode, 0) << treeBefore.err.toStdString();
    {
        // The block ends the life of this store before the script runs.
        auto old = connectAs(QStringLiteral("legacy_room"), kRoomPassword, QStringLiteral("legacy"));
        ASSERT_TRUE(old);
        // These run as legacy_room, which can do so because it still owns everything. The function
        // is named with its argument types, which must match its definition for the DROP to find
        // it. A version one below kRoomRightsVersion leaves that step of the upgrade still to be
        // done.
        for (const QString& sql : {QStringLiteral("DROP FUNCTION wolan_delete_subtree(integer, bigint)"),
                                   QStringLiteral("UPDATE schema_version SET version = %1").arg(migrations::kRoomRightsVersion - 1),
                                   QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM legacy_rooms")})
            ASSERT_TRUE(old->exec(sql)) << sql.toStdString() << old->lastError().toStdString();
    }

    const ToolRun run = script({QStringLiteral("--role"), QStringLiteral("legacy_room"), QStringLiteral("--database"),
                                QStringLiteral("legacy")},
                               QString(), kOwnerPassword);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    // Shows that the script found the old owner and took the hand-over path, which the exit code
    // alone would not tell.
    EXPECT_TRUE(run.out.contains(QStringLiteral("handed over from legacy_room to legacy_owner"))) << run.out.toStdString();

    // The script got no room password, so this login also proves that the old one still holds.
    auto room = connectAs(QStringLiteral("legacy_room"), kRoomPassword, QStringLiteral("legacy"));
    ASSERT_TRUE(room);
    expectRoomRights(*room);
    const ToolRun treeAfter = tool({QStringLiteral("tree"), legacyAddress});
    EXPECT_EQ(treeAfter.out, treeBefore.out) << treeAfter.err.toStdString();
    // The tree menu's deletion works for the room, through the function.
    const ToolRun deletion = tool({QStringLiteral("delete"), legacyAddress, QStringLiteral("3")});
    // A plain DELETE was just refused to this same login, and the function was dropped in the
    // preparation, so it has to be back for this to succeed.
    EXPECT_EQ(deletion.exitCode, 0) << deletion.err.toStdString();
    EXPECT_EQ(tool({QStringLiteral("db-check"), legacyAddress}).exitCode, 0);
}

// A doctor's own login: added with a display name (a reviewer in the
// reviewers' group), it works as a room and signs only as a reviewer;
// removed, the login goes and what it did stays under its name.
TEST_F(DepartmentScriptTest, ADoctorGetsALoginOfItsOwnAndWhatItDidStaysWhenItGoes)
{
    // Roles belong to the whole PostgreSQL server and not to one database, so the role names here
    // carry their own prefix, signing_, apart from those of the other tests.
    const QString database = QStringLiteral("signing");
    ASSERT_EQ(script({QStringLiteral("--role"), QStringLiteral("signing_room"), QStringLiteral("--database"), database},
                     kRoomPassword, kOwnerPassword)
                  .exitCode,
              0);
    const QString zhangPassword = QStringLiteral("zhang-Pass:1234");
    const QString chenPassword = QStringLiteral("chen-Pass:56789");
    // Adding a doctor needs neither the room's nor the owner's password; both are empty here and
    // just the doctor's is given.
    const ToolRun added = script({QStringLiteral("--database"), database, QStringLiteral("--add-doctor"),
                                  QStringLiteral("signing_zhang"), QStringLiteral("--display"), QStringLiteral("张医生")},
                                 QString(), QString(), zhangPassword);
    ASSERT_EQ(added.exitCode, 0) << added.out.toStdString() << added.err.toStdString();
    const ToolRun reviewer = script({QStringLiteral("--database"), database, QStringLiteral("--add-doctor"),
                                     QStringLiteral("signing_chen"), QStringLiteral("--display"), QStringLiteral("陈主任"),
                                     QStringLiteral("--reviewer")},
                                    QString(), QString(), chenPassword);
    ASSERT_EQ(reviewer.exitCode, 0) << reviewer.out.toStdString() << reviewer.err.toStdString();
    for (const ToolRun& run : {added, reviewer}) {
        // Each run is searched for both passwords, in its output and its error text.
        for (const QString& secret : {zhangPassword, chenPassword})
            EXPECT_FALSE((run.out + run.err).contains(secret));
    }

    const auto address = [&](const QString& role, const QString& password) {
        // The password is appended after the arg() calls, and must be: "chen-Pass:56789" encodes
        // to "chen-Pass%3A56789", whose "%3" would otherwise be taken as the place for the
        // database name.
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3?password=").arg(role).arg(cluster().port()).arg(database)
            + QString::fromLatin1(QUrl::toPercentEncoding(password));
    };
    QString error;
    auto zhang = ExamTable::open(address(QStringLiteral("signing_zhang"), zhangPassword), &error);
    ASSERT_TRUE(zhang) << error.toStdString();
    auto chen = ExamTable::open(address(QStringLiteral("signing_chen"), chenPassword), &error);
    ASSERT_TRUE(chen) << error.toStdString();
    EXPECT_EQ(zhang->loggedInDoctor().display, QStringLiteral("张医生"));
    EXPECT_FALSE(zhang->loggedInDoctor().reviewer);
    EXPECT_TRUE(chen->loggedInDoctor().reviewer);
    Examination exam;
    exam.time = QDateTime(QDate(2024, 2, 3), QTime(9, 0));
    exam.name = QStringLiteral("患者");
    exam.examId = QStringLiteral("s1");
    const AppendedRows saved = zhang->append(exam);
    ASSERT_TRUE(saved.ok) << zhang->lastError().toStdString();
    // The refused signature comes first, while the examination is still unsigned, so the refusal
    // comes from who is signing and not from a signature already there.
    EXPECT_TRUE(zhang->sign(saved.patientKey).refused);
    ASSERT_TRUE(chen->sign(saved.patientKey).ok);
    // Closes the doctor's table before the login is removed further down. The reviewer's stays
    // open and reads the history at the end.
    zhang.reset();

    // Refused before anything changes: an odd name, a role that is no doctor.
    EXPECT_EQ(script({QStringLiteral("--database"), database, QStringLiteral("--add-doctor"), QStringLiteral("x; DROP"),
                      QStringLiteral("--display"), QStringLiteral("某")},
                     QString(), QString(), zhangPassword)
                  .exitCode,
              1);
    EXPECT_EQ(script({QStringLiteral("--database"), database, QStringLiteral("--remove-doctor"), QStringLiteral("signing_room")},
                     QString(), QString())
                  .exitCode,
              1);
    // signing_room is a real login but no doctor; that it still connects shows the refused removal
    // left it alone.
    EXPECT_TRUE(connectAs(QStringLiteral("signing_room"), kRoomPassword, database));

    const ToolRun removed = script({QStringLiteral("--database"), database, QStringLiteral("--remove-doctor"),
                                    QStringLiteral("signing_zhang")},
                                   QString(), QString());
    ASSERT_EQ(removed.exitCode, 0) << removed.out.toStdString() << removed.err.toStdString();
    // The same address opened a table earlier in this test, so the failure now comes from the
    // removal.
    EXPECT_FALSE(ExamTable::open(address(QStringLiteral("signing_zhang"), zhangPassword), &error));
    const PgCluster::SqlResult kept = cluster().superuserSql(
        QStringLiteral("SELECT display, removed FROM doctors WHERE role = 'signing_zhang';"), database);
    ASSERT_TRUE(kept) << kept.error.toStdString();
    // The row in doctors outlives the role, marked as removed; "t" is how PostgreSQL prints true.
    EXPECT_EQ(kept.output, QStringLiteral("张医生|t"));
    const ExamHistory history = chen->history(saved.patientKey);
    // The writer is kept as the role's name, and its display name can still be found although the
    // role is gone.
    EXPECT_EQ(history.writer, QStringLiteral("signing_zhang"));
    EXPECT_EQ(history.writerDisplay, QStringLiteral("张医生"));
    EXPECT_EQ(history.signOff.signerDisplay, QStringLiteral("陈主任"));
}

} // namespace
} // namespace wolan::test
