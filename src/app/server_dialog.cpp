/*
 * Lets the user give a PostgreSQL server entry by entry and turns the entries into one address
 * text. The constructor builds the controls, and fillFrom spreads an address already in the box
 * over them. confirm checks the entries, has the password kept apart from the address and only
 * then accepts, so address() changes only after success. Each refusal goes through refuse, which
 * leaves the dialog open at the entry in question.
 */
#include "app/server_dialog.h"

#include "app/login_layout.h"
#include "app/login_session.h"
#include "platform/server_address.h"
#include "window/widgets/place_control.h"
#include "window/widgets/user_dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace wolan {

using serveraddress::EntryProblem;

ServerDialog::ServerDialog(const QString& boxText, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("服务器对话框"));
    setWindowTitle(kTitle);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFont(interfaceFont());
    setFixedSize(300, 236);

    // One row per entry: the label, then its box.
    auto row = [this](int y, const QString& caption, const QString& name, int boxWidth) {
        placeNamed<QLabel>(this, name + QStringLiteral("标签"), QRect(24, y, 56, 24), caption);
        return placeNamed<QLineEdit>(this, name + QStringLiteral("编辑框"), QRect(82, y, boxWidth, 24));
    };
    m_host = row(14, QStringLiteral("主机："), QStringLiteral("主机"), 194);
    m_port = row(44, QStringLiteral("端口："), QStringLiteral("端口"), 80);
    m_database = row(74, QStringLiteral("数据库："), QStringLiteral("数据库名"), 194);
    m_user = row(104, QStringLiteral("用户："), QStringLiteral("用户"), 194);
    m_password = row(134, QStringLiteral("密码："), QStringLiteral("密码"), 194);
    m_password->setEchoMode(QLineEdit::Password);
    // Five digits are enough for the highest port, 65535; the range itself is checked in confirm.
    m_port->setMaxLength(5);

    m_remember = placeNamed<QCheckBox>(this, QStringLiteral("记住密码"), QRect(82, 166, 100, 22),
                                       QStringLiteral("记住密码"));
    m_remember->setToolTip(QStringLiteral("密码存入本机用户的 PostgreSQL 密码文件，只有本人可读"));

    m_ok = placeNamed<QPushButton>(this, QStringLiteral("确定"), QRect(60, 198, 80, 26), QStringLiteral("确定"));
    m_ok->setDefault(true);
    auto* cancel =
        placeNamed<QPushButton>(this, QStringLiteral("取消"), QRect(160, 198, 80, 26), QStringLiteral("取消"));
    connect(m_ok, &QPushButton::clicked, this, &ServerDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    fillFrom(boxText);
}

void ServerDialog::fillFrom(const QString& boxText)
{
    // Set before the address is looked at, so a box text that is no address still leaves a default
    // port while the other entries stay empty.
    m_port->setText(QString::number(serveraddress::kDefaultPort));
    if (!serveraddress::isServerAddress(boxText))
        return;
    const std::optional<serveraddress::ServerAddress> server = serveraddress::parse(boxText);
    if (!server)
        return;
    m_host->setText(server->host);
    m_port->setText(QString::number(server->port));
    m_database->setText(server->database);
    m_user->setText(server->user);
    // Masked: one typed into the address, or the one given earlier in this run.
    m_password->setText(server->password.isEmpty() ? serveraddress::sessionPassword(boxText) : server->password);
    // No control shows these, so confirm has to carry them over.
    m_parameters = server->parameters;
}

void ServerDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first entry still wanted, else the password.
    for (QLineEdit* box : {m_host, m_database, m_user, m_password}) {
        // The port is left out of the search because fillFrom gives it a value in any case. With
        // the host filled in and the database empty, the database box gets the focus; the password
        // box ends the search whether it is empty or not.
        if (box->text().trimmed().isEmpty() || box == m_password) {
            box->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void ServerDialog::refuse(const QString& text, QLineEdit* box)
{
    UserDialogs::current().message(this, QStringLiteral("提示"), text, UserDialogs::Icon::Information);
    if (box) {
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
    }
}

void ServerDialog::confirm()
{
    serveraddress::ServerAddress server;
    server.host = m_host->text().trimmed();
    // Text that gives no port number becomes 0, which lies outside the range of 1 to 65535.
    server.port = serveraddress::portFromText(m_port->text()).value_or(0);
    server.database = m_database->text().trimmed();
    server.user = m_user->text().trimmed();
    server.parameters = m_parameters;

    switch (serveraddress::checkEntries(server)) {
    case EntryProblem::NoHost:
        return refuse(QStringLiteral("请填写主机。"), m_host);
    case EntryProblem::BadHost:
        return refuse(QStringLiteral("主机不正确，请填写服务器的名称或IP地址。"), m_host);
    case EntryProblem::BadPort:
        return refuse(QStringLiteral("端口应为1至65535之间的数字。"), m_port);
    case EntryProblem::NoDatabase:
        return refuse(QStringLiteral("请填写数据库名。"), m_database);
    case EntryProblem::NoUser:
        return refuse(QStringLiteral("请填写用户。"), m_user);
    case EntryProblem::None:
        break;
    }

    // server.password is not filled in above, so the composed address carries none. The password
    // is handed over untrimmed, as blanks may belong to it. If keeping it fails, m_address stays
    // as it was and the dialog stays open.
    const QString address = serveraddress::compose(server);
    QString error;
    if (!login::keepServerPassword(address, m_password->text(), m_remember->isChecked(), &error))
        return refuse(QStringLiteral("无法保存密码：") + error, m_password);
    m_address = address;
    accept();
}

} // namespace wolan
