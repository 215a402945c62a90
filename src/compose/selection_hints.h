#pragma once
// Hint-line texts of the quick template's controls.
#include "compose/catalogue.h"

#include <QString>

namespace wolan::compose {

// Over an organ box (and, in the small layout, over the organ tab control).
QString boxHint(Box box);
QString organTabHint(); // the small layout's tab control, between boxes
QString clearSelectionHint();
QString nextPageHint(); // "图形按钮1"
QString previousPageHint(); // "图形按钮2"
QString quickConclusionHint();

} // namespace wolan::compose
