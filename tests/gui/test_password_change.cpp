// The settings page's group "软件登录密码修改": the old password checked
// (an older version's stored value included), the two new boxes compared,
// the new digest stored, an empty new password removing the password, and
// a digest that cannot be made (no memory for it) reported as a failure.
#include "app/login_session.h"
#include "app/password.h"
#include "gui/record_fixtures.h"
#include "gui/window_fixture.h"
#include "preferences/workstation_settings.h"

#include <QImage>
#include <QGroupBox>
#include <QLabel>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

using namespace wolan;
using namespace wolan::test;
using Icon = UserDialogs::Icon;

TEST(PasswordChange, FromAnOlderVersionsValueToADigestAndToNone)
{
    WindowFixture f(kSmallScreen);
    const QString path = f.dir.root() + QStringLiteral("/库.edb");
    makeDatabase(path, samplePatients());
    f.setSetting(settings::kDatabase, settings::kDatabasePath, path);
    const QString legacy = password::legacyEncode(QStringLiteral("abc9"));
    ASSERT_NE(legacy, QStringLiteral("abc9"));
    f.setSetting(settings::kDoctors, settings::kPassword, legacy);
    f.start();

    // The older value is accepted at login.
    f.typeInto(QStringLiteral("登陆码编辑框"), QStringLiteral("abc9"));
    f.click(QStringLiteral("登录"));
    ASSERT_TRUE(f.ws->loggedIn);
    f.clickTab(MainWindow::SettingsPage);
    ASSERT_EQ(f.pages()->currentIndex(), MainWindow::SettingsPage);

    auto* group = f.find<QGroupBox>(QStringLiteral("软件登录密码修改分组框"));
    auto* oldBox = f.find<QLineEdit>(QStringLiteral("原密码编辑框"));
    auto* newBox = f.find<QLineEdit>(QStringLiteral("新密码编辑框"));
    auto* confirmBox = f.find<QLineEdit>(QStringLiteral("再确认编辑框"));
    ASSERT_TRUE(group && oldBox && newBox && confirmBox);
    EXPECT_TRUE(group->isVisible());
    EXPECT_EQ(group->title(), QStringLiteral("软件登录密码修改"));
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("密码修改说明标签"))->text(),
              QStringLiteral("（公共密码，更改后请告知每位超声医师）"));
    for (QLineEdit* box : {oldBox, newBox, confirmBox})
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);

    // A wrong old password: only that box is emptied.
    f.typeInto(QStringLiteral("原密码编辑框"), QStringLiteral("abc8"));
    f.typeInto(QStringLiteral("新密码编辑框"), QStringLiteral("x"));
    f.typeInto(QStringLiteral("再确认编辑框"), QStringLiteral("x"));
    f.click(QStringLiteral("密码修改确定按钮"));
    EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{message(QStringLiteral("提示"),
                                                           QStringLiteral("原密码不正确，请重新输入。"), Icon::Information)});
    EXPECT_TRUE(oldBox->text().isEmpty());
    EXPECT_TRUE(oldBox->hasFocus());
    EXPECT_EQ(newBox->text(), QStringLiteral("x"));
    EXPECT_EQ(f.setting(settings::kDoctors, settings::kPassword), legacy);

    // New and confirmation differ: both are emptied.
    f.typeInto(QStringLiteral("原密码编辑框"), QStringLiteral("ａbc 9"));
    f.replaceText(QStringLiteral("新密码编辑框"), QStringLiteral("12"));
    f.replaceText(QStringLiteral("再确认编辑框"), QStringLiteral("13"));
    f.click(QStringLiteral("密码修改确定按钮"));
    EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{message(QStringLiteral("提示"),
                                                           QStringLiteral("新密码与确认码不一致，请重新填写。"), Icon::Information)});
    EXPECT_TRUE(newBox->text().isEmpty());
    EXPECT_TRUE(confirmBox->text().isEmpty());
    EXPECT_TRUE(newBox->hasFocus());
    EXPECT_FALSE(oldBox->text().isEmpty());

    // Agreeing boxes (blanks and full-width digits normalised): a digest.
    f.typeInto(QStringLiteral("新密码编辑框"), QStringLiteral("1 2"));
    f.typeInto(QStringLiteral("再确认编辑框"), QStringLiteral("１２"));
    f.click(QStringLiteral("密码修改确定按钮"));
    EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{message(QStringLiteral("提示"), QStringLiteral("修改密码成功"), Icon::None)});
    for (QLineEdit* box : {oldBox, newBox, confirmBox})
        EXPECT_TRUE(box->text().isEmpty());
    const QString stored = f.setting(settings::kDoctors, settings::kPassword);
    EXPECT_TRUE(password::isDigestForm(stored));
    EXPECT_TRUE(password::matches(stored, QStringLiteral("12")));
    EXPECT_FALSE(password::matches(stored, QStringLiteral("abc9")));

    // It holds at once for the login page.
    f.clickTab(MainWindow::LoginPage);
    f.typeInto(QStringLiteral("登陆码编辑框"), QStringLiteral("abc9"));
    QTest::keyClick(f.find(QStringLiteral("登陆码编辑框")), Qt::Key_Return);
    EXPECT_EQ(f.dialogs.take().size(), 1);
    f.typeInto(QStringLiteral("登陆码编辑框"), QStringLiteral("12"));
    QTest::keyClick(f.find(QStringLiteral("登陆码编辑框")), Qt::Key_Return);
    ASSERT_TRUE(f.unlocked());

    // An empty new password removes the password.
    f.clickTab(MainWindow::SettingsPage);
    f.typeInto(QStringLiteral("原密码编辑框"), QStringLiteral("12"));
    f.click(QStringLiteral("密码修改确定按钮"));
    EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{message(QStringLiteral("提示"), QStringLiteral("修改密码成功"), Icon::None)});
    EXPECT_TRUE(f.setting(settings::kDoctors, settings::kPassword).isEmpty());

    f.restart();
    auto* loginBox = f.find<QLineEdit>(QStringLiteral("登陆码编辑框"));
    EXPECT_EQ(loginBox->text(), QStringLiteral("未设密码可直接登录"));
    EXPECT_EQ(loginBox->echoMode(), QLineEdit::Normal);
    f.click(QStringLiteral("登录"));
    EXPECT_TRUE(f.ws->loggedIn);
}

namespace {

// Holds the process's address space to what it maps now and a little
// more, as an administrator's limit or a machine short of memory does: the
// small allocations of a click still succeed, the 64 MiB that Argon2 works
// in do not. The old limit is back when the holder goes.
class AddressSpaceLimit {
public:
    AddressSpaceLimit()
    {
        // Qt scales large pictures on threads of its own, made when first
        // needed: a thread cannot be made under the limit (its stack alone
        // is more), and a paint waiting for one would wait for ever. A large
        // smooth scaling first makes them, and they stay for the next one.
        QImage(2400, 2400, QImage::Format_RGB32).scaled(1200, 1200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        getrlimit(RLIMIT_AS, &m_old);
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit tight = m_old;
        tight.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (16u << 20);
        m_set = pages > 0 && setrlimit(RLIMIT_AS, &tight) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_old); }
    bool set() const { return m_set; }

private:
    rlimit m_old {};
    bool m_set = false;
};

} // namespace

// The old password is an older version's value, which is checked without
// Argon2; the new digest then needs Argon2's memory, which is not there.
TEST(PasswordChange, ADigestThatCannotBeMadeKeepsTheOldPasswordAndSaysSo)
{
    for (int screen : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(screen);
        WindowFixture f(screen);
        const QString path = f.dir.root() + QStringLiteral("/库.edb");
        makeDatabase(path, samplePatients());
        f.setSetting(settings::kDatabase, settings::kDatabasePath, path);
        const QString old = password::legacyEncode(QStringLiteral("7788"));
        f.setSetting(settings::kDoctors, settings::kPassword, old);
        f.start();
        f.typeInto(QStringLiteral("登陆码编辑框"), QStringLiteral("7788"));
        f.click(QStringLiteral("登录"));
        ASSERT_TRUE(f.ws->loggedIn);
        f.clickTab(MainWindow::SettingsPage);
        f.typeInto(QStringLiteral("原密码编辑框"), QStringLiteral("7788"));
        f.typeInto(QStringLiteral("新密码编辑框"), QStringLiteral("1234"));
        f.typeInto(QStringLiteral("再确认编辑框"), QStringLiteral("1234"));

        {
            AddressSpaceLimit limit;
            ASSERT_TRUE(limit.set());
            f.click(QStringLiteral("密码修改确定按钮"));
        }
        EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{message(QStringLiteral("提示"),
                                                               QStringLiteral("修改密码失败，原密码仍然有效。"), Icon::Warning)});
        EXPECT_EQ(f.setting(settings::kDoctors, settings::kPassword), old);
        EXPECT_EQ(f.ws->settings->passwordValue(), old);
        EXPECT_EQ(f.find<QLineEdit>(QStringLiteral("新密码编辑框"))->text(), QStringLiteral("1234"));
        // The old password still opens the database, the new one does not.
        EXPECT_TRUE(login::passwordAccepted(*f.ws, QStringLiteral("7788")));
        EXPECT_FALSE(login::passwordAccepted(*f.ws, QStringLiteral("1234")));

        // With its memory back the same change goes through.
        f.click(QStringLiteral("密码修改确定按钮"));
        EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{message(QStringLiteral("提示"), QStringLiteral("修改密码成功"), Icon::None)});
        EXPECT_TRUE(password::matches(f.setting(settings::kDoctors, settings::kPassword), QStringLiteral("1234")));
    }
}
