#include "capture/widgets/capture_geometry.h"

namespace wolan {

const CaptureGeometry& captureGeometry(Layout layout)
{
    // Small: the buttons in a row above the box, below the group's caption
    // (at 18, inside the frame that the style draws below the title) and
    // above the top bar. Large:
    // the buttons in a column right of the box. The picture source group of
    // the small settings page starts at 631, below the font size group
    // (358 + 3 * 71 + 60).
    static const CaptureGeometry small{
        capture::smallBarLayout(),
        capture::smallBarLayout().videoBox(),
        QRect(),
        {QRect(11, 18, 86, 22), QRect(104, 18, 86, 22), QRect(197, 18, 86, 22), QRect(290, 18, 86, 22),
         QRect(383, 18, 86, 22)},
        QRect(40, 120, 400, 30),
        QRect(40, 150, 420, 150),
        QRect(48, 631, 300, 44),
    };
    static const CaptureGeometry large{
        capture::largeBarLayout(),
        capture::largeBarLayout().videoBox(),
        QRect(33, 9, 468, 353),
        {QRect(508, 20, 108, 30), QRect(508, 60, 108, 30), QRect(508, 100, 108, 30), QRect(508, 140, 108, 30),
         QRect(508, 180, 108, 30)},
        QRect(60, 90, 420, 30),
        QRect(60, 120, 430, 160),
        QRect(184, 390, 320, 50),
    };
    return layout == Layout::Small ? small : large;
}

} // namespace wolan
