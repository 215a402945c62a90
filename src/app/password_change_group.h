#pragma once
// The settings page's group "软件登录密码修改": old password, new password
// and its confirmation. An empty new password removes the password; a
// value stored by an older version is accepted as the old password and
// replaced by a digest. A new password that cannot be stored is reported as
// a failure and the old one stays.
#include "app/startup.h"

#include <QObject>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace wolan {

class PasswordChangeGroup : public QObject {
    Q_OBJECT
public:
    PasswordChangeGroup(Workstation& workstation, QWidget* settingsPage);

    QGroupBox* group() const { return m_group; }

private:
    void change();

    Workstation& m_ws;
    QGroupBox* m_group = nullptr;
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace wolan
