#pragma once
// Where the shell's controls stand in each layout. Both layouts run the same
// code; only this table and the control name prefix (小 or 大) differ.
#include "window/window_layout.h"

#include <QRect>
#include <QSize>
#include <QString>

namespace wolan {

struct ShellGeometry {
    Layout layout;
    QString prefix;        // "小" or "大"
    QSize designedSize;    // outer size of the window as designed
    QSize clientSize;      // client area after creation
    QRect pageControl;
    QRect hintLine;
};

const ShellGeometry& shellGeometry(Layout layout);

} // namespace wolan
