#pragma once
// The report type decides whether composed texts carry their colour Doppler
// ("CDFI") clauses. It is a setting of the settings page; the composers take
// it as an argument so that they stay pure functions of their inputs.
#include <QString>

namespace wolan::compose {

enum class ReportType {
    ColourDoppler, // 彩超报告: writes the CDFI clauses
    BMode, // B超报告: writes the punctuation that stands in for them
};

// The stored setting: empty for the colour Doppler report, "1" for B-mode.
// Anything else counts as B-mode, as the settings reader does.
inline ReportType reportTypeFromSetting(const QString& bgdlx)
{
    return bgdlx.isEmpty() ? ReportType::ColourDoppler : ReportType::BMode;
}

} // namespace wolan::compose
