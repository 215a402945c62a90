// The login page's "服务器" dialog in the real window: the address it puts
// into the database box and `sjkdz`, where the password goes (this run
// only, or the password file libpq reads, owner-only), the entries it
// refuses, what the page says when a department database cannot be
// reached or is not a workstation's (one line in Chinese, the password
// never in it), and the first-use hint hidden once an address is in the box.
#include "gui/record_fixtures.h"
#include "gui/window_fixture.h"
#include "platform/server_address.h"
#include "preferences/workstation_settings.h"
#include "support/files.h"
#include "support/pg_cluster.h"

#include <QUrl>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>

#include <sys/stat.h>

using namespace wolan;
using namespace wolan::test;
using Icon = UserDialogs::Icon;

namespace {

const QString kPrompt = QStringLiteral("提示");

struct LayoutCase {
    const char* name;
    int screenHeight;
};
const LayoutCase kLayouts[] = {{"small", kSmallScreen}, {"large", kLargeScreen}};

// The dialog's controls by their names.
struct ServerDialogControls {
    QDialog* dialog;
    QLineEdit* host;
    QLineEdit* port;
    QLineEdit* database;
    QLineEdit* user;
    QLineEdit* password;
    QCheckBox* remember;
    QPushButton* ok;
    QPushButton* cancel;

    explicit ServerDialogControls(QDialog* d)
        : dialog(d), host(box(d, "主机编辑框")), port(box(d, "端口编辑框")), database(box(d, "数据库名编辑框")),
          user(box(d, "用户编辑框")), password(box(d, "密码编辑框")),
          remember(d->findChild<QCheckBox*>(QStringLiteral("记住密码"))),
          ok(d->findChild<QPushButton*>(QStringLiteral("确定"))),
          cancel(d->findChild<QPushButton*>(QStringLiteral("取消")))
    {
    }
    bool complete() const { return host && port && database && user && password && remember && ok && cancel; }

    static QLineEdit* box(QDialog* d, const char* name) { return d->findChild<QLineEdit*>(QString::fromUtf8(name)); }
};

// The box emptied by keys, then the text typed.
void retype(QLineEdit* box, const QString& text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    typeText(box, text);
}

// An environment variable set for one test and put back after it.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const QByteArray& value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentValue()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// A window whose password file lies in the test's own folder.
struct ServerWindow : WindowFixture {
    QString passwordFile = dir.root() + QStringLiteral("/pgpass");
    EnvironmentValue passFileVariable{"PGPASSFILE", QFile::encodeName(passwordFile)};

    explicit ServerWindow(int screenHeight = kLargeScreen) : WindowFixture(screenHeight) {}

    QLineEdit* databaseBox() { return find<QLineEdit>(QStringLiteral("数据库编辑框")); }

    // Clicks "服务器" and lets `act` work the dialog; false when no dialog came.
    bool useServerDialog(const std::function<void(ServerDialogControls&)>& act)
    {
        auto script = onNextModal([&](QDialog* dialog) {
            ServerDialogControls controls(dialog);
            EXPECT_TRUE(controls.complete());
            if (controls.complete())
                act(controls);
            if (dialog->isVisible()) // a failed expectation above must not leave it open
                dialog->reject();
        });
        click(QStringLiteral("服务器"));
        return script->ran();
    }

    QByteArray settingsFile() const { return readFile(dir.inAttached(QStringLiteral("set.dll"))); }
};

mode_t fileMode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST(LoginServer, DialogPutsTheAddressIntoTheBoxAndKeepsThePasswordForThisRun)
{
    for (const LayoutCase& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        ServerWindow f(layout.screenHeight);
        f.start();
        auto* button = f.find<QPushButton>(QStringLiteral("服务器"));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), QStringLiteral("服务器"));
        EXPECT_EQ(f.databaseBox()->text(), QStringLiteral("数据库未指定"));

        ASSERT_TRUE(f.useServerDialog([&](ServerDialogControls& d) {
            EXPECT_EQ(d.dialog->windowTitle(), QStringLiteral("服务器"));
            // Nothing to fill in from "数据库未指定": the default port only.
            EXPECT_TRUE(d.host->text().isEmpty());
            EXPECT_EQ(d.port->text(), QStringLiteral("5432"));
            EXPECT_TRUE(d.database->text().isEmpty());
            EXPECT_TRUE(d.user->text().isEmpty());
            EXPECT_EQ(d.password->echoMode(), QLineEdit::Password);
            EXPECT_FALSE(d.remember->isChecked());
            EXPECT_EQ(d.dialog->focusWidget(), d.host);

            typeText(d.host, QStringLiteral(" DB.example.org "));
            retype(d.port, QStringLiteral("6000"));
            retype(d.database, QStringLiteral("超声 库"));
            retype(d.user, QStringLiteral("王:医生@科室"));
            retype(d.password, QStringLiteral("s3cret"));
            QTest::mouseClick(d.ok, Qt::LeftButton);
        }));
        EXPECT_TRUE(f.dialogs.take().isEmpty());
        EXPECT_FALSE(QApplication::activeModalWidget());

        const QString address = QStringLiteral("postgresql://%E7%8E%8B%3A%E5%8C%BB%E7%94%9F%40%E7%A7%91%E5%AE%A4"
                                               "@db.example.org:6000/%E8%B6%85%E5%A3%B0%20%E5%BA%93");
        EXPECT_EQ(f.databaseBox()->text(), address);
        EXPECT_EQ(f.setting(settings::kDatabase, settings::kDatabasePath), address);
        EXPECT_FALSE(f.settingsFile().contains("s3cret"));
        EXPECT_FALSE(f.window->windowTitle().contains(QStringLiteral("s3cret")));
        EXPECT_EQ(serveraddress::sessionPassword(address), QStringLiteral("s3cret"));
        EXPECT_FALSE(QFile::exists(f.passwordFile));

        // Opened again, the dialog shows the address's parts and holds the
        // password given (masked); emptied, the password is forgotten.
        ASSERT_TRUE(f.useServerDialog([&](ServerDialogControls& d) {
            EXPECT_EQ(d.host->text(), QStringLiteral("db.example.org"));
            EXPECT_EQ(d.port->text(), QStringLiteral("6000"));
            EXPECT_EQ(d.database->text(), QStringLiteral("超声 库"));
            EXPECT_EQ(d.user->text(), QStringLiteral("王:医生@科室"));
            EXPECT_EQ(d.password->text(), QStringLiteral("s3cret"));
            EXPECT_EQ(d.dialog->focusWidget(), d.password);
            retype(d.password, QString());
            QTest::keyClick(d.password, Qt::Key_Return);
        }));
        EXPECT_TRUE(f.dialogs.take().isEmpty());
        EXPECT_EQ(f.databaseBox()->text(), address);
        EXPECT_TRUE(serveraddress::sessionPassword(address).isEmpty());

        // The next start shows the address as it was stored, no ".edb" added.
        f.restart();
        EXPECT_EQ(f.databaseBox()->text(), address);
        EXPECT_FALSE(f.find(QStringLiteral("首次使用提示标签"))->isVisible());
    }
}

TEST(LoginServer, RememberedPasswordGoesIntoTheOwnersPasswordFileOnly)
{
    ServerWindow f;
    writeFile(f.passwordFile, "# 科室\nother:5432:exams:doc:theirs\ndb.example.org:6000:exams:doc:old\n");
    f.start();
    const QString before =
        QStringLiteral("postgresql://doc:typed@db.example.org:6000/exams?sslmode=verify-full&sslrootcert=/etc/ssl/root.crt");
    f.replaceText(QStringLiteral("数据库编辑框"), before);

    ASSERT_TRUE(f.useServerDialog([&](ServerDialogControls& d) {
        EXPECT_EQ(d.host->text(), QStringLiteral("db.example.org"));
        EXPECT_EQ(d.port->text(), QStringLiteral("6000"));
        EXPECT_EQ(d.database->text(), QStringLiteral("exams"));
        EXPECT_EQ(d.user->text(), QStringLiteral("doc"));
        EXPECT_EQ(d.password->text(), QStringLiteral("typed"));
        retype(d.password, QStringLiteral("p:w\\d"));
        QTest::mouseClick(d.remember, Qt::LeftButton);
        EXPECT_TRUE(d.remember->isChecked());
        QTest::mouseClick(d.ok, Qt::LeftButton);
    }));
    EXPECT_TRUE(f.dialogs.take().isEmpty());

    // The parameters stay, the password does not.
    const QString address =
        QStringLiteral("postgresql://doc@db.example.org:6000/exams?sslmode=verify-full&sslrootcert=/etc/ssl/root.crt");
    EXPECT_EQ(f.databaseBox()->text(), address);
    EXPECT_EQ(f.setting(settings::kDatabase, settings::kDatabasePath), address);
    EXPECT_FALSE(f.settingsFile().contains("p:w"));
    EXPECT_TRUE(serveraddress::sessionPassword(address).isEmpty());

    EXPECT_EQ(fileMode(f.passwordFile), 0600u);
    EXPECT_EQ(readFile(f.passwordFile),
              QByteArray("# 科室\nother:5432:exams:doc:theirs\ndb.example.org:6000:exams:doc:p\\:w\\\\d\n"));
}

TEST(LoginServer, EntriesRefused)
{
    struct Case {
        const char* what;
        QString host, port, database, user;
        QString message;
        const char* focused; // the box the message is about
    };
    const QString host = QStringLiteral("db.example.org");
    const QString port = QStringLiteral("5432");
    const QString database = QStringLiteral("exams");
    const QString user = QStringLiteral("doc");
    const Case cases[] = {
        {"no host", QStringLiteral("  "), port, database, user, QStringLiteral("请填写主机。"), "主机编辑框"},
        {"host with a blank", QStringLiteral("db example"), port, database, user,
         QStringLiteral("主机不正确，请填写服务器的名称或IP地址。"), "主机编辑框"},
        {"host with a slash", QStringLiteral("db/x@y"), port, database, user,
         QStringLiteral("主机不正确，请填写服务器的名称或IP地址。"), "主机编辑框"},
        {"port 0", host, QStringLiteral("0"), database, user, QStringLiteral("端口应为1至65535之间的数字。"), "端口编辑框"},
        {"port too big", host, QStringLiteral("65536"), database, user, QStringLiteral("端口应为1至65535之间的数字。"),
         "端口编辑框"},
        {"port not a number", host, QStringLiteral("54a"), database, user,
         QStringLiteral("端口应为1至65535之间的数字。"), "端口编辑框"},
        {"no database", host, port, QString(), user, QStringLiteral("请填写数据库名。"), "数据库名编辑框"},
        {"no user", host, port, database, QStringLiteral(" "), QStringLiteral("请填写用户。"), "用户编辑框"},
    };
    ServerWindow f;
    f.start();
    const QString boxBefore = f.databaseBox()->text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(f.useServerDialog([&](ServerDialogControls& d) {
            retype(d.host, c.host);
            retype(d.port, c.port);
            retype(d.database, c.database);
            retype(d.user, c.user);
            retype(d.password, QStringLiteral("s3cret"));
            QTest::mouseClick(d.ok, Qt::LeftButton);
            EXPECT_TRUE(d.dialog->isVisible());
            QWidget* focused = d.dialog->focusWidget();
            ASSERT_TRUE(focused);
            EXPECT_EQ(focused->objectName(), QString::fromUtf8(c.focused));
            EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{message(kPrompt, c.message, Icon::Information)});
            QTest::mouseClick(d.cancel, Qt::LeftButton);
        }));
        EXPECT_EQ(f.databaseBox()->text(), boxBefore);
        EXPECT_TRUE(f.setting(settings::kDatabase, settings::kDatabasePath).isEmpty());
    }
}

TEST(LoginServer, CancelChangesNothing)
{
    ServerWindow f;
    const QString stored = QStringLiteral("postgresql://doc@db.example.org:5432/exams?sslmode=require");
    f.setSetting(settings::kDatabase, settings::kDatabasePath, stored);
    f.start();
    EXPECT_EQ(f.databaseBox()->text(), stored);
    ASSERT_TRUE(f.useServerDialog([&](ServerDialogControls& d) {
        retype(d.host, QStringLiteral("elsewhere"));
        retype(d.password, QStringLiteral("s3cret"));
        QTest::mouseClick(d.remember, Qt::LeftButton);
        QTest::keyClick(d.dialog, Qt::Key_Escape);
    }));
    EXPECT_EQ(f.databaseBox()->text(), stored);
    EXPECT_EQ(f.setting(settings::kDatabase, settings::kDatabasePath), stored);
    EXPECT_TRUE(serveraddress::sessionPassword(QStringLiteral("postgresql://doc@elsewhere/exams")).isEmpty());
    EXPECT_FALSE(QFile::exists(f.passwordFile));
}

TEST(LoginServer, PasswordFileThatCannotBeWrittenIsReported)
{
    ServerWindow f;
    f.passwordFile = f.dir.root() + QStringLiteral("/没有的文件夹/pgpass");
    EnvironmentValue elsewhere("PGPASSFILE", QFile::encodeName(f.passwordFile));
    f.start();
    const QString address = QStringLiteral("postgresql://doc@127.0.0.1:5432/exams");
    ASSERT_TRUE(f.useServerDialog([&](ServerDialogControls& d) {
        retype(d.host, QStringLiteral("127.0.0.1"));
        retype(d.database, QStringLiteral("exams"));
        retype(d.user, QStringLiteral("doc"));
        retype(d.password, QStringLiteral("s3cret"));
        QTest::mouseClick(d.remember, Qt::LeftButton);
        QTest::mouseClick(d.ok, Qt::LeftButton);
        EXPECT_TRUE(d.dialog->isVisible());
        const QList<ShownDialog> shown = f.dialogs.take();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("无法保存密码：") + f.passwordFile)) << shown[0];
        EXPECT_FALSE(shown[0].text.contains(QStringLiteral("s3cret")));
        EXPECT_EQ(d.dialog->focusWidget(), d.password);

        // Kept for this run only instead.
        QTest::mouseClick(d.remember, Qt::LeftButton);
        QTest::mouseClick(d.ok, Qt::LeftButton);
    }));
    EXPECT_TRUE(f.dialogs.take().isEmpty());
    EXPECT_EQ(f.databaseBox()->text(), address);
    EXPECT_EQ(serveraddress::sessionPassword(address), QStringLiteral("s3cret"));
    EXPECT_FALSE(QFile::exists(f.passwordFile));
    serveraddress::setSessionPassword(address, QString());
}

TEST(LoginServer, UnreachableServerIsNamedInTheMessage)
{
    // Nothing listens on port 1 of the loopback address.
    for (const QString& typed : {QStringLiteral("postgresql://doc:s3cret@127.0.0.1:1/exams"),
                                 QStringLiteral(" postgresql://doc@127.0.0.1:1/exams?password=s3cret ")}) {
        SCOPED_TRACE(typed.toStdString());
        ServerWindow f;
        f.start();
        f.replaceText(QStringLiteral("数据库编辑框"), typed);
        f.click(QStringLiteral("登录"));
        const QList<ShownDialog> shown = f.dialogs.take();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].title, kPrompt);
        EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("无法连接部门数据库"))) << shown[0];
        EXPECT_FALSE(shown[0].text.contains(QStringLiteral("s3cret"))) << shown[0];
        EXPECT_FALSE(shown[0].text.contains(QStringLiteral("数据库不正确")));
        EXPECT_FALSE(f.ws->loggedIn);
        EXPECT_TRUE(f.locked());
        // The address went through as an address: no ".edb", no password kept.
        EXPECT_TRUE(f.ws->databasePath.startsWith(QStringLiteral("postgresql://doc@127.0.0.1:1/exams")));
        EXPECT_FALSE(f.ws->databasePath.contains(QStringLiteral("s3cret")));
        EXPECT_FALSE(f.ws->databasePath.contains(QStringLiteral(".edb")));
        EXPECT_FALSE(f.settingsFile().contains("s3cret"));
        EXPECT_FALSE(f.find(QStringLiteral("服务器"))->isHidden());
    }
}

TEST(LoginServer, HiddenWithTheOtherDatabaseControlsAfterTheLogin)
{
    ServerWindow f;
    const QString path = f.dir.root() + QStringLiteral("/检查库.edb");
    ASSERT_TRUE(makeDatabase(path, samplePatients()));
    f.setSetting(settings::kDatabase, settings::kDatabasePath, path);
    f.start();
    EXPECT_TRUE(f.find(QStringLiteral("服务器"))->isVisible());
    f.click(QStringLiteral("登录"));
    EXPECT_TRUE(f.dialogs.take().isEmpty());
    ASSERT_TRUE(f.ws->loggedIn);
    EXPECT_TRUE(f.find(QStringLiteral("服务器"))->isHidden());
    EXPECT_TRUE(f.find(QStringLiteral("浏览"))->isHidden());
}

TEST(LoginServer, ButtonAndDialogAreTidy)
{
    for (const LayoutCase& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        ServerWindow f(layout.screenHeight);
        f.start();
        // The "服务器" button stands in the row of "新建" and "浏览", after them.
        auto* browse = f.find<QPushButton>(QStringLiteral("浏览"));
        auto* server = f.find<QPushButton>(QStringLiteral("服务器"));
        ASSERT_TRUE(browse && server);
        EXPECT_EQ(server->geometry().top(), browse->geometry().top());
        EXPECT_EQ(server->size(), browse->size());
        EXPECT_GT(server->geometry().left(), browse->geometry().right());
        EXPECT_TRUE(server->parentWidget()->rect().contains(server->geometry()));

        const QString folder = qEnvironmentVariable("WOLAN_SCREENSHOT_DIR");
        auto save = [&](QWidget* widget, const QString& name) {
            if (folder.isEmpty())
                return;
            QDir().mkpath(folder);
            widget->grab().save(folder + QLatin1Char('/') + name + QLatin1Char('-') + QString::fromUtf8(layout.name) +
                                QStringLiteral(".png"));
        };
        ASSERT_TRUE(f.useServerDialog([&](ServerDialogControls& d) {
            QList<QWidget*> controls;
            for (QWidget* child : d.dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!child->isHidden())
                    controls << child;
            }
            EXPECT_EQ(controls.size(), 13);
            for (int i = 0; i < controls.size(); ++i) {
                QWidget* a = controls[i];
                EXPECT_TRUE(d.dialog->rect().contains(a->geometry())) << a->objectName().toStdString();
                for (int j = i + 1; j < controls.size(); ++j)
                    EXPECT_FALSE(a->geometry().intersects(controls[j]->geometry()))
                        << a->objectName().toStdString() << " overlaps " << controls[j]->objectName().toStdString();
                QString caption;
                if (auto* label = qobject_cast<QLabel*>(a))
                    caption = label->text();
                else if (auto* button = qobject_cast<QAbstractButton*>(a))
                    caption = button->text();
                const int indicator = qobject_cast<QCheckBox*>(a) ? 24 : 0;
                if (!caption.isEmpty())
                    EXPECT_LE(a->fontMetrics().horizontalAdvance(caption) + indicator, a->width())
                        << caption.toStdString();
            }
            typeText(d.host, QStringLiteral("pacs-db.hospital.local"));
            retype(d.database, QStringLiteral("超声科"));
            retype(d.user, QStringLiteral("doctor1"));
            retype(d.password, QStringLiteral("s3cret"));
            save(d.dialog, QStringLiteral("server-dialog"));
            QTest::mouseClick(d.ok, Qt::LeftButton);
        }));
        EXPECT_EQ(f.databaseBox()->text(),
                  QStringLiteral("postgresql://doctor1@pacs-db.hospital.local:5432/%E8%B6%85%E5%A3%B0%E7%A7%91"));
        save(f.window.get(), QStringLiteral("login-server"));
        serveraddress::setSessionPassword(f.databaseBox()->text(), QString());
    }
}

TEST(LoginServer, TheFirstUseHintGoesOnceAnAddressIsInTheBox)
{
    for (const LayoutCase& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        {
            // Through the dialog.
            ServerWindow f(layout.screenHeight);
            f.start();
            auto* hint = f.find<QLabel>(QStringLiteral("首次使用提示标签"));
            ASSERT_TRUE(hint);
            EXPECT_TRUE(hint->isVisible());
            ASSERT_TRUE(f.useServerDialog([&](ServerDialogControls& d) {
                typeText(d.host, QStringLiteral("db.example.org"));
                retype(d.database, QStringLiteral("exams"));
                retype(d.user, QStringLiteral("room1"));
                QTest::mouseClick(d.ok, Qt::LeftButton);
            }));
            EXPECT_TRUE(f.databaseBox()->text().startsWith(QStringLiteral("postgresql://")));
            EXPECT_FALSE(hint->isVisible());
        }
        {
            // Typed into the box; a path leaves it.
            ServerWindow f(layout.screenHeight);
            f.start();
            auto* hint = f.find<QLabel>(QStringLiteral("首次使用提示标签"));
            ASSERT_TRUE(hint);
            f.replaceText(QStringLiteral("数据库编辑框"), QStringLiteral("/tmp/检查库.edb"));
            EXPECT_TRUE(hint->isVisible());
            f.replaceText(QStringLiteral("数据库编辑框"), QStringLiteral("postgresql://room1@db.example.org/exams"));
            EXPECT_FALSE(hint->isVisible());
        }
    }
}

// Each way a connection fails, with the password in the address as the
// user part holds it and as a parameter: one line, in Chinese, the kind
// named before the server's own text, never the password, never "damaged".
TEST(LoginServer, EveryConnectionFailureIsOneLineNamingItsKind)
{
    PgCluster server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    // A database nobody but the superuser may connect to, one without
    // tables, and one of another application.
    ASSERT_TRUE(server.superuserSql(QStringLiteral("CREATE DATABASE closed; REVOKE ALL ON DATABASE closed FROM PUBLIC;")))
        << server.error().toStdString();
    ASSERT_TRUE(server.createDatabase(QStringLiteral("bare")) && server.createDatabase(QStringLiteral("other"))
                && server.createDatabase(QStringLiteral("norights")))
        << server.error().toStdString();
    // The tables there, of the right columns, but nothing given to the rooms.
    ASSERT_TRUE(server.superuserSql(QStringLiteral("CREATE TABLE field_list(pos integer, name text, kind text, width integer);"),
                                    QStringLiteral("norights")));
    ASSERT_TRUE(server.superuserSql(QStringLiteral("CREATE TABLE records(id integer, title text);"
                                                   "CREATE TABLE field_list(id integer, label text);"
                                                   "GRANT SELECT ON records, field_list TO other_rooms;"),
                                    QStringLiteral("other")));
    const QString right = server.roomPassword();
    const QString wrong = QStringLiteral("Wrong:pass@word%1").arg(right.size());
    struct Case {
        const char* what;
        QString database;
        QString password; // empty: none given
        int port;
        QString expected;
    };
    const QList<Case> cases {
        {"wrong password", QStringLiteral("department"), wrong, server.port(), QStringLiteral("密码错误：")},
        {"no password", QStringLiteral("department"), QString(), server.port(), QStringLiteral("需要密码：请点“服务器”输入密码")},
        {"no such database", QStringLiteral("nowhere"), right, server.port(), QStringLiteral("数据库不存在：")},
        {"no right to connect", QStringLiteral("closed"), right, server.port(), QStringLiteral("没有访问权限：")},
        {"no right to read", QStringLiteral("norights"), right, server.port(), QStringLiteral("没有访问权限：")},
        {"no tables", QStringLiteral("bare"), right, server.port(), QStringLiteral("这不是超声工作站的数据库")},
        {"another application's", QStringLiteral("other"), right, server.port(), QStringLiteral("这不是超声工作站的数据库")},
        {"nothing listening", QStringLiteral("department"), right, 1, QStringLiteral("服务器未响应：")},
    };
    for (const Case& c : cases) {
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(c.password));
        // Put together by hand: the encoded password holds "%" that arg()
        // would take for its own.
        const QString where = QStringLiteral("@127.0.0.1:") + QString::number(c.port) + QLatin1Char('/') + c.database;
        QStringList addresses;
        if (c.password.isEmpty())
            addresses << QStringLiteral("postgresql://") + PgCluster::roomRole() + where;
        else
            addresses << QStringLiteral("postgresql://") + PgCluster::roomRole() + QLatin1Char(':') + encoded + where
                      << QStringLiteral("postgresql://") + PgCluster::roomRole() + where + QStringLiteral("?password=")
                             + encoded;
        for (const QString& address : addresses) {
            SCOPED_TRACE(std::string(c.what) + " " + address.toStdString());
            ServerWindow f; // its password file is its own, empty
            f.start();
            f.replaceText(QStringLiteral("数据库编辑框"), address);
            f.click(QStringLiteral("登录"));
            const QList<ShownDialog> shown = f.dialogs.take();
            ASSERT_EQ(shown.size(), 1);
            const QString text = shown[0].text;
            EXPECT_TRUE(text.startsWith(QStringLiteral("无法连接部门数据库：") + c.expected)) << shown[0];
            EXPECT_FALSE(text.contains(QLatin1Char('\n'))) << shown[0];
            EXPECT_FALSE(text.contains(QStringLiteral("damaged"))) << shown[0];
            if (!c.password.isEmpty()) {
                EXPECT_FALSE(text.contains(c.password)) << shown[0];
                EXPECT_FALSE(text.contains(encoded)) << shown[0];
            }
            EXPECT_FALSE(f.ws->loggedIn);
        }
    }
}
