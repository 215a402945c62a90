#pragma once
// The remark ("备注") of the quick remark button: the limits of the
// examination that the patient is told of, obstetric or general.
#include "compose/selection.h"

#include <QString>

namespace wolan::compose {

// The obstetric disclaimer when 早中孕 or 中晚孕 is examined, the general
// one otherwise. No other organ is consulted.
QString composeRemark(const Selection& selection);

} // namespace wolan::compose
