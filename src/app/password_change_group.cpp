/*
 * Builds the password group on the settings page and carries out the change when the button is
 * clicked. change() checks the old password, then that both new entries agree, and only then
 * stores the new one; each failed step reports and returns before anything is written. Which boxes
 * are emptied depends on the step that failed, so the user retypes no more than needed.
 */
#include "app/password_change_group.h"

#include "app/login_layout.h"
#include "app/login_session.h"
#include "app/password.h"
#include "window/widgets/place_control.h"
#include "window/widgets/user_dialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace wolan {

namespace {

const QString kTitle = QStringLiteral("提示");

} // namespace

// The settings page is the QObject parent and so deletes this object along with the widgets it
// points to.
PasswordChangeGroup::PasswordChangeGroup(Workstation& workstation, QWidget* settingsPage)
    : QObject(settingsPage), m_ws(workstation)
{
    const Layout layout = workstation.layout;
    const PasswordGroupGeometry& g = passwordGroupGeometry(layout);

    m_group = place<QGroupBox>(layout, settingsPage, QStringLiteral("软件登录密码修改分组框"), g.group,
                               QStringLiteral("软件登录密码修改"));

    auto label = [&](const QString& text, const QString& objectName, const QRect& rect) {
        auto* l = place<QLabel>(layout, m_group, objectName, rect, text);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };
    // Password echo is set here so that no box can be added through this helper with readable
    // text.
    auto box = [&](const QString& objectName, const QRect& rect) {
        auto* b = place<QLineEdit>(layout, m_group, objectName, rect);
        b->setEchoMode(QLineEdit::Password);
        return b;
    };
    label(QStringLiteral("原密码"), QStringLiteral("原密码标签"), g.oldLabel);
    m_old = box(QStringLiteral("原密码编辑框"), g.oldBox);
    label(QStringLiteral("新密码"), QStringLiteral("新密码标签"), g.newLabel);
    m_new = box(QStringLiteral("新密码编辑框"), g.newBox);
    label(QStringLiteral("再确认"), QStringLiteral("再确认标签"), g.confirmLabel);
    m_confirm = box(QStringLiteral("再确认编辑框"), g.confirmBox);
    m_ok = place<QPushButton>(layout, m_group, QStringLiteral("密码修改确定按钮"), g.okButton, QStringLiteral("确定"));
    label(QStringLiteral("（公共密码，更改后请告知每位超声医师）"), QStringLiteral("密码修改说明标签"), g.note);

    connect(m_ok, &QPushButton::clicked, this, &PasswordChangeGroup::change);
}

void PasswordChangeGroup::change()
{
    QWidget* parent = m_group->window();
    if (!login::passwordAccepted(m_ws, m_old->text())) {
        UserDialogs::current().message(parent, kTitle, QStringLiteral("原密码不正确，请重新输入。"),
                                       UserDialogs::Icon::Information);
        m_old->clear();
        m_old->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Both entries are compared after normalising, so "ab 1" and "ab1" agree and "ab1" is stored.
    // Two empty boxes agree as well and pass on an empty password.
    const QString fresh = password::normalise(m_new->text());
    if (fresh != password::normalise(m_confirm->text())) {
        UserDialogs::current().message(parent, kTitle, QStringLiteral("新密码与确认码不一致，请重新填写。"),
                                       UserDialogs::Icon::Information);
        // The old password was accepted, so its box keeps its text and only the new entries are
        // typed again.
        m_new->clear();
        m_confirm->clear();
        m_new->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!login::storePassword(m_ws, fresh)) {
        // The old password still holds; the boxes stay filled for another try.
        UserDialogs::current().message(parent, kTitle, QStringLiteral("修改密码失败，原密码仍然有效。"),
                                       UserDialogs::Icon::Warning);
        return;
    }
    UserDialogs::current().message(parent, kTitle, QStringLiteral("修改密码成功"), UserDialogs::Icon::None);
    // Emptied only after a successful store, so that no password stays in the page's boxes.
    m_old->clear();
    m_new->clear();
    m_confirm->clear();
}

} // namespace wolan
