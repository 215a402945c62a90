/*
 * Builds the login controls on the page handed in and turns their clicks and Enter into calls on
 * the login functions, which change the shared Workstation. Its loggedIn flag chooses the path:
 * while it is clear, a login opens the database named in the box; once set, a login checks the
 * password and reconnects only when the box names a different department address. A login that
 * replaces a database emits databaseClosed before the old one goes, then databaseOpened, and last
 * loggedIn. Opening runs synchronously on the interface thread, and an upgrade's question and
 * progress come back to the page through callbacks.
 */
#include "app/login_page.h"

#include "app/login_layout.h"
#include "app/login_session.h"
#include "app/password_dialog.h"
#include "app/server_dialog.h"
#include "platform/server_address.h"
#include "window/widgets/place_control.h"
#include "window/widgets/user_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace wolan {

namespace {

// Description and pattern are separated by a bar, the form given to both UserDialogs file calls
// below; Qt's own file dialog filters are written differently.
const QString kDatabaseFilter = QStringLiteral("数据库文件（*.edb）|*.edb");

// The "!" shown beside the upgrade notice.
QPixmap exclamationPicture(int size)
{
    QPixmap picture(size, size);
    // A new pixmap's contents are undefined, so the area around the circle must be cleared first.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe0, 0x40, 0x20));
    // The circle is inset by one pixel so its smoothed edge is not cut off: at size 32 it is 30
    // wide, and the "!" is 24 pixels high.
    painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(size * 3 / 4);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("!"));
    return picture;
}

} // namespace

// The page is also the QObject parent, so this object is destroyed with it. The workstation is
// kept by reference and must outlive both.
LoginPage::LoginPage(Workstation& workstation, QWidget* page) : QObject(page), m_ws(workstation), m_page(page)
{
    const Layout layout = workstation.layout;
    const LoginPageGeometry& g = loginPageGeometry(layout);
    auto label = [&](const QString& text, const QString& objectName, const QRect& rect) {
        return place<QLabel>(layout, page, objectName, rect, text);
    };
    // A button's caption doubles as its object name, whereas labels get a separate one, so
    // changing a caption here also changes the name the button is found by.
    auto button = [&](const QString& text, const QRect& rect) {
        return place<QPushButton>(layout, page, text, rect, text);
    };

    m_passwordLabel = label(QStringLiteral("登录密码"), QStringLiteral("登录密码标签"), g.passwordLabel);
    m_passwordBox = place<QLineEdit>(layout, page, QStringLiteral("登陆码编辑框"), g.passwordBox);
    m_databaseLabel = label(QStringLiteral("数据库"), QStringLiteral("数据库标签"), g.databaseLabel);
    m_databaseBox = place<QLineEdit>(layout, page, QStringLiteral("数据库编辑框"), g.databaseBox);
    m_newButton = button(QStringLiteral("新建"), g.newButton);
    m_browseButton = button(QStringLiteral("浏览"), g.browseButton);
    m_serverButton = button(QStringLiteral("服务器"), g.serverButton);
    m_loginButton = button(QStringLiteral("登录"), g.loginButton);
    m_firstUseHint = label(kFirstUseHint, QStringLiteral("首次使用提示标签"), g.firstUseHint);
    m_firstUseHint->setAlignment(Qt::AlignCenter);
    m_firstUseHint->setStyleSheet(QStringLiteral("color: #0000c0;"));

    m_upgradePicture = label(QString(), QStringLiteral("升级提示图片"), g.upgradePicture);
    m_upgradePicture->setPixmap(exclamationPicture(g.upgradePicture.height()));
    // The three upgrade controls start hidden; from here on setUpgrading alone shows and hides
    // them.
    m_upgradePicture->hide();
    m_upgradeNotice = label(kUpgradeNotice, QStringLiteral("升级提示标签"), g.upgradeNotice);
    m_upgradeNotice->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_upgradeNotice->hide();
    m_upgradeProgress = place<QProgressBar>(layout, page, QStringLiteral("升级进度条"), g.upgradeProgress);
    m_upgradeProgress->hide();

    // Watching the box from outside lets eventFilter react to a click in it without a QLineEdit
    // subclass.
    m_passwordBox->installEventFilter(this);
    connect(m_passwordBox, &QLineEdit::returnPressed, this, [this] {
        // Enter logs in again after the first open; before it, it does nothing.
        if (m_ws.loggedIn)
            login();
    });
    connect(m_loginButton, &QPushButton::clicked, this, &LoginPage::login);
    connect(m_newButton, &QPushButton::clicked, this, &LoginPage::newDatabase);
    connect(m_browseButton, &QPushButton::clicked, this, &LoginPage::browseDatabase);
    connect(m_serverButton, &QPushButton::clicked, this, &LoginPage::chooseServer);
    // The hint about 新建 is for a first ".edb"; with a department
    // database's address in the box (from 服务器 or typed) it is out of place.
    connect(m_databaseBox, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (serveraddress::isServerAddress(text.trimmed()))
            m_firstUseHint->setVisible(false);
    });

    preparePasswordBox();
    prepareDatabaseBox();
}

// With no password stored, the box shows the hint in readable letters. The exact text matters:
// eventFilter clears it by comparison, and login::firstLoginAccepted takes it as permission to log
// in.
void LoginPage::preparePasswordBox()
{
    if (login::passwordStored(m_ws)) {
        m_passwordBox->setEchoMode(QLineEdit::Password);
        m_passwordBox->clear();
    } else {
        m_passwordBox->setEchoMode(QLineEdit::Normal);
        m_passwordBox->setText(login::kNoPasswordHint);
    }
}

void LoginPage::prepareDatabaseBox()
{
    const QString stored = m_ws.settings->databasePath();
    showInDatabaseBox(login::databaseBoxText(stored));
    // Decided by the stored path, not the box, because the box is never empty here: with nothing
    // stored it holds "数据库未指定".
    m_firstUseHint->setVisible(stored.isEmpty());
}

void LoginPage::focusPasswordBox()
{
    m_passwordBox->setFocus(Qt::OtherFocusReason);
}

// The first left click turns the hint into an empty, masked box. The event is passed on rather
// than swallowed, so the click still sets focus and cursor as usual.
bool LoginPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_passwordBox && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_passwordBox->setEchoMode(QLineEdit::Password);
        // Only the hint is cleared; a password already typed survives further clicks.
        if (m_passwordBox->text() == login::kNoPasswordHint)
            m_passwordBox->clear();
    }
    return QObject::eventFilter(watched, event);
}

void LoginPage::message(const QString& text, bool informationIcon)
{
    UserDialogs::current().message(m_page->window(), QStringLiteral("提示"), text,
                                   informationIcon ? UserDialogs::Icon::Information : UserDialogs::Icon::None);
}

// The flag belongs to the workstation, not the page: whatever closes the database through
// login::closeExaminationDatabase also brings back the first-login path.
void LoginPage::login()
{
    if (m_ws.loggedIn)
        loginAgain();
    else
        firstLogin();
}

void LoginPage::firstLogin()
{
    // Checked before anything is closed or opened, so a wrong password leaves the workstation as
    // it was.
    if (!login::firstLoginAccepted(m_ws, m_passwordBox->text())) {
        message(QStringLiteral("密码有误，请重新填写。"), true);
        return;
    }
    // Empty for a blank box and also for the untouched "数据库未指定", so neither is tried as a file
    // name.
    const QString path = login::pathToOpen(m_databaseBox->text());
    if (path.isEmpty()) {
        message(QStringLiteral("请点击新建按钮新建一数据库，或点击浏览按钮指定本软件以前创建的数据库。"), true);
        return;
    }

    // openDatabase closes whatever is still open, for instance a database kept after a declined
    // upgrade, so listeners must let go of it first.
    emit databaseClosed();
    const OpenCallbacks callbacks = openCallbacks();
    QString error;
    const login::OpenResult result = login::openDatabase(m_ws, path, callbacks, &error);
    // Ends the upgrade display whatever the result; when no upgrade ran, the call does nothing.
    setUpgrading(false);

    switch (result) {
    case login::OpenResult::Failed:
        message(login::openFailureMessage(path, error), true);
        return;
    // No message, since the user has just answered the question. loggedIn stays clear, so the next
    // click on "登录" comes through here again.
    case login::OpenResult::UpgradeDeclined:
        return;
    case login::OpenResult::LoggedIn:
        break;
    }
    // The record tree is built before loggedIn unlocks the pages that show it.
    emit databaseOpened();
    // A file cannot be changed again until the next start. On a department
    // database the address stays, and "服务器" with it: another doctor
    // logs in by choosing another 用户 there.
    m_passwordBox->clear();
    const bool server = serveraddress::isServerAddress(path);
    for (QWidget* w : std::initializer_list<QWidget*>{m_firstUseHint, m_newButton, m_browseButton})
        w->hide();
    // For a ".edb" path these three disappear as well, leaving only the password box and "登录"; for
    // an address they stay.
    for (QWidget* w : std::initializer_list<QWidget*>{m_databaseLabel, m_databaseBox, m_serverButton})
        w->setVisible(server);
    // Read-only stops typing only; chooseServer can still replace the address from code.
    m_databaseBox->setReadOnly(server);
    emit loggedIn();
}

// The callbacks capture this and are used during the open call itself, while the page is certainly
// alive.
OpenCallbacks LoginPage::openCallbacks()
{
    OpenCallbacks callbacks;
    callbacks.confirmUpgrade = [this] {
        return UserDialogs::current().ask(
            m_page->window(), QStringLiteral("提示："),
            QStringLiteral("当前数据库需要升级以适应新版软件，升级过程可能要几分钟至十几分钟，请问是否升级？"));
    };
    callbacks.upgrading = [this](bool upgrading) { setUpgrading(upgrading); };
    callbacks.progress = [this](int done, int total) { showUpgradeProgress(done, total); };
    return callbacks;
}

void LoginPage::loginAgain()
{
    if (login::passwordAccepted(m_ws, m_passwordBox->text())) {
        // With a ".edb" or an unchanged address the second test is never reached and the existing
        // connection is kept. On failure changeConnection has already shown its message and
        // cleared the password, so nothing is left to do but return.
        if (login::loginChangesConnection(m_ws, m_databaseBox->text()) && !changeConnection())
            return;
        m_passwordBox->clear();
        emit loggedIn();
        return;
    }
    message(QStringLiteral("您输入的密码不正确。"), false);
    m_passwordBox->clear();
    focusPasswordBox();
}

// Unlike firstLogin, databaseClosed is not emitted up front: switchDatabase triggers it through
// its callback, so a failed attempt leaves the record tree filled.
bool LoginPage::changeConnection()
{
    const QString address = login::pathToOpen(m_databaseBox->text());
    const OpenCallbacks callbacks = openCallbacks();
    QString error;
    // The tree lets go of the old connection only once the new one is open.
    const login::OpenResult result =
        login::switchDatabase(m_ws, address, callbacks, [this] { emit databaseClosed(); }, &error);
    setUpgrading(false);
    if (result != login::OpenResult::LoggedIn) {
        // The room stays with the doctor logged in before, the pages locked
        // until the password is given with an address that opens.
        if (result == login::OpenResult::Failed)
            message(login::openFailureMessage(address, error), true);
        m_passwordBox->clear();
        focusPasswordBox();
        return false;
    }
    emit databaseOpened();
    return true;
}

void LoginPage::setUpgrading(bool upgrading)
{
    // Qt stacks override cursors, so each set needs exactly one restore. This check keeps them
    // paired and lets callers pass false without knowing whether an upgrade ran.
    if (upgrading == m_upgrading)
        return;
    m_upgrading = upgrading;
    if (upgrading) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Nothing done yet, until the upgrade tells how much there is.
        m_upgradeProgress->setRange(0, 100);
        m_upgradeProgress->setValue(0);
    }
    m_upgradePicture->setVisible(upgrading);
    m_upgradeNotice->setVisible(upgrading);
    m_upgradeProgress->setVisible(upgrading);
    if (upgrading) {
        // The upgrade holds the interface thread: paint the notice first.
        m_upgradePicture->repaint();
        m_upgradeNotice->repaint();
        m_upgradeProgress->repaint();
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void LoginPage::showUpgradeProgress(int done, int total)
{
    // A total of zero would set the range to 0..0, which Qt draws as a busy indicator instead of a
    // share done.
    if (!m_upgrading || total <= 0)
        return;
    // The bar paints itself at once whenever what it shows changes (the
    // upgrade holds the interface thread). No event loop runs meanwhile, so
    // no timer, click or close can act on a half-opened database.
    if (m_upgradeProgress->maximum() != total)
        m_upgradeProgress->setRange(0, total);
    // QProgressBar ignores a value outside its range, so an overshoot is clamped: 130 of 120 shows
    // as full rather than leaving the bar where it was.
    m_upgradeProgress->setValue(std::clamp(done, 0, total));
}

// Hides the record tree around the dialog and shows it again at the end. Avoid an early return in
// between, or the tree would stay hidden after a cancelled dialog.
void LoginPage::newDatabase()
{
    emit recordTreeShown(false);
    const QString chosen = UserDialogs::current().saveFileName(m_page->window(), QStringLiteral("新建数据库"),
                                                               QDir::homePath(), kDatabaseFilter);
    if (!chosen.isEmpty()) {
        const QString path = login::newDatabasePath(chosen);
        // Must precede createDatabase, which closes the open database.
        emit databaseClosed();
        login::createDatabase(m_ws, path);
        // The box gets the completed path, with its extension, so "登录" opens the file just made;
        // creating it does not log in.
        m_databaseBox->setText(path);
        if (!login::passwordStored(m_ws))
            offerPassword();
    }
    emit recordTreeShown(true);
}

void LoginPage::offerPassword()
{
    PasswordDialog dialog(m_page->window());
    // Accepting with an empty password counts as declining, so nothing is stored and the box keeps
    // its hint.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenPassword().isEmpty())
        return;
    login::storePassword(m_ws, dialog.chosenPassword());
    // So that "登录" works at once with the password just set.
    m_passwordBox->setEchoMode(QLineEdit::Password);
    m_passwordBox->setText(dialog.chosenPassword());
}

// Only remembers and shows the choice; the file is not opened until the next login.
void LoginPage::browseDatabase()
{
    const QString path = UserDialogs::current().openFileName(m_page->window(), QStringLiteral("打开数据库"),
                                                             QDir::homePath(), kDatabaseFilter);
    if (path.isEmpty())
        return;
    login::rememberDatabasePath(m_ws, path);
    m_databaseBox->setText(path);
}

// Choosing an address does not connect. The next login does: through firstLogin before the first
// open, or through loginAgain, which compares the address with the one in use.
void LoginPage::chooseServer()
{
    ServerDialog dialog(m_databaseBox->text(), m_page->window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The settings receive the address without its password, while the box shows it as the dialog
    // returned it.
    login::rememberDatabasePath(m_ws, dialog.address());
    showInDatabaseBox(dialog.address());
}

void LoginPage::showInDatabaseBox(const QString& text)
{
    // setText leaves the cursor at the end, which already suits a path; only an address needs it
    // moved.
    m_databaseBox->setText(text);
    // An address reads from its start (user and server); a path from its
    // end (the file's name).
    if (serveraddress::isServerAddress(text))
        m_databaseBox->setCursorPosition(0);
}

} // namespace wolan
