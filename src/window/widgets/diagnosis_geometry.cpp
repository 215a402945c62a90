#include "window/widgets/diagnosis_geometry.h"

namespace wolan {

const DiagnosisGeometry& diagnosisGeometry(Layout layout)
{
    // Left column: the video, the picture list, then the quick template.
    // Right column: the patient header, the three report boxes, then the
    // diagnosis picture. The video group is as wide as the video box and
    // its bars need (see the capture geometry). The small page's inside
    // starts at x 6 of the window: the video group stands there, its
    // title in sight, and ends beside the header group at 480.
    static const DiagnosisGeometry small{
        QRect(6, 28, 474, 392),
        QRect(480, 30, 506, 94),
        QRect(480, 128, 460, 18), QRect(480, 146, 506, 178),
        QRect(480, 326, 460, 18), QRect(480, 344, 506, 80),
        QRect(480, 428, 460, 18), QRect(480, 446, 506, 38),
        QRect(480, 494, 506, 184),
        QRect(497, 494, 472, 184),
        QRect(3, 423, 370, 91),
        QRect(376, 423, 101, 28), QRect(376, 455, 101, 28),
    };
    static const DiagnosisGeometry large{
        QRect(8, 30, 626, 370),
        QRect(640, 30, 626, 98),
        QRect(640, 132, 600, 20), QRect(640, 152, 626, 192),
        QRect(640, 356, 600, 20), QRect(640, 376, 626, 108),
        QRect(640, 490, 600, 20), QRect(640, 510, 626, 66),
        QRect(640, 584, 626, 231),
        QRect(654, 584, 592, 231),
        QRect(8, 404, 500, 114),
        QRect(512, 404, 122, 30), QRect(512, 440, 122, 30),
    };
    return layout == Layout::Small ? small : large;
}

} // namespace wolan
