// The login page in the real window: the first use with "新建" and the
// password dialog, the password checks before and after the first open,
// the page lock, the database box, "浏览", and the databases that cannot
// be opened.
#include "app/login_page.h"
#include "app/password.h"
#include "gui/record_fixtures.h"
#include "gui/window_fixture.h"
#include "preferences/workstation_settings.h"
#include "records/widgets/record_page.h"
#include "records/widgets/record_tree_view.h"

#include <QLabel>
#include <QRadioButton>

using namespace wolan;
using namespace wolan::test;
using Icon = UserDialogs::Icon;

namespace {

// The tests compare recorded dialogs with these texts in full, so title, wording, line break and
// icon must match the login page exactly.
const QString kPrompt = QStringLiteral("提示");
const QString kFilter = QStringLiteral("数据库文件（*.edb）|*.edb");
// This text is the content of the password box, shown unmasked, when no password is stored.
// Logging in with it still there counts as giving no password.
const QString kNoPasswordHint = QStringLiteral("未设密码可直接登录");
// A refused password is answered with this text, with the information icon, before the first
// successful open. After that, on a locked window, the answer is kWrongAgain without an icon.
const QString kWrongFirst = QStringLiteral("密码有误，请重新填写。");
const QString kWrongAgain = QStringLiteral("您输入的密码不正确。");
// Shown when the database box names nothing. kBadDatabase answers a box that names a file which
// cannot be opened, whether it is missing, empty, foreign or held by someone else.
const QString kNoDatabase = QStringLiteral("请点击新建按钮新建一数据库，或点击浏览按钮指定本软件以前创建的数据库。");
const QString kBadDatabase =
    QStringLiteral("数据库不正确！\r\n请点击新建按钮新建一个数据库，或点击浏览按钮指定本软件以前创建的数据库。");

// One row for each layout. The name goes into SCOPED_TRACE, so that a failure inside the loops
// tells which layout it came from.
struct LayoutCase {
    const char* name;
    int screenHeight;
};
const LayoutCase kLayouts[] = {{"small", kSmallScreen}, {"large", kLargeScreen}};

// A window over a database of the sample patients, named in `sjkdz`, with
// the stored password value given (empty: none).
struct ReadyWindow : WindowFixture {
    // Filled by the constructor. Tests use it to compare the stored setting, to hold the file from
    // a second store, and to name it as the file to overwrite.
    QString databasePath;

    // Takes the stored value, not the plain password, so callers pass password::digest(...). The
    // file and the settings are in place before start(), because the login page shows the stored
    // path and the state of the password as soon as the window is up. With an empty argument the
    // password setting is not written at all.
    explicit ReadyWindow(const QString& storedPassword = {}, int screenHeight = kLargeScreen)
        : WindowFixture(screenHeight)
    {
        databasePath = dir.root() + QStringLiteral("/检查库.edb");
        makeDatabase(databasePath, samplePatients());
        setSetting(settings::kDatabase, settings::kDatabasePath, databasePath);
        if (!storedPassword.isEmpty())
            setSetting(settings::kDoctors, settings::kPassword, storedPassword);
        start();
    }

    // Looked up by object name at each call, so the name in the window and the one here have to
    // stay the same.
    QLineEdit* passwordBox() { return find<QLineEdit>(QStringLiteral("登陆码编辑框")); }
    QLineEdit* databaseBox() { return find<QLineEdit>(QStringLiteral("数据库编辑框")); }

    // The login page's controls that a login hides.
    QList<QWidget*> changeableControls()
    {
        return {find(QStringLiteral("首次使用提示标签")), find(QStringLiteral("数据库标签")), databaseBox(),
                find(QStringLiteral("新建")), find(QStringLiteral("浏览"))};
    }
};

} // namespace

// Walks the whole first use: "新建" asks for a file, then for a password, then stores both; "登录"
// opens the new database. Choosing the password does not log in by itself, which is why loggedIn
// is checked to be false in between.
TEST(Login, FirstUseCreatesADatabaseSetsThePasswordAndLogsIn)
{
    for (const LayoutCase& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        // A new fixture for each layout, as the run leaves a stored path and password behind that
        // would no longer be a first use.
        WindowFixture f(layout.screenHeight);
        f.start();
        auto* password = f.find<QLineEdit>(QStringLiteral("登陆码编辑框"));
        auto* database = f.find<QLineEdit>(QStringLiteral("数据库编辑框"));
        auto* hint = f.find<QLabel>(QStringLiteral("首次使用提示标签"));
        ASSERT_TRUE(password && database && hint);
        EXPECT_EQ(database->text(), QStringLiteral("数据库未指定"));
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text(), QStringLiteral("如果首次使用本软件，请先点击新建按钮，新建一超声数据库后再登录。"));
        EXPECT_EQ(password->text(), kNoPasswordHint);
        EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
        EXPECT_TRUE(password->hasFocus()); // the window's first activation
        EXPECT_FALSE(f.find(QStringLiteral("升级提示标签"))->isVisible());
        EXPECT_TRUE(f.locked());

        // Typed without the extension, with blanks and full-width digits.
        const QString chosen = f.dir.root() + QStringLiteral("/病人库");
        // The answer has to be queued before the click on "新建", which does not return until its
        // dialogs are done.
        f.dialogs.saveAs(chosen);
        bool treeHiddenDuringDialog = false;
        // Runs while the click on "新建" below is still waiting in the password dialog. It captures
        // by reference, so what it uses has to outlive that click. An ASSERT in here leaves only
        // the lambda, not the test.
        auto script = f.onNextModal([&](QDialog* dialog) {
            treeHiddenDuringDialog = f.find(QStringLiteral("记录树型框"))->isHidden();
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("是否设置软件登录密码"));
            EXPECT_EQ(dialog->height(), 132);
            auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("确定按钮"));
            auto* wanted = dialog->findChild<QRadioButton*>(QStringLiteral("我要设置密码选项"));
            auto* first = dialog->findChild<QLineEdit*>(QStringLiteral("输入密码编辑框"));
            auto* second = dialog->findChild<QLineEdit*>(QStringLiteral("再次确认编辑框"));
            ASSERT_TRUE(ok && wanted && first && second);
            // The offscreen platform may leave the main window active:
            // the dialog's own focus child is what gets the keys.
            EXPECT_EQ(dialog->focusWidget(), ok);
            QTest::mouseClick(wanted, Qt::LeftButton);
            EXPECT_TRUE(wanted->isChecked());
            EXPECT_EQ(dialog->focusWidget(), first);
            // The two boxes get different keystrokes for the same password: "12 34" loses its
            // blank and "１２３４" becomes plain digits, so both end as "1234" and are accepted as
            // equal.
            typeText(first, QStringLiteral("12 34"));
            QTest::mouseClick(second, Qt::LeftButton);
            typeText(second, QStringLiteral("１２３４"));
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        f.click(QStringLiteral("新建"));
        EXPECT_TRUE(script->ran());
        // The record tree is hidden only while the dialog is up. isHidden() is asked because
        // isVisible() is also false for a widget whose page is not the current one.
        EXPECT_TRUE(treeHiddenDuringDialog);
        EXPECT_FALSE(f.find(QStringLiteral("记录树型框"))->isHidden());
        // The whole list is compared, so an extra message box would fail the test as well as a
        // wrong title, folder or filter.
        EXPECT_EQ(f.dialogs.take(),
                  QList<ShownDialog>{fileDialog(ShownDialog::SaveFile, QStringLiteral("新建数据库"), QDir::homePath(), kFilter)});

        // The name was typed as "病人库", so the file, the box and the setting must all carry
        // "病人库.edb".
        const QString made = chosen + QStringLiteral(".edb");
        EXPECT_TRUE(QFileInfo::exists(made));
        EXPECT_EQ(database->text(), made);
        EXPECT_EQ(f.setting(settings::kDatabase, settings::kDatabasePath), made);
        // The setting must hold a digest and not the password's text. It is made from the cleaned
        // form, since it matches "1234" although neither box was typed that way.
        const QString stored = f.setting(settings::kDoctors, settings::kPassword);
        EXPECT_TRUE(password::isDigestForm(stored)) << stored.toStdString();
        EXPECT_FALSE(stored.contains(QStringLiteral("1234")));
        EXPECT_TRUE(password::matches(stored, QStringLiteral("1234")));
        // The box holds the new password, masked, so "登录" works at once.
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(password->text(), QStringLiteral("1234"));
        EXPECT_FALSE(f.ws->loggedIn);

        // Nothing is typed before this click: the password comes from what the dialog left in the
        // box.
        f.click(QStringLiteral("登录"));
        EXPECT_TRUE(f.dialogs.take().isEmpty());
        EXPECT_TRUE(f.ws->loggedIn);
        ASSERT_TRUE(f.ws->examinationDatabase);
        EXPECT_EQ(f.ws->databasePath, made);
        EXPECT_TRUE(f.unlocked());
        EXPECT_EQ(f.pages()->currentIndex(), MainWindow::DiagnosisPage);
        EXPECT_TRUE(password->text().isEmpty());
        // The login has moved on to the diagnosis page, so isVisible() would be false for
        // everything on the login page. Only isHidden() tells the controls put away by the login
        // from the two that stay for unlocking.
        for (const QString& name : {QStringLiteral("首次使用提示标签"), QStringLiteral("数据库标签"),
                                    QStringLiteral("数据库编辑框"), QStringLiteral("新建"), QStringLiteral("浏览")})
            EXPECT_TRUE(f.find(name)->isHidden()) << name.toStdString();
        EXPECT_FALSE(f.find(QStringLiteral("登录"))->isHidden());
        EXPECT_FALSE(password->isHidden());
    }
}

// Once a database is open, going back to the login page locks the other pages without logging out.
// Each round leaves from another page, tries the tabs, gives two wrong passwords and then the
// right one.
TEST(Login, LeavingForTheLoginPageLocksThePagesUntilThePasswordIsGiven)
{
    for (const LayoutCase& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        ReadyWindow f(password::digest(QStringLiteral("1234")), layout.screenHeight);
        EXPECT_EQ(f.passwordBox()->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(f.passwordBox()->text().isEmpty());
        f.typeInto(QStringLiteral("登陆码编辑框"), QStringLiteral("1234"));
        f.click(QStringLiteral("登录"));
        ASSERT_TRUE(f.unlocked());

        // Each round starts from the unlocked window the round before left. The unlock leads to
        // the diagnosis page whichever page was left.
        for (int from : {int(MainWindow::RecordPage), int(MainWindow::HelpPage)}) {
            f.clickTab(from);
            EXPECT_EQ(f.pages()->currentIndex(), from);
            f.clickTab(MainWindow::LoginPage);
            EXPECT_TRUE(f.locked());
            EXPECT_TRUE(f.passwordBox()->hasFocus());
            // A click on any of the tabs 1 to 4 must leave the login page current while the window
            // is locked.
            for (int i = 1; i <= 4; ++i) {
                f.clickTab(i);
                EXPECT_EQ(f.pages()->currentIndex(), MainWindow::LoginPage) << i;
            }

            // A wrong password, by the button and by Enter.
            f.typeInto(QStringLiteral("登陆码编辑框"), QStringLiteral("9999"));
            f.click(QStringLiteral("登录"));
            EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{message(kPrompt, kWrongAgain, Icon::None)});
            // A refused password is cleared here and the focus stays, so the next try can be typed
            // at once. Before the first open the box keeps its text instead.
            EXPECT_TRUE(f.passwordBox()->text().isEmpty());
            EXPECT_TRUE(f.passwordBox()->hasFocus());
            f.typeInto(QStringLiteral("登陆码编辑框"), QStringLiteral("4321"));
            QTest::keyClick(f.passwordBox(), Qt::Key_Return);
            EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{message(kPrompt, kWrongAgain, Icon::None)});
            EXPECT_TRUE(f.locked());

            // The password with blanks and full-width digits, by Enter.
            f.typeInto(QStringLiteral("登陆码编辑框"), QStringLiteral("1 2３4"));
            // "1 2３4" becomes "1234" once the blank is dropped and the full-width 3 is made a
            // plain one. Enter unlocks here because the database has been opened already.
            QTest::keyClick(f.passwordBox(), Qt::Key_Return);
            EXPECT_TRUE(f.dialogs.take().isEmpty());
            EXPECT_TRUE(f.unlocked());
            EXPECT_EQ(f.pages()->currentIndex(), MainWindow::DiagnosisPage);
            EXPECT_TRUE(f.passwordBox()->text().isEmpty());
        }
    }
}

// Covers the state before any database is open, where the message, the fate of the typed text and
// the Enter key all differ from those of a locked window.
TEST(Login, WrongPasswordBeforeTheFirstOpen)
{
    ReadyWindow f(password::digest(QStringLiteral("abc")));
    f.typeInto(QStringLiteral("登陆码编辑框"), QStringLiteral("abd"));
    f.click(QStringLiteral("登录"));
    EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{message(kPrompt, kWrongFirst, Icon::Information)});
    EXPECT_EQ(f.passwordBox()->text(), QStringLiteral("abd")); // the box keeps its text
    EXPECT_FALSE(f.ws->loggedIn);
    // The refusal comes with no database open, so a wrong password must not leave a store behind.
    EXPECT_FALSE(f.ws->examinationDatabase);
    EXPECT_TRUE(f.locked());

    // Enter does nothing before the first open, right password or not.
    f.replaceText(QStringLiteral("登陆码编辑框"), QStringLiteral("abc"));
    // Even the right password does nothing by Enter here: no message, no login. Only the button
    // makes the first open.
    QTest::keyClick(f.passwordBox(), Qt::Key_Return);
    EXPECT_TRUE(f.dialogs.take().isEmpty());
    EXPECT_FALSE(f.ws->loggedIn);
    EXPECT_TRUE(f.locked());

    // A full-width "ａ", an ideographic space and an ordinary blank: cleaned, this is "abc", so
    // letters are treated like digits.
    f.replaceText(QStringLiteral("登陆码编辑框"), QStringLiteral("ａ　b c"));
    f.click(QStringLiteral("登录"));
    EXPECT_TRUE(f.dialogs.take().isEmpty());
    EXPECT_TRUE(f.ws->loggedIn);
    EXPECT_TRUE(f.unlocked());
}

// With no password stored, the login passes only if the box comes down to nothing. The untouched
// hint and a text of blanks both count as nothing, while a real text such as "x" is refused as a
// wrong password.
TEST(Login, WithoutAStoredPassword)
{
    struct Case {
        const char* what;
        bool clickFirst; // a left click masks and empties the box
        // Typed only when clickFirst is set. Without the click the hint stays in the box.
        QString typed;
        bool accepted;
    };
    const Case cases[] = {
        {"hint left in the box", false, {}, true},
        {"box emptied by a click", true, {}, true},
        {"a typed password", true, QStringLiteral("x"), false},
        {"blanks only", true, QStringLiteral(" 　"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case, since an accepted login changes the page and the hint is
        // there only at the start.
        ReadyWindow f;
        EXPECT_EQ(f.passwordBox()->text(), kNoPasswordHint);
        EXPECT_EQ(f.passwordBox()->echoMode(), QLineEdit::Normal);
        if (c.clickFirst) {
            QTest::mouseClick(f.passwordBox(), Qt::LeftButton);
            EXPECT_EQ(f.passwordBox()->echoMode(), QLineEdit::Password);
            EXPECT_TRUE(f.passwordBox()->text().isEmpty());
            typeText(f.passwordBox(), c.typed);
        }
        f.click(QStringLiteral("登录"));
        if (c.accepted) {
            EXPECT_TRUE(f.dialogs.take().isEmpty());
            EXPECT_TRUE(f.ws->loggedIn);
            EXPECT_TRUE(f.unlocked());
        } else {
            EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{message(kPrompt, kWrongFirst, Icon::Information)});
            EXPECT_FALSE(f.ws->loggedIn);
            EXPECT_TRUE(f.locked());
        }
    }
}

// The first login goes through with the hint in the box. On the return to the login page the box
// is empty rather than showing the hint, and Enter on it must still unlock.
TEST(Login, EnterInTheEmptyBoxUnlocksAgainWhenNoPasswordIsStored)
{
    ReadyWindow f;
    f.click(QStringLiteral("登录"));
    ASSERT_TRUE(f.unlocked());
    f.clickTab(MainWindow::LoginPage);
    EXPECT_TRUE(f.locked());
    EXPECT_TRUE(f.passwordBox()->text().isEmpty());
    QTest::keyClick(f.passwordBox(), Qt::Key_Return);
    EXPECT_TRUE(f.unlocked());
    EXPECT_EQ(f.pages()->currentIndex(), MainWindow::DiagnosisPage);
}

// The stored path is shown without being opened; the test creates none of these files. ".edb" is
// added only when the path does not contain it yet, in any case and at any place: "病人" gains it,
// while "病人.EDB" and "病人.Edb.bak" stay as they are.
TEST(Login, DatabaseBoxAtStart)
{
    struct Case {
        QString stored;
        QString shown;
        bool hintShown;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("数据库未指定"), true},
        {QStringLiteral("/data/病人"), QStringLiteral("/data/病人.edb"), false},
        {QStringLiteral("/data/病人.EDB"), QStringLiteral("/data/病人.EDB"), false},
        {QStringLiteral("/data/病人.Edb.bak"), QStringLiteral("/data/病人.Edb.bak"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        WindowFixture f;
        // Written before start(), as the box is filled when the window starts. An empty case
        // writes nothing and so stands for the first use.
        if (!c.stored.isEmpty())
            f.setSetting(settings::kDatabase, settings::kDatabasePath, c.stored);
        f.start();
        EXPECT_EQ(f.find<QLineEdit>(QStringLiteral("数据库编辑框"))->text(), c.shown);
        EXPECT_EQ(f.find(QStringLiteral("首次使用提示标签"))->isVisible(), c.hintShown);
    }
}

// The placeholder, blanks alone, and the placeholder with a blank inside all count as no database.
// The third shows that blanks are removed before the text is compared.
TEST(Login, NoDatabaseNamed)
{
    for (const QString& boxText : {QStringLiteral("数据库未指定"), QStringLiteral("  　"), QStringLiteral("数据库 未指定")}) {
        SCOPED_TRACE(boxText.toStdString());
        WindowFixture f;
        f.start();
        f.replaceText(QStringLiteral("数据库编辑框"), boxText);
        f.click(QStringLiteral("登录"));
        EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{message(kPrompt, kNoDatabase, Icon::Information)});
        EXPECT_FALSE(f.ws->loggedIn);
        EXPECT_TRUE(f.locked());
    }
}

TEST(Login, DatabasesThatCannotBeOpened)
{
    struct Case {
        const char* what;
        // When false the file is not written and the content is ignored.
        bool exists;
        QByteArray content;
    };
    const Case cases[] = {
        {"not a database", true, QByteArray("这不是数据库\r\n").repeated(200)},
        {"missing file", false, {}},
        {"an empty file", true, QByteArray()},
    };
    // All three cases end in the same message and leave the window as before the login: locked, no
    // database, an empty tree, and the database box still there to name another file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowFixture f;
        const QString path = f.dir.root() + QStringLiteral("/坏.edb");
        if (c.exists)
            writeFile(path, c.content);
        f.setSetting(settings::kDatabase, settings::kDatabasePath, path);
        f.start();
        f.click(QStringLiteral("登录"));
        EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{message(kPrompt, kBadDatabase, Icon::Information)});
        EXPECT_FALSE(f.ws->loggedIn);
        EXPECT_FALSE(f.ws->examinationDatabase);
        EXPECT_TRUE(f.locked());
        EXPECT_FALSE(f.find(QStringLiteral("数据库编辑框"))->isHidden());
        EXPECT_EQ(f.window->recordPage()->treeModel()->nodeCount(), 0);
        // A foreign file is left as it was.
        EXPECT_EQ(QFileInfo::exists(path), c.exists);
        // The comparison above also proves that a failed login does not create the missing file.
        // This one shows that an existing file keeps its bytes.
        if (c.exists)
            EXPECT_EQ(readFile(path), c.content);
    }
}

// An exclusive store held elsewhere gives the same message as a bad file. After other.reset() lets
// go of the file, the same window must log in without a restart, so the failed try may leave
// nothing behind that blocks the next one.
TEST(Login, HeldByAnotherWorkstation)
{
    ReadyWindow f;
    auto other = RecordStore::open(f.databasePath, QStringLiteral("other"), RecordStore::Sharing::Exclusive);
    ASSERT_TRUE(other);
    f.click(QStringLiteral("登录"));
    EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{message(kPrompt, kBadDatabase, Icon::Information)});
    EXPECT_FALSE(f.ws->loggedIn);
    other.reset();
    f.click(QStringLiteral("登录"));
    EXPECT_TRUE(f.dialogs.take().isEmpty());
    EXPECT_TRUE(f.ws->loggedIn);
}

// "浏览" only records the chosen path in the box and the setting; it does not check the file, so
// even a foreign one is taken. The login then opens what the box says, not what was browsed.
TEST(Login, BrowseThenTheBoxEditedByHand)
{
    WindowFixture f;
    f.start();
    const QString foreign = f.dir.root() + QStringLiteral("/别的.edb");
    writeFile(foreign, "not a database");
    const QString real = f.dir.root() + QStringLiteral("/真的库.edb");
    makeDatabase(real, samplePatients());

    f.dialogs.open(foreign);
    f.click(QStringLiteral("浏览"));
    EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{fileDialog(ShownDialog::OpenFile, QStringLiteral("打开数据库"),
                                                              QDir::homePath(), kFilter)});
    EXPECT_EQ(f.find<QLineEdit>(QStringLiteral("数据库编辑框"))->text(), foreign);
    EXPECT_EQ(f.setting(settings::kDatabase, settings::kDatabasePath), foreign);

    // A cancelled dialog changes nothing.
    f.dialogs.open(QString());
    f.click(QStringLiteral("浏览"));
    // One recorded dialog shows that the file dialog did come up and that no message followed the
    // cancel.
    EXPECT_EQ(f.dialogs.take().size(), 1);
    EXPECT_EQ(f.find<QLineEdit>(QStringLiteral("数据库编辑框"))->text(), foreign);

    // The box's text, blanks removed, is what is opened.
    QString typed = real;
    typed.insert(typed.size() - 4, QStringLiteral(" 　"));
    f.replaceText(QStringLiteral("数据库编辑框"), typed);
    f.click(QStringLiteral("登录"));
    EXPECT_TRUE(f.dialogs.take().isEmpty());
    EXPECT_TRUE(f.ws->loggedIn);
    EXPECT_EQ(f.ws->databasePath, real);
    // The count follows from samplePatients(), so it has to change along with that data.
    EXPECT_EQ(f.window->recordPage()->treeModel()->nodeCount(), 11);
}

// An empty answer stands for a cancelled dialog. The box, the setting and the tree must be as
// before, and the old database must still open.
TEST(Login, NewCancelledChangesNothing)
{
    ReadyWindow f;
    const QString before = f.databaseBox()->text();
    f.dialogs.saveAs(QString());
    f.click(QStringLiteral("新建"));
    EXPECT_EQ(f.dialogs.take().size(), 1);
    EXPECT_EQ(f.databaseBox()->text(), before);
    EXPECT_EQ(f.setting(settings::kDatabase, settings::kDatabasePath), f.databasePath);
    EXPECT_FALSE(f.find(QStringLiteral("记录树型框"))->isHidden());
    f.click(QStringLiteral("登录"));
    EXPECT_TRUE(f.ws->loggedIn);
}

// Choosing the existing file replaces it: the sample patients are gone after the login. The stored
// password is kept, so "77" is still what opens the new database.
TEST(Login, NewReplacesAFileAndSkipsTheDialogWhenAPasswordIsStored)
{
    ReadyWindow f(password::digest(QStringLiteral("77")));
    f.dialogs.saveAs(f.databasePath);
    // Expected not to run. Should a dialog come up after all, it is rejected at once, so the test
    // fails at ran() instead of hanging in the dialog.
    auto script = f.onNextModal([](QDialog* dialog) { dialog->reject(); });
    f.click(QStringLiteral("新建"));
    EXPECT_FALSE(script->ran());
    EXPECT_EQ(f.dialogs.take().size(), 1);
    f.typeInto(QStringLiteral("登陆码编辑框"), QStringLiteral("77"));
    f.click(QStringLiteral("登录"));
    ASSERT_TRUE(f.ws->loggedIn);
    EXPECT_EQ(f.ws->examinationDatabase->rowCount(), 0);
    EXPECT_EQ(f.window->recordPage()->treeModel()->nodeCount(), 0);
}

// Every way out of the password dialog leaves a database that can be logged into without typing
// anything more: the box holds either the hint or the new password.
TEST(Login, PasswordDialogChoices)
{
    struct Case {
        const char* what;
        std::function<void(QDialog*)> act;
        QString expectedPassword; // empty: none stored
    };
    // The cases below capture this helper by reference, so it has to live as long as they do. It
    // finds nothing, and gives null, if an object name is wrong.
    auto child = [](QDialog* d, const char* name) { return d->findChild<QWidget*>(QString::fromUtf8(name)); };
    const Case cases[] = {
        {"no password chosen",
         [&](QDialog* d) { QTest::mouseClick(child(d, "确定按钮"), Qt::LeftButton); },
         {}},
        {"closed by the window button", [](QDialog* d) { d->close(); }, {}},
        {"two empty boxes",
         [&](QDialog* d) {
             // Choosing to set a password and leaving both boxes empty is not an error: the dialog
             // closes and nothing is stored.
             QTest::mouseClick(child(d, "我要设置密码选项"), Qt::LeftButton);
             QTest::mouseClick(child(d, "确定按钮"), Qt::LeftButton);
         },
         {}},
        {"boxes differ, then agree",
         [&](QDialog* d) {
             auto* first = d->findChild<QLineEdit*>(QStringLiteral("输入密码编辑框"));
             auto* second = d->findChild<QLineEdit*>(QStringLiteral("再次确认编辑框"));
             auto* option = d->findChild<QRadioButton*>(QStringLiteral("我要设置密码选项"));
             // A click in a box chooses to set a password.
             QTest::mouseClick(second, Qt::LeftButton);
             EXPECT_TRUE(option->isChecked());
             typeText(second, QStringLiteral("2"));
             QTest::mouseClick(first, Qt::LeftButton);
             typeText(first, QStringLiteral("1"));
             QTest::mouseClick(child(d, "确定按钮"), Qt::LeftButton);
             // "1" against "2" is refused: the dialog stays open, both boxes are emptied and the
             // focus goes back to the first. The second try, "５ 5" against "55", agrees because
             // both are cleaned to "55".
             EXPECT_TRUE(d->isVisible());
             EXPECT_TRUE(first->text().isEmpty());
             EXPECT_TRUE(second->text().isEmpty());
             EXPECT_EQ(d->focusWidget(), first);
             typeText(first, QStringLiteral("５ 5"));
             QTest::mouseClick(second, Qt::LeftButton);
             typeText(second, QStringLiteral("55"));
             QTest::mouseClick(child(d, "确定按钮"), Qt::LeftButton);
         },
         QStringLiteral("55")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowFixture f;
        f.start();
        f.dialogs.saveAs(f.dir.root() + QStringLiteral("/新库.edb"));
        // The act has to be in place before "新建" is clicked, and it must close the dialog, or the
        // click does not return.
        auto script = f.onNextModal(c.act);
        f.click(QStringLiteral("新建"));
        EXPECT_TRUE(script->ran());
        EXPECT_EQ(f.dialogs.take().size(), 1);
        // The login that follows needs the main window free, so no modal dialog may be left open.
        EXPECT_FALSE(QApplication::activeModalWidget());
        const QString stored = f.setting(settings::kDoctors, settings::kPassword);
        auto* box = f.find<QLineEdit>(QStringLiteral("登陆码编辑框"));
        // An empty expected password means that nothing was stored and the hint is back in the
        // box. Otherwise the cleaned password is there, masked.
        if (c.expectedPassword.isEmpty()) {
            EXPECT_TRUE(stored.isEmpty());
            EXPECT_EQ(box->text(), kNoPasswordHint);
        } else {
            EXPECT_TRUE(password::matches(stored, c.expectedPassword));
            EXPECT_EQ(box->text(), c.expectedPassword);
            EXPECT_EQ(box->echoMode(), QLineEdit::Password);
        }
        f.click(QStringLiteral("登录"));
        EXPECT_TRUE(f.ws->loggedIn);
    }
}
