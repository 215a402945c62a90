#pragma once
// One row of a conclusion phrase table: organ, codes in tick order and side
// word in, phrase and extra outputs out. Every row is also run with its
// codes in reverse tick order, which must not change anything.
#include "compose/conclusion_phrases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

namespace wolan::compose::test {

struct PhraseCase {
    Box box;
    const char* codes;
    const char* side = ""; // empty: the box's own side
    const char* text = "";
    bool success = true;
    const char* normalSide = "";
    bool ureterNormal = false;
    bool pelvicFluid = false;
    bool bilateral = false;
};

inline void expectPhrase(const PhraseCase& row, const QString& codes)
{
    const ConclusionPhrase phrase = conclusionPhrase(row.box, codes, QString::fromUtf8(row.side));
    EXPECT_EQ(phrase.text.toStdString(), std::string(row.text));
    EXPECT_EQ(phrase.success, row.success);
    EXPECT_EQ(phrase.normalSide.toStdString(), std::string(row.normalSide));
    EXPECT_EQ(phrase.ureterNormal, row.ureterNormal);
    EXPECT_EQ(phrase.pelvicFluid, row.pelvicFluid);
    EXPECT_EQ(phrase.bilateral, row.bilateral);
}

inline void checkPhraseTable(std::span<const PhraseCase> rows)
{
    for (const PhraseCase& row : rows) {
        const QString codes = QString::fromUtf8(row.codes);
        SCOPED_TRACE(caption(row.box).toStdString() + " codes \"" + row.codes + "\" side \"" + row.side + "\"");
        expectPhrase(row, codes);
        QString reversed = codes;
        std::reverse(reversed.begin(), reversed.end());
        SCOPED_TRACE("reversed tick order");
        expectPhrase(row, reversed);
    }
}

} // namespace wolan::compose::test
