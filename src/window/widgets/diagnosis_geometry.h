#pragma once
// Where the diagnosis page's parts stand in each layout, in the window's
// client coordinates (the page's canvas is aligned to the window). The
// quick template's own places come from the catalogue layout.
#include "window/window_layout.h"

#include <QRect>

namespace wolan {

struct DiagnosisGeometry {
    QRect videoGroup;
    QRect headerGroup;
    QRect findingsLabel, findingsBox;
    QRect conclusionLabel, conclusionBox;
    QRect remarkLabel, remarkBox;
    QRect pictureArea; // below the report boxes: the diagnosis picture
    QRect diagnosisCanvas;
    QRect pictureList; // the grabbed pictures, below the video
    QRect clearKeepButton, clearDeleteButton;
};

const DiagnosisGeometry& diagnosisGeometry(Layout layout);

} // namespace wolan
