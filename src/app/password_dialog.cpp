#include "app/password_dialog.h"

#include "app/login_layout.h"
#include "app/password.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace wolan {

PasswordDialog::PasswordDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("是否设置软件登录密码"));
    setWindowTitle(kTitle);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFont(interfaceFont());
    setFixedSize(300, 132);

    m_noPassword = new QRadioButton(QStringLiteral("不设登录密码"), this);
    m_noPassword->setObjectName(QStringLiteral("不设登录密码选项"));
    m_noPassword->setGeometry(24, 12, 120, 22);
    m_noPassword->setChecked(true);
    m_setPassword = new QRadioButton(QStringLiteral("我要设置密码"), this);
    m_setPassword->setObjectName(QStringLiteral("我要设置密码选项"));
    m_setPassword->setGeometry(160, 12, 120, 22);

    auto* firstLabel = new QLabel(QStringLiteral("输入密码："), this);
    firstLabel->setObjectName(QStringLiteral("输入密码标签"));
    firstLabel->setGeometry(24, 44, 64, 24);
    m_first = new QLineEdit(this);
    m_first->setObjectName(QStringLiteral("输入密码编辑框"));
    m_first->setGeometry(90, 44, 186, 24);
    auto* secondLabel = new QLabel(QStringLiteral("再次确认："), this);
    secondLabel->setObjectName(QStringLiteral("再次确认标签"));
    secondLabel->setGeometry(24, 74, 64, 24);
    m_second = new QLineEdit(this);
    m_second->setObjectName(QStringLiteral("再次确认编辑框"));
    m_second->setGeometry(90, 74, 186, 24);
    for (QLineEdit* box : {m_first, m_second}) {
        box->setEchoMode(QLineEdit::Password);
        box->installEventFilter(this);
    }

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("确定按钮"));
    m_ok->setGeometry(110, 104, 80, 24);
    m_ok->setDefault(true);

    connect(m_setPassword, &QRadioButton::clicked, this, [this] { m_first->setFocus(Qt::MouseFocusReason); });
    connect(m_ok, &QPushButton::clicked, this, &PasswordDialog::confirm);
}

void PasswordDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_ok->setFocus(Qt::OtherFocusReason);
}

bool PasswordDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A click in either box means the user wants a password.
    if ((watched == m_first || watched == m_second) && event->type() == QEvent::MouseButtonPress)
        m_setPassword->setChecked(true);
    return QDialog::eventFilter(watched, event);
}

void PasswordDialog::confirm()
{
    if (m_noPassword->isChecked()) {
        m_chosen.clear();
        accept();
        return;
    }
    const QString first = password::normalise(m_first->text());
    const QString second = password::normalise(m_second->text());
    if (first != second) {
        m_first->clear();
        m_second->clear();
        m_first->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_chosen = first;
    accept();
}

} // namespace wolan
