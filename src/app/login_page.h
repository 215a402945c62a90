#pragma once
// The login page: the password box, the database box with "新建", "浏览"
// and "服务器" (a department database's address), "登录", the first-use hint, and the upgrade notice with the
// upgrade's progress bar. The page checks
// the password and opens the examination database; the window reacts to
// its signals (record tree, page lock).
#include "app/startup.h"
#include "records/database_open.h"

#include <QObject>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace wolan {

class LoginPage : public QObject {
    Q_OBJECT
public:
    static inline const QString kFirstUseHint =
        QStringLiteral("如果首次使用本软件，请先点击新建按钮，新建一超声数据库后再登录。");
    static inline const QString kUpgradeNotice = QStringLiteral(" 正在升级数据库，请勿关闭软件！");

    LoginPage(Workstation& workstation, QWidget* page);

    QLineEdit* passwordBox() const { return m_passwordBox; }
    QLineEdit* databaseBox() const { return m_databaseBox; }
    void focusPasswordBox();

    // The clicks and Enter, also callable by the window.
    void login();
    void newDatabase();
    void browseDatabase();
    void chooseServer();

signals:
    // The examination database was closed (or is about to be, for another
    // doctor's connection): the record tree empties.
    void databaseClosed();
    // The record tree is hidden while the new-database dialog is open.
    void recordTreeShown(bool shown);
    // The database is open and logged in: the record tree is built. Also
    // after logging in again as another doctor on a department database,
    // once the new connection took the old one's place.
    void databaseOpened();
    // The password was given: the pages unlock and "诊断" comes up.
    void loggedIn();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void preparePasswordBox();
    void prepareDatabaseBox();
    void showInDatabaseBox(const QString& text);
    void firstLogin();
    // The upgrade's question and progress, shown on this page.
    OpenCallbacks openCallbacks();
    void loginAgain();
    // Logging in again with another department database address (another
    // doctor): the new connection takes the old one's place. False when it
    // could not be opened (the old one stays).
    bool changeConnection();
    void setUpgrading(bool upgrading);
    void showUpgradeProgress(int done, int total);
    void offerPassword();
    void message(const QString& text, bool informationIcon);

    Workstation& m_ws;
    QWidget* m_page;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_passwordBox = nullptr;
    QLabel* m_databaseLabel = nullptr;
    QLineEdit* m_databaseBox = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_browseButton = nullptr;
    QPushButton* m_serverButton = nullptr;
    QPushButton* m_loginButton = nullptr;
    QLabel* m_firstUseHint = nullptr;
    QLabel* m_upgradePicture = nullptr;
    QLabel* m_upgradeNotice = nullptr;
    QProgressBar* m_upgradeProgress = nullptr;
    bool m_upgrading = false;
};

} // namespace wolan
