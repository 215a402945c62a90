#pragma once
// The findings ("超声所见") composed from the organ selection: each examined
// organ in a fixed order, its normal description or its builder's sentence,
// paired organs joined side by side, a closing colour Doppler sentence where
// no organ text speaks of flow, and the fetus and mother in their own
// sections.
#include "compose/report_type.h"
#include "compose/selection.h"

#include <QString>

namespace wolan::compose {

// Reads only the organ flags and disease code strings; the same selection
// and report type always give the same text. Empty when nothing is ticked.
QString composeFindings(const Selection& selection, ReportType type);

} // namespace wolan::compose
