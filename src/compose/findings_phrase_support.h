#pragma once
// What the findings phrase builders of every body region share: the colour
// Doppler clauses that the report type keeps or replaces, and the tidy step
// that turns an assembled run of phrases into one sentence.
#include "compose/findings_phrases.h"
#include "compose/phrase_join.h"

namespace wolan::compose::detail {

const QString kFullStop = QStringLiteral("。");
const QString kComma = QStringLiteral("，");

// The colour Doppler wording under 彩超报告, its stand-in under B超报告.
inline QString cdfi(ReportType type, const QString& colour, const QString& bmode = QString())
{
    return type == ReportType::ColourDoppler ? colour : bmode;
}

// A clause that continues the sentence under B超报告.
inline QString clause(ReportType type, const QString& colour)
{
    return cdfi(type, colour, kComma);
}

// A clause that ends the sentence under B超报告.
inline QString clauseStop(ReportType type, const QString& colour)
{
    return cdfi(type, colour, kFullStop);
}

// Every full stop becomes a comma and the text ends with one full stop. A
// text whose last phrase is a blank ("内径mm") keeps the blank whole and gets
// the full stop after it.
inline QString tidy(QString text)
{
    if (text.isEmpty())
        return text;
    const bool endsInPunctuation = text.endsWith(kComma) || text.endsWith(kFullStop);
    text.replace(kFullStop, kComma);
    if (endsInPunctuation)
        text.chop(1);
    return text + kFullStop;
}

// True when any of the listed codes is ticked.
inline bool anyOf(const QString& codes, const char* list)
{
    for (const char* code = list; *code; ++code) {
        if (ticked(codes, *code))
            return true;
    }
    return false;
}

// The same text with every "右" turned into the other side's word.
inline QString onSide(QString rightText, const QString& side)
{
    return rightText.replace(QStringLiteral("右"), side);
}

} // namespace wolan::compose::detail
