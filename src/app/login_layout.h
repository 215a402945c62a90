#pragma once
// Where the login page's controls and the settings page's password group
// stand in each layout, relative to their page.
#include "app/startup.h"

#include <QRect>

namespace wolan {

struct LoginPageGeometry {
    QRect passwordLabel;
    QRect passwordBox;
    QRect databaseLabel;
    QRect databaseBox;
    QRect newButton;
    QRect browseButton;
    QRect serverButton;
    QRect loginButton;
    QRect firstUseHint;
    QRect upgradePicture;
    QRect upgradeNotice;
    QRect upgradeProgress;
};

struct PasswordGroupGeometry {
    QRect group;
    // Inside the group.
    QRect oldLabel, oldBox;
    QRect newLabel, newBox;
    QRect confirmLabel, confirmBox;
    QRect okButton;
    QRect note;
};

const LoginPageGeometry& loginPageGeometry(Layout layout);
const PasswordGroupGeometry& passwordGroupGeometry(Layout layout);

// The interface face at the size the forms were drawn for: 12-pixel
// characters on 12-pixel lines (a two-character label is 24 pixels wide).
QFont interfaceFont();

} // namespace wolan
