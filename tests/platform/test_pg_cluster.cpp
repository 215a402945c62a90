// The private PostgreSQL server the department-database tests start: the
// role it makes has no superuser rights and needs its password, which
// comes only from the password file; the data outlives a stop; nothing is
// left behind.
#include "support/files.h"
#include "support/pg_cluster.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>

using wolan::test::PgCluster;

namespace {

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// libpq reads PGPASSFILE at each connection; the test's setting is undone
// afterwards so that no other test sees it.
class PasswordFileVariable {
public:
    // The members are initialised before the body runs, so the old value is saved before it is
    // overwritten.
    explicit PasswordFileVariable(const QString& path)
        : m_wasSet(qEnvironmentVariableIsSet("PGPASSFILE")), m_old(qgetenv("PGPASSFILE"))
    {
        qputenv("PGPASSFILE", QFile::encodeName(path));
    }
    ~PasswordFileVariable()
    {
        // A variable that was unset must be unset again, not left set to nothing.
        if (m_wasSet)
            qputenv("PGPASSFILE", m_old);
        else
            qunsetenv("PGPASSFILE");
    }

private:
    bool m_wasSet;
    QByteArray m_old;
};

// A failed attempt also yields a handle, which holds the error text and still needs PQfinish.
// Callers must therefore check PQstatus, not the pointer.
Connection connect(const QString& address)
{
    return Connection(PQconnectdb(address.toUtf8().constData()), &PQfinish);
}

// The first field of the first row, or the error text prefixed with "error: ".
std::string queryValue(PGconn* connection, const char* sql)
{
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection, sql), &PQclear);
    // Errors come back as an ordinary value, so a failing comparison prints the server's message.
    // A command that returns no rows by nature, such as CREATE TABLE, also lands here; execute is
    // for those.
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        return std::string("error: ") + PQerrorMessage(connection);
    // The value is copied into the string before the result is cleared. No row, an SQL null and an
    // empty text all give the same empty answer.
    return PQntuples(result.get()) > 0 ? PQgetvalue(result.get(), 0, 0) : "";
}

// Records a failure itself and also returns the outcome, so that a caller can stop when later
// steps depend on it.
bool execute(PGconn* connection, const char* sql)
{
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection, sql), &PQclear);
    EXPECT_EQ(PQresultStatus(result.get()), PGRES_COMMAND_OK) << sql << ": " << PQerrorMessage(connection);
    return PQresultStatus(result.get()) == PGRES_COMMAND_OK;
}

// One server for the tests that only connect and look.
class PgClusterShared : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. A failed start is only remembered here, and
    // SetUp then reports it for each test.
    static void SetUpTestSuite()
    {
        s_cluster = new PgCluster;
        if (!s_cluster->start())
            s_startError = s_cluster->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        // Destroying the cluster also stops the server and removes its folder, which
        // NothingIsLeftAfterTheObjectGoes checks.
        delete s_cluster;
        s_cluster = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so no test works with a server
    // that did not start.
    void SetUp() override { ASSERT_TRUE(s_startError.empty()) << s_startError; }

    static PgCluster& cluster() { return *s_cluster; }

    // Static because googletest creates a new fixture object for each test, while the server has
    // to be shared between them.
    static inline PgCluster* s_cluster = nullptr;
    static inline std::string s_startError;
};

} // namespace

TEST_F(PgClusterShared, RoleLogsInWithThePasswordFileAndHasNoSpecialRights)
{
    const QString address = cluster().address();
    // The address names role, host, port and database but no password, so a login has to find that
    // elsewhere.
    EXPECT_EQ(address, QStringLiteral("postgresql://workstation@127.0.0.1:%1/department").arg(cluster().port()));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFile::permissions(cluster().passwordFile()) & others) << "libpq ignores a password file others can read";

    // Must be set before connecting, since libpq looks for the password while it connects.
    const PasswordFileVariable file(cluster().passwordFile());
    Connection connection = connect(address);
    ASSERT_EQ(PQstatus(connection.get()), CONNECTION_OK) << PQerrorMessage(connection.get());
    // A server that let local users in without asking would also give a good connection; this
    // shows that a password was really demanded.
    EXPECT_TRUE(PQconnectionUsedPassword(connection.get()));
    EXPECT_EQ(queryValue(connection.get(), "SELECT current_user"), cluster().role().toStdString());
    // Joins five rights into one text, so a single right that is granted changes the answer and
    // shows its position.
    EXPECT_EQ(queryValue(connection.get(),
                         "SELECT rolsuper::text || rolcreaterole::text || rolcreatedb::text || rolreplication::text"
                         " || rolbypassrls::text FROM pg_roles WHERE rolname = current_user"),
              "falsefalsefalsefalsefalse");
    EXPECT_EQ(queryValue(connection.get(), "SELECT pg_encoding_to_char(encoding) || ' ' || datcollate FROM pg_database"
                                           " WHERE datname = current_database()"),
              "UTF8 C.UTF-8");
    // It owns its database, so it makes its tables itself.
    EXPECT_EQ(queryValue(connection.get(), "SELECT pg_get_userbyid(datdba) FROM pg_database"
                                           " WHERE datname = current_database()"),
              cluster().role().toStdString());
    EXPECT_TRUE(execute(connection.get(), "CREATE TABLE patients (id bigint PRIMARY KEY, name text)"));
    // The server is shared, so the table must not stay behind for other tests.
    EXPECT_TRUE(execute(connection.get(), "DROP TABLE patients"));
}

TEST_F(PgClusterShared, OnlyTheRightPasswordFromTheFileLetsTheRoleIn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Three ways to lack the password: a matching line with a wrong one, a line whose port does
    // not match and is therefore passed over, and no file. The wrong password contains a colon and
    // a backslash, the two characters with a special meaning in libpq's password file.
    const struct {
        const char* name;
        QByteArray fileText; // empty: no file at all
    } cases[] = {
        {"wrong password", PgCluster::passwordFileLine(cluster().port(), cluster().role(), QStringLiteral("wrong:pw\\"))},
        {"line for another port", PgCluster::passwordFileLine(cluster().port() + 1, cluster().role(), QStringLiteral("x"))},
        {"no file", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name comes from the case, as in wrong_password. For the last case the path is set
        // but nothing is ever written there.
        const QString path = dir.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        if (!c.fileText.isEmpty()) {
            ASSERT_TRUE(wolan::test::writeFile(path, c.fileText));
            // libpq skips a password file that others can read, and the wrong password would then
            // never be sent.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        const PasswordFileVariable file(path);
        Connection connection = connect(cluster().address());
        EXPECT_EQ(PQstatus(connection.get()), CONNECTION_BAD);
        const std::string message = PQerrorMessage(connection.get());
        // Both a rejected and a missing password are reported with this word, whereas an
        // unreachable server is not. That keeps a dead server from passing as a refused login.
        EXPECT_TRUE(message.find("password") != std::string::npos) << message;
    }
}

TEST_F(PgClusterShared, ChildProcessesConnectThroughTheEnvironmentWithoutPassword)
{
    QProcess psql;
    // This process's own PGPASSFILE is left alone; what the child needs comes with the environment
    // it is given.
    psql.setProcessEnvironment(cluster().environment());
    // -w: never ask for a password; it must come from the file.
    psql.start(PgCluster::binDir() + QStringLiteral("/psql"),
               {QStringLiteral("-X"), QStringLiteral("-w"), QStringLiteral("-A"), QStringLiteral("-t"),
                QStringLiteral("-d"), cluster().address(), QStringLiteral("-c"), QStringLiteral("SELECT current_user")});
    // Also false when psql could not be started at all.
    ASSERT_TRUE(psql.waitForFinished(30000));
    EXPECT_EQ(psql.exitCode(), 0) << psql.readAllStandardError().toStdString();
    // -X ignores the user's psql settings, while -A and -t drop padding and headings, so only the
    // value and its line end remain.
    EXPECT_EQ(psql.readAllStandardOutput().trimmed().toStdString(), cluster().role().toStdString());
}

TEST_F(PgClusterShared, FurtherDatabasesAreEmptyOwnedByTheRoleAndCanBeDropped)
{
    ASSERT_TRUE(cluster().createDatabase(QStringLiteral("ward_two"))) << cluster().error().toStdString();
    const PasswordFileVariable file(cluster().passwordFile());
    {
        Connection connection = connect(cluster().address(QStringLiteral("ward_two")));
        ASSERT_EQ(PQstatus(connection.get()), CONNECTION_OK) << PQerrorMessage(connection.get());
        // Tables are counted in the public schema only, because the system catalogues are never
        // empty.
        EXPECT_EQ(queryValue(connection.get(), "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), "0");
        EXPECT_TRUE(execute(connection.get(), "CREATE TABLE t (n int)"));
        // Sessions still open do not keep the database from going.
        ASSERT_TRUE(cluster().dropDatabase(QStringLiteral("ward_two"))) << cluster().error().toStdString();
    }
    // Asked through the superuser, because the database the test was connected to is gone.
    EXPECT_EQ(cluster().superuserSql(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = 'ward_two'")).output,
              QStringLiteral("0"));

    // An upper-case letter, punctuation with a second statement, nothing at all, a leading digit
    // and a quote: each must be refused both for creating and for dropping.
    for (const char* bad : {"Ward", "x;DROP DATABASE department", "", "1abc", "a\"b"}) {
        EXPECT_FALSE(cluster().createDatabase(QString::fromUtf8(bad))) << bad;
        EXPECT_FALSE(cluster().dropDatabase(QString::fromUtf8(bad))) << bad;
    }
    // The main database is still there, so the statement inside the second name was not run.
    EXPECT_EQ(cluster().superuserSql(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = 'department'")).output,
              QStringLiteral("1"));
}

TEST_F(PgClusterShared, SuperuserSqlGivesRowsOrTheServersError)
{
    const PgCluster::SqlResult rows = cluster().superuserSql(QStringLiteral("SELECT 1, 'a';\nSELECT rolsuper FROM pg_roles"
                                                                             " WHERE rolname = current_user;"));
    ASSERT_TRUE(rows) << rows.error.toStdString();
    // Columns are separated by a bar and rows by a line break, with the rows of both statements in
    // one text. The final t is the boolean true: this connection's role is a superuser.
    EXPECT_EQ(rows.output, QStringLiteral("1|a\nt"));

    const PgCluster::SqlResult broken = cluster().superuserSql(QStringLiteral("SELECT * FROM no_such_table;\nSELECT 2;"));
    EXPECT_FALSE(broken);
    EXPECT_TRUE(broken.error.contains(QStringLiteral("no_such_table"))) << broken.error.toStdString();
    EXPECT_FALSE(broken.output.contains(QLatin1Char('2'))) << "stops at the first error";
}

TEST(PgCluster, RowsOutliveAStopAndTheServerComesBackOnTheSamePort)
{
    // PostgreSQL's immediate shutdown skips the final checkpoint, so the next start must recover
    // from the write-ahead log; a fast one shuts down in order. Each round uses a new cluster.
    for (const auto how : {PgCluster::Shutdown::Fast, PgCluster::Shutdown::Immediate}) {
        SCOPED_TRACE(how == PgCluster::Shutdown::Fast ? "fast stop" : "immediate stop");
        PgCluster cluster;
        ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
        const PasswordFileVariable file(cluster.passwordFile());
        const int port = cluster.port();
        {
            // The scope closes this connection before the stop. Each statement is its own
            // transaction, so the rows are committed by then.
            Connection connection = connect(cluster.address());
            ASSERT_EQ(PQstatus(connection.get()), CONNECTION_OK) << PQerrorMessage(connection.get());
            ASSERT_TRUE(execute(connection.get(), "CREATE TABLE kept (n int)"));
            ASSERT_TRUE(execute(connection.get(), "INSERT INTO kept SELECT generate_series(1, 500)"));
        }
        ASSERT_TRUE(cluster.stop(how)) << cluster.error().toStdString();
        EXPECT_FALSE(cluster.isRunning());
        // PQping needs no valid login, so it tells whether a server answers at all, independent of
        // the password.
        EXPECT_EQ(PQping(cluster.address().toUtf8().constData()), PQPING_NO_RESPONSE);

        ASSERT_TRUE(cluster.startAgain()) << cluster.error().toStdString();
        // Both the address and the password file line contain the port, so a different one would
        // make them useless.
        EXPECT_EQ(cluster.port(), port);
        Connection connection = connect(cluster.address());
        ASSERT_EQ(PQstatus(connection.get()), CONNECTION_OK) << PQerrorMessage(connection.get());
        // The numbers 1 to 500 add up to 500 * 501 / 2 = 125250, so lost, doubled or altered rows
        // would show.
        EXPECT_EQ(queryValue(connection.get(), "SELECT count(*) || ' ' || sum(n) FROM kept"), "500 125250");
    }
}

TEST(PgCluster, NothingIsLeftAfterTheObjectGoes)
{
    // Copied out of the inner scope, because the cluster no longer exists when they are checked.
    QString folder;
    QString address;
    {
        PgCluster cluster;
        ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
        folder = cluster.folder();
        address = cluster.address();
        EXPECT_TRUE(folder.startsWith(QStringLiteral("/tmp/"))) << folder.toStdString();
        EXPECT_TRUE(QFile::exists(cluster.passwordFile()));
        // Shows that the server did answer at this address, which gives the later lack of a
        // response its meaning.
        EXPECT_EQ(PQping(address.toUtf8().constData()), PQPING_OK);
    }
    EXPECT_FALSE(QFile::exists(folder)) << folder.toStdString();
    EXPECT_EQ(PQping(address.toUtf8().constData()), PQPING_NO_RESPONSE);
}

TEST(PgCluster, StartingTwiceOrRestartingARunningServerIsRefused)
{
    PgCluster cluster;
    // The refused calls before the first start must not spoil it, and those after it must leave
    // the server running.
    EXPECT_FALSE(cluster.startAgain()) << "never started";
    EXPECT_FALSE(cluster.stop()) << "not running";
    ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    EXPECT_FALSE(cluster.start());
    EXPECT_FALSE(cluster.startAgain());
    EXPECT_TRUE(cluster.isRunning());
}
