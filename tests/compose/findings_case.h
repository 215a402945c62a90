#pragma once
// Rows of findings phrase tables: organ, codes in tick order, report type and
// side word in; text, own-flow and bilateral marks out. Every row is also run
// with its codes in reverse tick order, which must not change anything.
#include "compose/findings_phrases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>

namespace wolan::compose::test {

constexpr ReportType kColour = ReportType::ColourDoppler;
constexpr ReportType kBMode = ReportType::BMode;

inline const char* typeName(ReportType type)
{
    return type == kColour ? "彩超报告" : "B超报告";
}

struct FindingsCase {
    Box box;
    const char* codes;
    ReportType type = kColour;
    std::string text;
    bool ownFlow = false;
    const char* side = ""; // empty: the box's own side
    bool bilateral = false;
};

inline void checkFindingsTable(std::span<const FindingsCase> rows)
{
    for (const FindingsCase& row : rows) {
        SCOPED_TRACE(caption(row.box).toStdString() + " codes \"" + row.codes + "\" side \"" + row.side + "\" "
                     + typeName(row.type));
        QString codes = QString::fromUtf8(row.codes);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "tick order" : "reversed tick order");
            const FindingsPhrase phrase = findingsPhrase(row.box, codes, row.type, QString::fromUtf8(row.side));
            EXPECT_EQ(phrase.text.toStdString(), row.text) << "got: " << phrase.text.toStdString();
            EXPECT_EQ(phrase.ownFlow, row.ownFlow);
            EXPECT_EQ(phrase.bilateral, row.bilateral);
            std::reverse(codes.begin(), codes.end());
        }
    }
}

// One code's contribution under both report types: the colour Doppler text
// holds `colour`, the B-mode text holds `bmode` and not `colour`. The
// own-flow mark does not depend on the report type.
struct CodeCase {
    Box box;
    const char* codes;
    std::string colour;
    std::string bmode;
    bool ownFlow = true;
    const char* side = "";
};

inline void checkCodeTable(std::span<const CodeCase> rows)
{
    for (const CodeCase& row : rows) {
        SCOPED_TRACE(caption(row.box).toStdString() + " codes \"" + row.codes + "\"");
        const QString codes = QString::fromUtf8(row.codes);
        const QString side = QString::fromUtf8(row.side);
        const FindingsPhrase colour = findingsPhrase(row.box, codes, kColour, side);
        const FindingsPhrase bmode = findingsPhrase(row.box, codes, kBMode, side);
        EXPECT_NE(colour.text.toStdString().find(row.colour), std::string::npos) << colour.text.toStdString();
        EXPECT_NE(bmode.text.toStdString().find(row.bmode), std::string::npos) << bmode.text.toStdString();
        if (row.colour != row.bmode)
            EXPECT_EQ(bmode.text.toStdString().find(row.colour), std::string::npos) << bmode.text.toStdString();
        EXPECT_EQ(colour.ownFlow, row.ownFlow);
        EXPECT_EQ(bmode.ownFlow, row.ownFlow);
    }
}

} // namespace wolan::compose::test
