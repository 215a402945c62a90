#include "app/diagnosis_geometry.h"

namespace wolan {

const DiagnosisGeometry& diagnosisGeometry(Layout layout)
{
    // Left column: the video above the quick template. Right column: the
    // patient header, the three report boxes, then the pictures.
    static const DiagnosisGeometry small{
        QRect(8, 30, 466, 484),
        QRect(480, 30, 506, 94),
        QRect(480, 128, 460, 18), QRect(480, 146, 506, 196),
        QRect(480, 346, 460, 18), QRect(480, 364, 506, 112),
        QRect(480, 480, 460, 18), QRect(480, 498, 506, 52),
        QRect(480, 554, 506, 126),
    };
    static const DiagnosisGeometry large{
        QRect(8, 30, 626, 488),
        QRect(640, 30, 626, 98),
        QRect(640, 132, 600, 20), QRect(640, 152, 626, 250),
        QRect(640, 406, 600, 20), QRect(640, 426, 626, 140),
        QRect(640, 570, 600, 20), QRect(640, 590, 626, 70),
        QRect(640, 664, 626, 152),
    };
    return layout == Layout::Small ? small : large;
}

} // namespace wolan
