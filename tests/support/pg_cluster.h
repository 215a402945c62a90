#pragma once
// A private PostgreSQL 15 server for tests and benchmarks that need a real
// department database: its own data folder under /tmp, a free port on
// 127.0.0.1, a login role without superuser rights that owns its
// databases (the owner role an administrator sets up with), a room's login
// role that is a member of each database's group of the rooms (given
// CONNECT, and by the schema's creation what a workstation does), and a
// password file for both so that clients connect with an address that
// holds no password. The server is stopped and its folder removed
// when the object goes; a kept server (startKept, for a benchmark's large
// database made once) is stopped and its folder kept.
//
// PostgreSQL refuses to run as root, so when the tests run as root the
// server programs run as the `postgres` system user (switched to in the
// child process, never through a shell). The superuser reaches the server
// only through the socket in the private folder; over TCP every role needs
// its password.
#include "loopback_port.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include <arpa/inet.h>
#include <csignal>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wolan::test {

class PgCluster {
public:
    enum class Shutdown {
        Fast,      // sessions are ended, everything is written out
        Immediate, // as if the server crashed: recovery at the next start
    };

    struct SqlResult {
        bool ok = false;
        QString output; // unaligned rows, fields separated by '|'
        QString error;
        explicit operator bool() const { return ok; }
    };

    PgCluster() = default;
    ~PgCluster()
    {
        if (!m_kept.isEmpty()) {
            if (m_running && !stopServer(Shutdown::Fast))
                killLeftOverServer();
            return;
        }
        if (m_running && !stopServer(Shutdown::Immediate))
            killLeftOverServer();
    }
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    static QString binDir() { return QStringLiteral("/usr/lib/postgresql/15/bin"); }
    static QString superuser() { return QStringLiteral("postgres"); }
    // The owner of the databases and their tables.
    static QString role() { return QStringLiteral("workstation"); }
    // A room's login: only what the rooms' group is given.
    static QString roomRole() { return QStringLiteral("room"); }
    // The group role of the rooms of a database, named as the schema's
    // creation expects it.
    static QString roomGroup(const QString& database = defaultDatabase())
    {
        return database + QStringLiteral("_rooms");
    }
    static QString defaultDatabase() { return QStringLiteral("department"); }

    // Makes the folder, the server, the role and the default database.
    // False when anything failed; error() says why.
    bool start()
    {
        if (!folder().isEmpty()) {
            m_error = QStringLiteral("the cluster was started before");
            return false;
        }
        if (!findServerUser() || !makeFolder() || !initialise() || !startOnFreePort() || !createRoleAndDatabase()
            || !writePasswordFile())
            return false;
        m_error.clear(); // a port that was taken on the way is no error
        return true;
    }

    // The server kept in `path` (under /tmp, its socket path short) from
    // one run to the next: started again on a free port when the folder
    // holds one, else made there as start() makes it. Its roles' passwords
    // are kept beside it, readable by this user only.
    bool startKept(const QString& path)
    {
        if (!folder().isEmpty()) {
            m_error = QStringLiteral("the cluster was started before");
            return false;
        }
        m_kept = path;
        if (!findServerUser())
            return false;
        // A server of an earlier run that was not stopped goes first, so
        // that neither the start below nor the folder's removal meets it.
        if (QFile::exists(dataDir() + QStringLiteral("/postmaster.pid")))
            stopServer(Shutdown::Immediate);
        QFile roles(rolesFile());
        if (QFile::exists(dataDir() + QStringLiteral("/PG_VERSION")) && roles.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromUtf8(roles.readAll()).split(QLatin1Char('\n'));
            roles.close();
            if (lines.size() >= 2 && !lines[0].isEmpty() && !lines[1].isEmpty()) {
                m_password = lines[0];
                m_roomPassword = lines[1];
                QFile::remove(passwordFile());
                if (startOnFreePort() && writePasswordFile()) {
                    m_error.clear();
                    return true;
                }
                if (m_running)
                    stopServer(Shutdown::Immediate);
            }
        }
        // None there, or one that does not start: made anew.
        QDir(path).removeRecursively();
        if (!QDir().mkpath(socketDir()) || !handToServerUser(folder()) || !handToServerUser(socketDir()))
            return fail(QStringLiteral("cannot make ") + socketDir());
        if (!initialise() || !startOnFreePort() || !createRoleAndDatabase() || !writePasswordFile())
            return false;
        if (!roles.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || roles.write((m_password + QLatin1Char('\n') + m_roomPassword + QLatin1Char('\n')).toUtf8()) <= 0)
            return fail(QStringLiteral("cannot write ") + rolesFile());
        m_error.clear();
        return true;
    }

    // Stops the server and keeps its data for startAgain().
    bool stop(Shutdown how = Shutdown::Fast)
    {
        if (!m_running) {
            m_error = QStringLiteral("the server is not running");
            return false;
        }
        return stopServer(how);
    }

    // Starts the stopped server again on the same port with the same data.
    bool startAgain()
    {
        if (folder().isEmpty() || m_running) {
            m_error = QStringLiteral("the server was never started or is running");
            return false;
        }
        return startServer();
    }

    bool isRunning() const { return m_running; }
    const QString& error() const { return m_error; }
    QString folder() const { return m_dir ? m_dir->path() : m_kept; }
    int port() const { return m_port; }

    // The address a workstation types in: no password in it.
    QString address(const QString& database = defaultDatabase()) const
    {
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(role(), QString::number(m_port), database);
    }

    // The address a room types in.
    QString roomAddress(const QString& database = defaultDatabase()) const
    {
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(roomRole(), QString::number(m_port), database);
    }

    // The password of the room's role, for tests that type it in.
    const QString& roomPassword() const { return m_roomPassword; }

    QString passwordFile() const { return folder() + QStringLiteral("/pgpass"); }

    // Points libpq in this process at the password file; the password
    // variable, which would come first, is taken away.
    void usePasswordFileInThisProcess() const
    {
        qunsetenv("PGPASSWORD");
        qputenv("PGPASSFILE", QFile::encodeName(passwordFile()));
    }

    // `env` for a child process (the tool) that connects to this server.
    QProcessEnvironment environment(QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const
    {
        env.remove(QStringLiteral("PGPASSWORD"));
        env.insert(QStringLiteral("PGPASSFILE"), passwordFile());
        return env;
    }

    // One line of a libpq password file; ':' and '\' escaped as libpq reads them.
    static QByteArray passwordFileLine(int port, const QString& role, const QString& password)
    {
        auto escaped = [](QString text) {
            return text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char(':'), QStringLiteral("\\:"));
        };
        return QStringLiteral("127.0.0.1:%1:*:%2:%3\n").arg(QString::number(port), escaped(role), escaped(password)).toUtf8();
    }

    // A further empty database owned by the role, with the group of its
    // rooms (made when missing), the room's role a member of it.
    bool createDatabase(const QString& name)
    {
        if (!checkName(name) || !checkName(roomGroup(name)))
            return false;
        const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
        const QString group = QLatin1Char('"') + roomGroup(name) + QLatin1Char('"');
        return superuserSqlOrError(QStringLiteral("CREATE DATABASE %1 OWNER %2 ENCODING 'UTF8' TEMPLATE template0 "
                                                  "LOCALE 'C.UTF-8';\n"
                                                  "REVOKE ALL ON DATABASE %1 FROM PUBLIC;\n"
                                                  "SELECT 'CREATE ROLE %3 NOLOGIN' WHERE NOT EXISTS "
                                                  "(SELECT FROM pg_roles WHERE rolname = '%4') \\gexec\n"
                                                  "GRANT CONNECT ON DATABASE %1 TO %3;\n"
                                                  "GRANT %3 TO %5;\n")
                                       .arg(quoted, role(), group, roomGroup(name), roomRole()));
    }

    // The group roles of a database's doctors and reviewers, as the
    // set-up script names them.
    static QString doctorGroup(const QString& database) { return database + QStringLiteral("_doctors"); }
    static QString reviewerGroup(const QString& database) { return database + QStringLiteral("_reviewers"); }

    // A doctor's own login on `database` (whose tables exist): a role with a
    // password of its own in the doctors' group (a member of the rooms'),
    // and in the reviewers' group too when `reviewer`; the groups are made
    // when missing, the display name kept in the doctors' table, and the
    // password added to the password file.
    bool addDoctor(const QString& database, const QString& name, const QString& display, bool reviewer)
    {
        if (!checkName(name) || !checkName(doctorGroup(database)) || !checkName(reviewerGroup(database)))
            return false;
        QString password;
        for (int i = 0; i < 20; ++i)
            password += QChar(u'a' + QRandomGenerator::system()->bounded(26));
        const QByteArray groups = QStringLiteral(
            "SELECT 'CREATE ROLE %1 NOLOGIN' WHERE NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') \\gexec\n"
            "SELECT 'CREATE ROLE %2 NOLOGIN' WHERE NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%2') \\gexec\n"
            "GRANT %3 TO %1;\nGRANT %1 TO %2;\n"
            "CREATE ROLE %4 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD :'pw';\nGRANT %1 TO %4;\n")
                                      .arg(doctorGroup(database), reviewerGroup(database), roomGroup(database), name)
                                      .toUtf8()
            + (reviewer ? QStringLiteral("GRANT %1 TO %2;\n").arg(reviewerGroup(database), name).toUtf8() : QByteArray());
        const SqlResult made = runPsql("\\getenv pw WOLAN_TEST_DOCTOR_PASSWORD\n" + groups, QStringLiteral("postgres"),
                                       {{QStringLiteral("WOLAN_TEST_DOCTOR_PASSWORD"), password}});
        if (!made)
            return fail(QStringLiteral("cannot add the doctor: ") + made.error);
        const SqlResult named = runPsql("\\getenv display WOLAN_TEST_DOCTOR_DISPLAY\n"
                                        "INSERT INTO doctors(role, display) VALUES ('" + name.toUtf8()
                                            + "', :'display') ON CONFLICT (role) DO UPDATE SET display = EXCLUDED.display;\n",
                                        database, {{QStringLiteral("WOLAN_TEST_DOCTOR_DISPLAY"), display}});
        if (!named)
            return fail(QStringLiteral("cannot name the doctor: ") + named.error);
        // For any port of the loopback address, so that a test's proxy in
        // front of the server lets the doctor in too.
        QFile file(passwordFile());
        const QByteArray line = "127.0.0.1:*:*:" + name.toUtf8() + ':' + password.toUtf8() + '\n';
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size())
            return fail(QStringLiteral("cannot write the password file ") + passwordFile());
        return true;
    }

    // The address a doctor types in.
    QString doctorAddress(const QString& database, const QString& name) const
    {
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(name, QString::number(m_port), database);
    }

    // Drops a database, ending the sessions still connected to it.
    bool dropDatabase(const QString& name)
    {
        if (!checkName(name))
            return false;
        return superuserSqlOrError(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE);\n").arg(name));
    }

    // Runs SQL text as the superuser through psql over the private socket,
    // statement by statement, stopping at the first error.
    SqlResult superuserSql(const QString& sql, const QString& database = QStringLiteral("postgres")) const
    {
        return runPsql(sql.toUtf8(), database, {});
    }

    // The end of the server's log, for failure messages.
    QString logTail(int lines = 30) const
    {
        QFile file(logFile());
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("(no server log)");
        const QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        return all.mid(qMax(0, int(all.size()) - lines)).join(QLatin1Char('\n'));
    }

private:
    struct Run {
        bool ok = false; // ended by itself with exit code 0
        QString out;
        QString err;
    };

    static constexpr int kStartWaitSeconds = 30;
    static constexpr int kStopWaitSeconds = 20;
    static constexpr int kPortAttempts = 5;

    QString dataDir() const { return folder() + QStringLiteral("/data"); }
    QString socketDir() const { return folder() + QStringLiteral("/socket"); }
    QString logFile() const { return folder() + QStringLiteral("/server.log"); }
    QString settingsFile() const { return dataDir() + QStringLiteral("/test_cluster.conf"); }
    QString rolesFile() const { return folder() + QStringLiteral("/roles"); }

    bool fail(const QString& message)
    {
        m_error = message;
        return false;
    }

    bool findServerUser()
    {
        if (!QFileInfo::exists(binDir() + QStringLiteral("/initdb")))
            return fail(QStringLiteral("%1/initdb is missing: install the package postgresql-15").arg(binDir()));
        if (geteuid() != 0)
            return true; // the programs run as this user
        const passwd* user = getpwnam("postgres");
        if (!user)
            return fail(QStringLiteral("running as root needs the system user 'postgres', which the package "
                                       "postgresql-common creates"));
        m_serverUser = {user->pw_uid, user->pw_gid};
        return true;
    }

    // Under /tmp whatever TMPDIR says: the socket's path must stay short.
    bool makeFolder()
    {
        m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/wolan-pg-XXXXXX"));
        if (!m_dir->isValid())
            return fail(QStringLiteral("no temporary folder: ") + m_dir->errorString());
        if (!QDir().mkpath(socketDir()))
            return fail(QStringLiteral("cannot make ") + socketDir());
        return handToServerUser(folder()) && handToServerUser(socketDir());
    }

    bool handToServerUser(const QString& path)
    {
        if (m_serverUser && chown(QFile::encodeName(path).constData(), m_serverUser->uid, m_serverUser->gid) != 0)
            return fail(QStringLiteral("cannot hand %1 to the postgres user").arg(path));
        return true;
    }

    bool initialise()
    {
        const Run run = runServerProgram(QStringLiteral("initdb"),
                                         {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), superuser(),
                                          QStringLiteral("-E"), QStringLiteral("UTF8"),
                                          QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--auth-local=trust"),
                                          QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("--no-sync"),
                                          QStringLiteral("--no-instructions")},
                                         60);
        if (!run.ok)
            return fail(QStringLiteral("initdb failed: ") + run.err + run.out);
        // Only the superuser on the private socket goes without a password;
        // IPv6 and replication lines are left out.
        const QByteArray access = "local all " + superuser().toUtf8() + " trust\n"
                                  "host all all 127.0.0.1/32 scram-sha-256\n";
        if (!writeServerFile(dataDir() + QStringLiteral("/pg_hba.conf"), access))
            return false;
        // The port and paths go in a file of their own, rewritten for each
        // port tried.
        QFile settings(dataDir() + QStringLiteral("/postgresql.conf"));
        if (!settings.open(QIODevice::Append) || settings.write("\ninclude 'test_cluster.conf'\n") <= 0)
            return fail(QStringLiteral("cannot extend postgresql.conf"));
        return true;
    }

    bool writeServerFile(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            return fail(QStringLiteral("cannot write ") + path);
        file.close();
        return handToServerUser(path);
    }

    // Without fsync a commit still reaches the kernel before it returns, so
    // it survives the server being killed (not the machine losing power).
    // Asynchronous commit would not: an immediate stop loses the last
    // commits.
    bool writeSettings()
    {
        QString socket = socketDir();
        socket.replace(QLatin1Char('\''), QStringLiteral("''"));
        const QString settings = QStringLiteral("listen_addresses = '127.0.0.1'\n"
                                                "port = %1\n"
                                                "unix_socket_directories = '%2'\n"
                                                "max_connections = 60\n"
                                                "shared_buffers = 32MB\n"
                                                "fsync = off\n"
                                                "full_page_writes = off\n"
                                                "password_encryption = 'scram-sha-256'\n")
                                     .arg(m_port)
                                     .arg(socket);
        return writeServerFile(settingsFile(), settings.toUtf8());
    }

    bool startOnFreePort()
    {
        for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
            m_port = freeLoopbackPort();
            if (m_port == 0)
                return fail(QStringLiteral("no free port on 127.0.0.1"));
            if (!writeSettings())
                return false;
            const qint64 logSize = QFileInfo(logFile()).size();
            if (startServer())
                return true;
            QFile log(logFile());
            const bool portTaken = log.open(QIODevice::ReadOnly) && log.seek(logSize)
                                   && log.readAll().contains("could not bind");
            if (!portTaken)
                return false;
        }
        return fail(QStringLiteral("every free port was taken before the server could bind it\n") + logTail());
    }

    bool startServer()
    {
        const Run run = runServerProgram(QStringLiteral("pg_ctl"),
                                         {QStringLiteral("start"), QStringLiteral("-D"), dataDir(), QStringLiteral("-l"),
                                          logFile(), QStringLiteral("-w"), QStringLiteral("-t"),
                                          QString::number(kStartWaitSeconds), QStringLiteral("-s")},
                                         kStartWaitSeconds + 10);
        if (run.ok) {
            m_running = true;
            return true;
        }
        // A start that did not finish in time may still go on.
        stopServer(Shutdown::Immediate);
        return fail(QStringLiteral("the server did not start on port %1: %2\n--- server log ---\n%3")
                        .arg(m_port)
                        .arg(run.err.trimmed(), logTail()));
    }

    bool stopServer(Shutdown how)
    {
        const QString mode = how == Shutdown::Fast ? QStringLiteral("fast") : QStringLiteral("immediate");
        const Run run = runServerProgram(QStringLiteral("pg_ctl"),
                                         {QStringLiteral("stop"), QStringLiteral("-D"), dataDir(), QStringLiteral("-m"),
                                          mode, QStringLiteral("-w"), QStringLiteral("-t"),
                                          QString::number(kStopWaitSeconds), QStringLiteral("-s")},
                                         kStopWaitSeconds + 10);
        if (run.ok) {
            m_running = false;
            return true;
        }
        const QString why = QStringLiteral("the server did not stop (%1): %2").arg(mode, run.err.trimmed());
        if (how == Shutdown::Fast)
            stopServer(Shutdown::Immediate);
        else
            m_running = QFile::exists(dataDir() + QStringLiteral("/postmaster.pid"));
        return fail(why);
    }

    // Last resort before the folder goes, when pg_ctl could not stop the
    // server: the process its lock file names, if that is a postgres.
    void killLeftOverServer() const
    {
        QFile lock(dataDir() + QStringLiteral("/postmaster.pid"));
        if (!lock.open(QIODevice::ReadOnly))
            return;
        bool ok = false;
        const pid_t pid = lock.readLine().trimmed().toInt(&ok);
        QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
        if (ok && pid > 1 && name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "postgres")
            kill(pid, SIGKILL);
    }

    bool createRoleAndDatabase()
    {
        // A printable password with ':' and '\' in it, so that the password
        // file's escaping is used every time.
        static const QString alphabet =
            QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:\\'\"@/%#");
        const auto makePassword = [] {
            QString password;
            for (int i = 0; i < 24; ++i)
                password += alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size())));
            return password + QStringLiteral(":\\");
        };
        m_password = makePassword();
        m_roomPassword = makePassword();
        // psql quotes the passwords itself (:'pw'); they travel in psql's
        // environment, never on a command line.
        const QByteArray script = "\\getenv pw WOLAN_TEST_ROLE_PASSWORD\n"
                                  "\\getenv roompw WOLAN_TEST_ROOM_PASSWORD\n"
                                  "CREATE ROLE " + role().toUtf8()
                                  + " LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD :'pw';\n"
                                    "CREATE ROLE " + roomRole().toUtf8()
                                  + " LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD :'roompw';\n";
        const SqlResult made = runPsql(script, QStringLiteral("postgres"),
                                       {{QStringLiteral("WOLAN_TEST_ROLE_PASSWORD"), m_password},
                                        {QStringLiteral("WOLAN_TEST_ROOM_PASSWORD"), m_roomPassword}});
        if (!made)
            return fail(QStringLiteral("cannot create the roles: ") + made.error);
        return createDatabase(defaultDatabase());
    }

    bool writePasswordFile()
    {
        QFile file(passwordFile());
        const QByteArray line =
            passwordFileLine(m_port, role(), m_password) + passwordFileLine(m_port, roomRole(), m_roomPassword);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || file.write(line) != line.size())
            return fail(QStringLiteral("cannot write the password file ") + passwordFile());
        return true;
    }

    bool checkName(const QString& name)
    {
        static const QRegularExpression valid(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
        return valid.match(name).hasMatch() ? true : fail(QStringLiteral("not a database name: ") + name);
    }

    bool superuserSqlOrError(const QString& sql)
    {
        const SqlResult result = superuserSql(sql);
        return result ? true : fail(result.error);
    }

    SqlResult runPsql(const QByteArray& script, const QString& database,
                      const QList<QPair<QString, QString>>& extraEnvironment) const
    {
        SqlResult result;
        if (!m_running) {
            result.error = QStringLiteral("the server is not running");
            return result;
        }
        QProcessEnvironment env = cleanEnvironment();
        env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
        for (const auto& [name, value] : extraEnvironment)
            env.insert(name, value);
        const Run run = runProgram(binDir() + QStringLiteral("/psql"),
                                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                                    QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                                    socketDir(), QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-U"),
                                    superuser(), QStringLiteral("-d"), database, QStringLiteral("-f"), QStringLiteral("-")},
                                   env, script, 30, false);
        result.ok = run.ok;
        result.output = run.out.trimmed();
        result.error = run.err.trimmed();
        return result;
    }

    // The caller's PG… variables (a host, a service, a password) would send
    // the server programs and psql elsewhere.
    static QProcessEnvironment cleanEnvironment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : env.keys())
            if (name.startsWith(QLatin1String("PG")))
                env.remove(name);
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return env;
    }

    Run runServerProgram(const QString& name, const QStringList& arguments, int timeoutSeconds) const
    {
        return runProgram(binDir() + QLatin1Char('/') + name, arguments, cleanEnvironment(), {}, timeoutSeconds, true);
    }

    Run runProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                   const QByteArray& input, int timeoutSeconds, bool asServerUser) const
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder());
        if (asServerUser && m_serverUser) {
            const uid_t uid = m_serverUser->uid;
            const gid_t gid = m_serverUser->gid;
            process.setChildProcessModifier([uid, gid] {
                if (setgroups(1, &gid) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
                    static const char message[] = "cannot switch to the postgres user\n";
                    [[maybe_unused]] const auto written = write(STDERR_FILENO, message, sizeof message - 1);
                    _exit(126);
                }
            });
        }
        process.start(program, arguments);
        Run run;
        if (!process.waitForStarted(10000)) {
            run.err = program + QStringLiteral(" did not start: ") + process.errorString();
            return run;
        }
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(timeoutSeconds * 1000)) {
            process.kill();
            process.waitForFinished(5000);
            run.err = program + QStringLiteral(" did not end within %1 s\n").arg(timeoutSeconds);
        } else {
            run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        }
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err += QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    struct Account {
        uid_t uid;
        gid_t gid;
    };

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_kept; // the folder of a kept server, else empty
    std::optional<Account> m_serverUser; // empty: the programs run as this process's user
    int m_port = 0;
    bool m_running = false;
    QString m_password;
    QString m_roomPassword;
    QString m_error;
};

} // namespace wolan::test
