#pragma once
// Rows of composer cases: ticked boxes with their codes in tick order, and
// the conclusion they must give.
#include "compose/conclusion_composer.h"

#include <gtest/gtest.h>

#include <span>
#include <utility>
#include <vector>

namespace wolan::compose::test {

struct Tick {
    Box box;
    const char* codes = "";
};

inline Selection selectionOf(const std::vector<Tick>& ticks)
{
    Selection selection;
    for (const Tick& tick : ticks) {
        selection.setTicked(tick.box, true);
        for (const QChar code : QString::fromUtf8(tick.codes))
            EXPECT_TRUE(selection.addCode(tick.box, code)) << "bad test row: " << tick.codes;
    }
    return selection;
}

struct ConclusionCase {
    const char* what;
    std::vector<Tick> ticks;
    const char* conclusion;
};

inline void checkConclusions(std::span<const ConclusionCase> rows)
{
    for (const ConclusionCase& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(composeConclusion(selectionOf(row.ticks)).toStdString(), std::string(row.conclusion));
    }
}

} // namespace wolan::compose::test
