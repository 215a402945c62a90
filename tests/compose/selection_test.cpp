/*
 * Checks Selection on its own, without the workflow's mouse and list rules. For each box it holds
 * a tick and a string of disease codes, and state and caption colour are derived from those two:
 * tick without codes is Normal, tick with codes Abnormal, codes without tick Pending, neither
 * NotExamined. Tests therefore change ticks and codes separately and read back what follows.
 */
#include "compose/selection.h"

#include <gtest/gtest.h>

namespace wolan::compose {
namespace {

TEST(Selection, CodesKeepTickOrderAndAppearOnce)
{
    Selection selection;
    selection.addCode(Liver, diseaseCode(1));
    selection.addCode(Liver, diseaseCode(3));
    selection.addCode(Liver, diseaseCode(2));
    // The string records the order of ticking, not the order of the list: positions 1, 3, 2 give
    // "acb". Removing position 3 takes out the "c" and leaves the others in their order.
    EXPECT_EQ(selection.codes(Liver), QStringLiteral("acb"));
    selection.removeCode(Liver, diseaseCode(3));
    EXPECT_EQ(selection.codes(Liver), QStringLiteral("ab"));

    // A code already held is refused with false, and the string stays as it was.
    EXPECT_FALSE(selection.addCode(Liver, QLatin1Char('a')));
    EXPECT_EQ(selection.codes(Liver), QStringLiteral("ab"));
    EXPECT_TRUE(selection.hasCode(Liver, QLatin1Char('b')));
    EXPECT_FALSE(selection.hasCode(Liver, QLatin1Char('c')));
    selection.clearOrgan(Liver);
    EXPECT_TRUE(selection.codes(Liver).isEmpty());
}

TEST(Selection, OnlyCodesOfTheOrgansListAreTaken)
{
    Selection selection;
    EXPECT_FALSE(selection.addCode(Liver, QLatin1Char('z'))); // 肝脏 has 25 items
    // The accepted codes differ by organ: this list runs on past the letters to digits, while the
    // next organ refuses even "b".
    EXPECT_TRUE(selection.addCode(BodySurface, QLatin1Char('0')));
    EXPECT_FALSE(selection.addCode(Heart, QLatin1Char('b')));
    EXPECT_FALSE(selection.addCode(Ovulation, QLatin1Char('a')));
    EXPECT_FALSE(selection.addCode(PleuralEffusion, QLatin1Char('a')));
    EXPECT_TRUE(selection.codes(Liver).isEmpty());
    EXPECT_TRUE(selection.codes(Ovulation).isEmpty());
}

TEST(Selection, StatesAndCaptionColours)
{
    Selection selection;
    EXPECT_EQ(selection.state(Liver), OrganState::NotExamined);
    EXPECT_EQ(selection.captionColour(Liver), kCaptionBlack);

    selection.setTicked(Liver, true);
    EXPECT_EQ(selection.state(Liver), OrganState::Normal);
    EXPECT_TRUE(selection.isNormal(Liver));
    EXPECT_EQ(selection.captionColour(Liver), kCaptionBlack);

    selection.addCode(Liver, QLatin1Char('b'));
    EXPECT_EQ(selection.state(Liver), OrganState::Abnormal);
    EXPECT_TRUE(selection.isDiseased(Liver));
    EXPECT_EQ(selection.captionColour(Liver), kCaptionBlue);
    // Blue sits in the highest of the three bytes, so the same number read as 0xRRGGBB would be
    // red.
    EXPECT_EQ(kCaptionBlue, 0xFF0000u);

    // Unticking here keeps the codes. The caption follows the codes, not the tick, so it stays
    // blue.
    selection.setTicked(Liver, false);
    EXPECT_EQ(selection.state(Liver), OrganState::Pending);
    EXPECT_FALSE(selection.isNormal(Liver));
    EXPECT_FALSE(selection.isDiseased(Liver));
    EXPECT_EQ(selection.captionColour(Liver), kCaptionBlue);

    // The fluid boxes are blue while ticked.
    EXPECT_EQ(selection.captionColour(Ascites), kCaptionBlack);
    selection.setTicked(Ascites, true);
    EXPECT_EQ(selection.captionColour(Ascites), kCaptionBlue);
    // 测排卵 never has diseases, so it stays black.
    selection.setTicked(Ovulation, true);
    EXPECT_EQ(selection.captionColour(Ovulation), kCaptionBlack);
}

TEST(Selection, ResetEmptiesEverythingButTheCurrentOrgan)
{
    Selection selection;
    for (Box box : allBoxes())
        selection.setTicked(box, true);
    // Two boxes get codes as well as ticks, so the loop below would catch a reset that cleared
    // just one of the two.
    selection.addCode(Uterus, QLatin1Char('y'));
    selection.addCode(SeminalVesicles, QLatin1Char('n'));
    selection.setCurrentOrgan(Uterus);
    selection.reset();
    for (Box box : allBoxes()) {
        EXPECT_FALSE(selection.isTicked(box)) << caption(box).toStdString();
        EXPECT_TRUE(selection.codes(box).isEmpty());
        EXPECT_EQ(selection.captionColour(box), kCaptionBlack);
    }
    EXPECT_EQ(selection.currentOrgan(), int(Uterus));
}

TEST(Selection, StartsEmptyWithNoCurrentOrgan)
{
    const Selection selection;
    EXPECT_EQ(selection.currentOrgan(), 0);
    for (Box box : allBoxes()) {
        EXPECT_FALSE(selection.isTicked(box));
        EXPECT_TRUE(selection.codes(box).isEmpty());
    }
}

} // namespace
} // namespace wolan::compose
