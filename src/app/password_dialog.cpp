/*
 * Builds a small dialog in which two radio buttons decide and two password boxes give the text.
 * confirm() reads the boxes only while "我要设置密码" is checked, so eventFilter() and
 * focusNextPrevChild() switch to that choice as soon as the user turns to a box. m_chosen is set
 * just before accept(), so chosenPassword() means something only once the dialog has been
 * accepted.
 */
#include "app/password_dialog.h"

#include "app/login_layout.h"
#include "app/password.h"
#include "window/widgets/place_control.h"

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

    m_noPassword = placeNamed<QRadioButton>(this, QStringLiteral("不设登录密码选项"), QRect(24, 12, 120, 22),
                                            QStringLiteral("不设登录密码"));
    // Preselected, so confirming an untouched dialog yields the empty password, that is, none.
    m_noPassword->setChecked(true);
    m_setPassword = placeNamed<QRadioButton>(this, QStringLiteral("我要设置密码选项"), QRect(160, 12, 120, 22),
                                             QStringLiteral("我要设置密码"));

    placeNamed<QLabel>(this, QStringLiteral("输入密码标签"), QRect(24, 44, 64, 24), QStringLiteral("输入密码："));
    m_first = placeNamed<QLineEdit>(this, QStringLiteral("输入密码编辑框"), QRect(90, 44, 186, 24));
    placeNamed<QLabel>(this, QStringLiteral("再次确认标签"), QRect(24, 74, 64, 24), QStringLiteral("再次确认："));
    m_second = placeNamed<QLineEdit>(this, QStringLiteral("再次确认编辑框"), QRect(90, 74, 186, 24));
    for (QLineEdit* box : {m_first, m_second}) {
        box->setEchoMode(QLineEdit::Password);
        box->installEventFilter(this);
    }

    // The mismatch note stands left of "确定", which keeps to the boxes' right edge.
    m_mismatch = placeNamed<QLabel>(this, QStringLiteral("密码不一致标签"), QRect(24, 104, 166, 24), kMismatch);
    m_mismatch->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_mismatch->hide();
    // The button ends at 196 + 80 = 276, as the boxes do at 90 + 186; the note ends at 190, clear
    // of the button.
    m_ok = placeNamed<QPushButton>(this, QStringLiteral("确定按钮"), QRect(196, 104, 80, 24), QStringLiteral("确定"));
    m_ok->setDefault(true);

    // clicked comes from the user and not from setChecked(), so when the event filter checks this
    // button the focus stays put. With toggled, a click into the second box would jump to the
    // first.
    connect(m_setPassword, &QRadioButton::clicked, this, [this] { m_first->setFocus(Qt::MouseFocusReason); });
    connect(m_ok, &QPushButton::clicked, this, &PasswordDialog::confirm);
}

void PasswordDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus on a box would count as choosing a password, so it starts on the button.
    m_ok->setFocus(Qt::OtherFocusReason);
}

bool PasswordDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A click, the focus (Tab, Shift+Tab) or a key in either box means the
    // user wants a password.
    const QEvent::Type type = event->type();
    if ((watched == m_first || watched == m_second)
        && (type == QEvent::MouseButtonPress || type == QEvent::FocusIn || type == QEvent::KeyPress
            || type == QEvent::InputMethod))
        m_setPassword->setChecked(true);
    // The event still goes on to the box, so the key or click that changed the choice also takes
    // effect there.
    return QDialog::eventFilter(watched, event);
}

bool PasswordDialog::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab into a box choose to set a password, as a click does
    // (also where the window system sends no focus event).
    const bool moved = QDialog::focusNextPrevChild(next);
    if (focusWidget() == m_first || focusWidget() == m_second)
        m_setPassword->setChecked(true);
    return moved;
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
    // Compared after normalising, so "12 3" and "123" agree. Two empty boxes agree as well and are
    // accepted as no password.
    if (first != second) {
        m_mismatch->show();
        m_first->clear();
        m_second->clear();
        m_first->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_mismatch->hide();
    m_chosen = first;
    accept();
}

} // namespace wolan
