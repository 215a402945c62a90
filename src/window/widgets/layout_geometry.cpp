#include "window/widgets/layout_geometry.h"

namespace wolan {

const ShellGeometry& shellGeometry(Layout layout)
{
    // The client width is the designed width less the two 4-pixel borders of
    // the window frame the forms were drawn with.
    static const ShellGeometry small{
        Layout::Small, layoutPrefix(Layout::Small), QSize(1002, 719), QSize(994, 687),
        QRect(4, 4, 988, 679), QRect(368, 4, 620, 20)};
    static const ShellGeometry large{
        Layout::Large, layoutPrefix(Layout::Large), QSize(1280, 850), QSize(1272, 822),
        QRect(5, 4, 1264, 813), QRect(488, 0, 780, 28)};
    return layout == Layout::Small ? small : large;
}

} // namespace wolan
