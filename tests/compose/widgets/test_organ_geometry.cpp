// Where the quick template's organ boxes, command buttons and disease box
// stand in each layout: every box inside its page and clear of the others,
// and the places and names the window tests rely on.
#include "compose/widgets/organ_geometry.h"

#include <gtest/gtest.h>

namespace wolan::organs {
namespace {

using namespace compose;

// Checks the template's geometry in two ways: general rules run over every box in both layouts,
// and exact coordinates for a sample of boxes, buttons and disease frame positions. The rules
// catch a box that leaves its page or covers another, while the samples catch a shift that would
// still satisfy the rules. Moving a sampled control therefore means changing its numbers here as
// well.
TEST(OrganGeometry, BoxesFitTheirPagesWithoutOverlapping)
{
    for (Layout layout : {Layout::Small, Layout::Large}) {
        // Box rectangles are relative to their page, so the page keeps the tab's size but starts
        // at 0,0.
        const QRect page(QPoint(0, 0), templateTabRect(layout).size());
        for (Box box : allBoxes()) {
            SCOPED_TRACE(controlName(box, layout).toStdString());
            EXPECT_TRUE(page.contains(boxRect(layout, box)));
            for (Box other : allBoxes()) {
                // Boxes on different pages may share coordinates, so just those on the same page
                // are compared. Touching edges pass: a box at x 24 with width 48 covers 24 to 71,
                // and a neighbour may start at 72.
                if (other != box && boxPage(layout, other) == boxPage(layout, box))
                    EXPECT_FALSE(boxRect(layout, box).intersects(boxRect(layout, other)))
                        << controlName(other, layout).toStdString();
            }
        }
    }
}

TEST(OrganGeometry, PlacesOfSomeBoxes)
{
    EXPECT_EQ(boxRect(Layout::Small, Liver), QRect(24, 12, 48, 24));
    EXPECT_EQ(boxPage(Layout::Small, Liver), 0);
    EXPECT_EQ(boxRect(Layout::Small, RightEye), QRect(277, 12, 48, 24));
    EXPECT_EQ(boxPage(Layout::Small, RightEye), 1);
    EXPECT_EQ(boxRect(Layout::Small, Ascites), QRect(339, 46, 48, 24));
    EXPECT_EQ(boxRect(Layout::Small, MidLatePregnancy), QRect(213, 112, 48, 24));
    EXPECT_EQ(boxRect(Layout::Large, Prostate), QRect(547, 40, 48, 28));
    EXPECT_EQ(boxRect(Layout::Large, Ascites), QRect(103, 200, 48, 28));
    // With a single page in the large layout, the overlap test above compares every pair of its
    // boxes.
    for (Box box : allBoxes())
        EXPECT_EQ(boxPage(Layout::Large, box), 0);
}

TEST(OrganGeometry, DiseaseFrameOpensAboveTheOrganBox)
{
    // The sums keep the box's own corner visible: Liver stands at 24,12 in the small layout, which
    // puts the frame at 91,294.
    EXPECT_EQ(diseaseFramePosition(Layout::Small, Liver), QPoint(10 + 67 + 24 - 10, 517 + 12 - 240 + 5));
    EXPECT_EQ(diseaseFramePosition(Layout::Small, BodySurface), QPoint(10 + 67 + 213 - 10, 517 + 46 - 240 + 5));
    EXPECT_EQ(diseaseFramePosition(Layout::Large, Liver), QPoint(10 + 29, 522 + 40 - 240 + 4));
    EXPECT_EQ(diseaseFramePosition(Layout::Large, MidLatePregnancy), QPoint(10 + 547, 522 + 160 - 240 + 4));
}

TEST(OrganGeometry, CommandButtons)
{
    EXPECT_EQ(prefixedName(Layout::Small, buttonName(CatalogueButton::ClearSelection)), QStringLiteral("小清空选择按钮"));
    EXPECT_EQ(prefixedName(Layout::Large, buttonName(CatalogueButton::QuickConclusion)), QStringLiteral("大快速结论按钮"));
    EXPECT_EQ(prefixedName(Layout::Small, buttonName(CatalogueButton::QuickRemark)), QStringLiteral("小快速备注按钮"));
    EXPECT_EQ(buttonRect(CatalogueButton::QuickRemark, Layout::Small), QRect(7, 119, 60, 26));
    EXPECT_EQ(buttonRect(CatalogueButton::QuickFindings, Layout::Small), QRect(7, 51, 60, 26));
    EXPECT_EQ(buttonRect(CatalogueButton::ClearSelection, Layout::Large), QRect(327, 243, 64, 28));
    EXPECT_EQ(buttonRect(CatalogueButton::QuickRemark, Layout::Large), QRect(543, 243, 64, 28));
    EXPECT_EQ(prefixedName(Layout::Large, diseaseBoxNames().confirmButton), QStringLiteral("大确认并退出按钮"));
    EXPECT_EQ(prefixedName(Layout::Small, diseaseBoxNames().frame), QStringLiteral("小疾病选择外形框"));
}

} // namespace
} // namespace wolan::organs
