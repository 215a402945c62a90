// Department database addresses taken apart, put together and stripped of
// their password; the passwords kept for this run; and the password file,
// checked also by asking libpq itself which password it would send.
#include "platform/password_file.h"
#include "platform/server_address.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <sys/stat.h>

using namespace wolan;
using namespace wolan::serveraddress;

namespace {

ServerAddress server(const QString& host, int port, const QString& database, const QString& user,
                     QList<std::pair<QString, QString>> parameters = {}, const QString& password = {})
{
    ServerAddress a;
    a.host = host;
    a.port = port;
    a.database = database;
    a.user = user;
    a.password = password;
    a.parameters = std::move(parameters);
    return a;
}

} // namespace

// How gtest shows an address (the password only as present or not).
namespace wolan::serveraddress {
void PrintTo(const ServerAddress& a, std::ostream* out)
{
    *out << a.user.toStdString() << (a.password.isEmpty() ? "" : ":<password>") << " @ " << a.host.toStdString()
         << " : " << a.port << " / " << a.database.toStdString();
    for (const auto& [key, value] : a.parameters)
        *out << " " << key.toStdString() << "=" << value.toStdString();
}
} // namespace wolan::serveraddress

TEST(ServerAddress, TellsAddressesFromFiles)
{
    EXPECT_TRUE(isServerAddress(QStringLiteral("postgresql://u@h/d")));
    EXPECT_TRUE(isServerAddress(QStringLiteral(" Postgres://h")));
    EXPECT_FALSE(isServerAddress(QStringLiteral("/data/postgresql://病人.edb")));
    EXPECT_FALSE(isServerAddress(QStringLiteral("postgresql:/h/d")));
    EXPECT_FALSE(isServerAddress(QStringLiteral("数据库未指定")));
}

TEST(ServerAddress, ParsesAsLibpqReads)
{
    struct Case {
        const char* text;
        std::optional<ServerAddress> expected;
    };
    const Case cases[] = {
        {"postgresql://doc@db.example.org:5433/exams", server("db.example.org", 5433, "exams", "doc")},
        {"  postgres://doc@db/exams  ", server("db", kDefaultPort, "exams", "doc")},
        {"POSTGRESQL://u:p%40ss:w@h/d?sslmode=verify-full&sslrootcert=/etc/ssl/root.crt",
         server("h", kDefaultPort, "d", "u", {{"sslmode", "verify-full"}, {"sslrootcert", "/etc/ssl/root.crt"}},
                "p@ss:w")},
        {"postgresql://%E7%8E%8B@[::1]:6000/%E8%B6%85%E5%A3%B0", server("::1", 6000, "超声", "王")},
        // Parameters naming the parts count as those parts.
        {"postgresql://a@b:1/c?user=x&port=7000&dbname=y&host=k&password=z&connect_timeout=5",
         server("k", 7000, "y", "x", {{"connect_timeout", "5"}}, "z")},
        {"postgresql://h/a/b?", server("h", kDefaultPort, "a/b", "")},
        {"postgresql://", server("", kDefaultPort, "", "")},
        {"postgresql://u@h1:1,h2:2/d", std::nullopt},
        {"postgresql://u@h/d?host=h1,h2", std::nullopt},
        {"postgresql://u@h:0/d", std::nullopt},
        {"postgresql://u@h:70000/d", std::nullopt},
        {"postgresql://u@h:12a/d", std::nullopt},
        {"postgresql://u@h/d?sslmode", std::nullopt},
        {"postgresql://u@h/d?sslmode=a=b", std::nullopt},
        {"postgresql://u@h/d%zz", std::nullopt},
        {"postgresql://u%00@h/d", std::nullopt},
        {"postgresql://u@[::1/d", std::nullopt},
        {"postgresql://u@[::1]x/d", std::nullopt},
        {"/data/病人.edb", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(ServerAddress, ComposesWithEveryUnsafeCharacterEncoded)
{
    struct Case {
        const char* what;
        ServerAddress address;
        const char* expected; // empty: refused
    };
    const Case cases[] = {
        {"plain", server("db.example.org", 5432, "exams", "doc"), "postgresql://doc@db.example.org:5432/exams"},
        {"names outside the safe characters",
         server("h", 6000, "超声 a/b?c#d&e%", "王:x@y/z"),
         "postgresql://%E7%8E%8B%3Ax%40y%2Fz@h:6000/%E8%B6%85%E5%A3%B0%20a%2Fb%3Fc%23d%26e%25"},
        {"IPv6 host", server("::1", 5432, "d", "u"), "postgresql://u@[::1]:5432/d"},
        {"host letter case", server("DB.Example.ORG", 5432, "d", "u"), "postgresql://u@db.example.org:5432/d"},
        {"password left out", server("h", 5432, "d", "u", {}, "secret"), "postgresql://u@h:5432/d"},
        {"parameters kept, overriding and secret ones left out",
         server("h", 5432, "d", "u",
                {{"sslmode", "verify-full"}, {"host", "evil"}, {"hostaddr", "10.0.0.1"}, {"port", "1"},
                 {"dbname", "x"}, {"user", "x"}, {"password", "p"}, {"sslpassword", "p"},
                 {"sslrootcert", "/etc/ssl/根 证书.crt"}}),
         "postgresql://u@h:5432/d?sslmode=verify-full&sslrootcert=/etc/ssl/%E6%A0%B9%20%E8%AF%81%E4%B9%A6.crt"},
        {"host with a slash", server("a/b@c", 5432, "d", "u"), ""},
        {"host with a blank", server("a b", 5432, "d", "u"), ""},
        {"host with a port", server("h:99", 5432, "d", "u"), ""},
        {"several hosts", server("h1,h2", 5432, "d", "u"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(compose(c.address), QString::fromUtf8(c.expected));
    }
}

TEST(ServerAddress, NothingTypedChangesTheAddressStructure)
{
    // Each hostile text as user, database and parameter value must come
    // back as it was, and nowhere else.
    const QStringList hostile{
        QStringLiteral("x@evil:1/other?host=evil"), QStringLiteral("a&host=evil"), QStringLiteral("%41%"),
        QStringLiteral("back\\slash:colon"), QStringLiteral("  blanks  "), QStringLiteral("王医生#frag"),
        QStringLiteral("?sslmode=disable"), QStringLiteral("[::1]"), QStringLiteral("a=b=c"), QStringLiteral("+"),
    };
    for (const QString& text : hostile) {
        SCOPED_TRACE(text.toStdString());
        const ServerAddress typed = server(QStringLiteral("db.example.org"), 5544, text, text,
                                           {{QStringLiteral("application_name"), text}});
        const QString address = compose(typed);
        EXPECT_TRUE(QUrl(address, QUrl::StrictMode).isValid()) << address.toStdString();
        EXPECT_EQ(parse(address), typed) << address.toStdString();
    }
}

TEST(ServerAddress, WithoutPassword)
{
    struct Case {
        const char* address;
        const char* expected;
    };
    const Case cases[] = {
        {"postgresql://u:secret@h:5432/d", "postgresql://u@h:5432/d"},
        {"postgresql://u:se:cr%40et@h/d?sslmode=require&password=secret&sslpassword=secret&application_name=z",
         "postgresql://u@h/d?sslmode=require&application_name=z"},
        {"postgresql://:secret@h/d", "postgresql://@h/d"},
        {"postgresql://u:secret?x@h/d", "postgresql://u@h/d"},
        {"postgresql://h/d?pass%77ord=secret", "postgresql://h/d"},
        {"postgresql://u:secret@h1:1,h2:2/d?password=secret", "postgresql://u@h1:1,h2:2/d"},
        {"postgresql://h:5432/d?sslmode=verify-full", "postgresql://h:5432/d?sslmode=verify-full"},
        {"postgres://u@h/d", "postgres://u@h/d"},
        {"/data/病人.edb", "/data/病人.edb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const QString stripped = withoutPassword(QString::fromUtf8(c.address));
        EXPECT_EQ(stripped, QString::fromUtf8(c.expected));
        EXPECT_FALSE(stripped.contains(QStringLiteral("secret")));
    }
}

TEST(ServerAddress, EntriesAndPort)
{
    struct Case {
        const char* what;
        ServerAddress address;
        EntryProblem expected;
    };
    const Case cases[] = {
        {"complete", server("db", 5432, "d", "u"), EntryProblem::None},
        {"IP address", server("192.168.1.20", 1, "d", "u"), EntryProblem::None},
        {"no host", server(" ", 5432, "d", "u"), EntryProblem::NoHost},
        {"bad host", server("a/b", 5432, "d", "u"), EntryProblem::BadHost},
        {"port 0", server("db", 0, "d", "u"), EntryProblem::BadPort},
        {"port too big", server("db", 65536, "d", "u"), EntryProblem::BadPort},
        {"no database", server("db", 5432, "", "u"), EntryProblem::NoDatabase},
        {"no user", server("db", 5432, "d", ""), EntryProblem::NoUser},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(checkEntries(c.address), c.expected);
    }

    struct PortCase {
        const char* text;
        std::optional<int> expected;
    };
    const PortCase ports[] = {
        {"5432", 5432}, {" 1 ", 1}, {"65535", 65535}, {"0", std::nullopt}, {"65536", std::nullopt},
        {"", std::nullopt}, {"-1", std::nullopt}, {"54a", std::nullopt}, {"０１", std::nullopt},
        {"000001", std::nullopt},
    };
    for (const PortCase& c : ports) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(portFromText(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(ServerAddress, SessionPasswordFoundByAnySpellingOfTheSameLogin)
{
    const QString address = QStringLiteral("postgresql://doc@db.example.org:5432/exams?sslmode=require");
    setSessionPassword(address, QStringLiteral("s3cret"));
    for (const char* same : {"postgresql://doc@db.example.org:5432/exams", "postgres://doc@DB.example.org/exams",
                             "postgresql://doc:typed@db.example.org/exams?connect_timeout=3"}) {
        SCOPED_TRACE(same);
        EXPECT_EQ(sessionPassword(QString::fromUtf8(same)), QStringLiteral("s3cret"));
    }
    for (const char* other : {"postgresql://nurse@db.example.org:5432/exams", "postgresql://doc@db.example.org:5433/exams",
                              "postgresql://doc@db.example.org:5432/exams2", "postgresql://doc@other:5432/exams"}) {
        SCOPED_TRACE(other);
        EXPECT_TRUE(sessionPassword(QString::fromUtf8(other)).isEmpty());
    }
    setSessionPassword(QStringLiteral("postgres://doc@db.example.org/exams"), QString());
    EXPECT_TRUE(sessionPassword(address).isEmpty());
}

// ---- the password file ----

namespace {

class PasswordFileTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("pgpass")); }

    void put(const QByteArray& bytes, mode_t mode = 0644) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), mode), 0);
    }
    QByteArray content() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    mode_t mode() const
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path()).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    // The password libpq would send for the address, reading the file
    // itself (no server is reached: nothing listens on port 1 of the
    // loopback address, and the file is read before connecting).
    QString libpqPassword(ServerAddress address) const
    {
        const QByteArray uri = compose(address).toUtf8();
        const QByteArray file = QFile::encodeName(path());
        const char* keys[] = {"dbname", "passfile", "hostaddr", "connect_timeout", nullptr};
        const char* values[] = {uri.constData(), file.constData(), "127.0.0.1", "1", nullptr};
        PGconn* conn = PQconnectStartParams(keys, values, 1);
        const QString password = conn ? QString::fromUtf8(PQpass(conn)) : QString();
        PQfinish(conn);
        return password;
    }

    QTemporaryDir dir;
    const ServerAddress login = server(QStringLiteral("db.example.org"), 5432, QStringLiteral("exams"),
                                       QStringLiteral("doc"));
};

} // namespace

TEST_F(PasswordFileTest, FieldsAreEscapedAsLibpqReadsThem)
{
    EXPECT_EQ(passwordfile::escaped(QStringLiteral("a:b\\c*")), QStringLiteral("a\\:b\\\\c*"));
    const ServerAddress odd = server(QStringLiteral("::1"), 6000, QStringLiteral("库:1"), QStringLiteral("w\\x"));
    EXPECT_EQ(passwordfile::line(odd, QStringLiteral("p:w\\d")),
              QStringLiteral("\\:\\:1:6000:库\\:1:w\\\\x:p\\:w\\\\d"));

    ASSERT_TRUE(passwordfile::store(path(), odd, QStringLiteral("p:w\\d")));
    EXPECT_EQ(libpqPassword(odd), QStringLiteral("p:w\\d"));
}

TEST_F(PasswordFileTest, NewFileIsTheOwnersAlone)
{
    QString error;
    ASSERT_TRUE(passwordfile::store(path(), login, QStringLiteral("s3cret"), &error)) << error.toStdString();
    EXPECT_EQ(mode(), 0600u);
    EXPECT_EQ(content(), QByteArray("db.example.org:5432:exams:doc:s3cret\n"));
    EXPECT_EQ(libpqPassword(login), QStringLiteral("s3cret"));
    // Only the file itself: no temporary file left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pgpass")});
}

TEST_F(PasswordFileTest, ReplacesTheLoginsLineAndKeepsTheOthers)
{
    struct Case {
        const char* what;
        QByteArray before;
        QByteArray after;
    };
    const Case cases[] = {
        {"the same login replaced in place, comments and other lines kept",
         "# hospital servers\n"
         "other:5432:exams:doc:first\n"
         "db.example.org:5432:exams:doc:old\n"
         "db.example.org:5432:exams:nurse:hers\n",
         "# hospital servers\n"
         "other:5432:exams:doc:first\n"
         "db.example.org:5432:exams:doc:new\n"
         "db.example.org:5432:exams:nurse:hers\n"},
        {"a second line for the login dropped, no final line break kept",
         "db.example.org:5432:exams:doc:old\n"
         "x:1:y:z:w\n"
         "db.example.org:5432:exams:doc:older",
         "db.example.org:5432:exams:doc:new\n"
         "x:1:y:z:w\n"},
        {"put before a wildcard line that would win",
         "other:5432:*:*:first\n"
         "*:*:*:doc:wild\n"
         "db.example.org:5432:exams:doc:old\n",
         "other:5432:*:*:first\n"
         "db.example.org:5432:exams:doc:new\n"
         "*:*:*:doc:wild\n"},
        {"an escaped star is no wildcard",
         "db.example.org:5432:\\*:doc:star\n",
         "db.example.org:5432:\\*:doc:star\n"
         "db.example.org:5432:exams:doc:new\n"},
        {"a login first seen appended",
         "other:5432:exams:doc:first\r\n",
         "other:5432:exams:doc:first\r\n"
         "db.example.org:5432:exams:doc:new\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.before);
        QString error;
        ASSERT_TRUE(passwordfile::store(path(), login, QStringLiteral("new"), &error)) << error.toStdString();
        EXPECT_EQ(content(), c.after);
        EXPECT_EQ(mode(), 0600u);
        EXPECT_EQ(libpqPassword(login), QStringLiteral("new"));
    }
}

TEST_F(PasswordFileTest, RefusesWhatItCannotWrite)
{
    QString error;
    const QString missing = dir.filePath(QStringLiteral("no such folder/pgpass"));
    EXPECT_FALSE(passwordfile::store(missing, login, QStringLiteral("s3cret"), &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(missing))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(QFile::exists(missing));

    error.clear();
    EXPECT_FALSE(passwordfile::store(QString(), login, QStringLiteral("s3cret"), &error));
    EXPECT_FALSE(error.isEmpty());

    // A line break would end the line early: the file stays as it was.
    put("x:1:y:z:w\n", 0600);
    for (const QString& password : {QStringLiteral("s3\ncret"), QStringLiteral("s3\rcret")}) {
        error.clear();
        EXPECT_FALSE(passwordfile::store(path(), login, password, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains(password));
        EXPECT_EQ(content(), QByteArray("x:1:y:z:w\n"));
    }
    ServerAddress broken = login;
    broken.user = QStringLiteral("doc\nx");
    EXPECT_FALSE(passwordfile::store(path(), broken, QStringLiteral("s3cret")));
    EXPECT_EQ(content(), QByteArray("x:1:y:z:w\n"));
}

TEST(PasswordFile, DefaultPathIsTheOneLibpqReads)
{
    const QByteArray savedFile = qgetenv("PGPASSFILE");
    const QByteArray savedHome = qgetenv("HOME");
    const bool hadFile = qEnvironmentVariableIsSet("PGPASSFILE");

    qputenv("HOME", "/home/门诊");
    qunsetenv("PGPASSFILE");
    EXPECT_EQ(passwordfile::defaultPath(), QStringLiteral("/home/门诊/.pgpass"));
    qputenv("PGPASSFILE", "");
    EXPECT_EQ(passwordfile::defaultPath(), QStringLiteral("/home/门诊/.pgpass"));
    qputenv("PGPASSFILE", "/srv/科室/pgpass");
    EXPECT_EQ(passwordfile::defaultPath(), QStringLiteral("/srv/科室/pgpass"));

    qputenv("HOME", savedHome);
    if (hadFile)
        qputenv("PGPASSFILE", savedFile);
    else
        qunsetenv("PGPASSFILE");
}
