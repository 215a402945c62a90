#pragma once
// The conclusion ("超声提示") composed from the organ selection: one
// numbered line per abnormal finding, then one line naming the organs that
// were examined and found normal, with the fixed remarks for organs that
// were not shown. Lines end with CR LF; the closing part does not.
#include "compose/selection.h"

#include <QString>

namespace wolan::compose {

// Reads only the organ flags and disease code strings; the same selection
// always gives the same text. Empty when nothing is ticked.
QString composeConclusion(const Selection& selection);

} // namespace wolan::compose
