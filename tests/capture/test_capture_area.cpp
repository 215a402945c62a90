// The capture area: bar positions in both layouts, drags with their clamps,
// the canvas sizes that follow, and the cut-out of a frame.
#include "capture/capture_area.h"

#include <QColor>
#include <QPainter>
#include <gtest/gtest.h>

using namespace wolan::capture;

namespace {

struct DragCase {
    const char* what;
    bool large;
    Area start;
    Bar bar;
    int move;     // pointer movement along the bar's axis
    Area expected;
    int expectedPosition;
};

class BarDrags : public ::testing::TestWithParam<DragCase> {};

} // namespace

TEST(CaptureArea, BarsStandAroundTheAreaInEachLayout)
{
    const Area a{10, 200, 20, 100};
    const BarLayout& s = smallBarLayout();
    EXPECT_EQ(barRect(Bar::Left, a, s), QRect(16, 23, 5, 382));
    EXPECT_EQ(barRect(Bar::Right, a, s), QRect(221, 23, 5, 382));
    EXPECT_EQ(barRect(Bar::Top, a, s), QRect(0, 57, 482, 5));
    EXPECT_EQ(barRect(Bar::Bottom, a, s), QRect(0, 162, 482, 5));
    const BarLayout& l = largeBarLayout();
    EXPECT_EQ(barPosition(Bar::Left, a, l), 43);
    EXPECT_EQ(barPosition(Bar::Right, a, l), 248);
    EXPECT_EQ(barPosition(Bar::Top, a, l), 29);
    EXPECT_EQ(barPosition(Bar::Bottom, a, l), 134);
    EXPECT_EQ(barRect(Bar::Top, a, l).size(), QSize(526, 5));
    EXPECT_EQ(barRect(Bar::Left, a, l).size(), QSize(5, 358));
    // The full area's bars touch the video box from outside.
    const Area full;
    EXPECT_EQ(barPosition(Bar::Left, full, s) + 5, s.videoBox().left());
    EXPECT_EQ(barPosition(Bar::Right, full, s), s.videoBox().right() + 1);
    EXPECT_EQ(barPosition(Bar::Top, full, l) + 5, l.videoBox().top());
    EXPECT_EQ(barPosition(Bar::Bottom, full, l), l.videoBox().bottom() + 1);
}

TEST_P(BarDrags, FollowThePointerWithinTheLimits)
{
    const DragCase& c = GetParam();
    SCOPED_TRACE(c.what);
    const BarLayout& layout = c.large ? largeBarLayout() : smallBarLayout();
    const int pointer = 300;
    BarDrag drag(c.bar, c.start, layout, pointer);
    const Area moved = drag.moveTo(pointer + c.move);
    EXPECT_EQ(moved, c.expected);
    EXPECT_EQ(barPosition(c.bar, moved, layout), c.expectedPosition);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BarDrags,
    ::testing::Values(
        DragCase{"left bar 6 to 106", false, {}, Bar::Left, 100, {100, 358, 0, 343}, 106},
        DragCase{"left bar not below the box", false, {50, 408, 0, 343}, Bar::Left, -80, {0, 458, 0, 343}, 6},
        DragCase{"left bar stops 20 before the right bar", false, {}, Bar::Left, 1000, {443, 15, 0, 343}, 449},
        DragCase{"right bar stops at 469", false, {0, 400, 0, 343}, Bar::Right, 300, {0, 458, 0, 343}, 469},
        DragCase{"right bar stops 20 after the left bar", false, {100, 200, 0, 343}, Bar::Right, -400,
                 {100, 15, 0, 343}, 126},
        DragCase{"top bar moves down", false, {}, Bar::Top, 40, {0, 458, 40, 303}, 77},
        DragCase{"top bar not above 37", false, {0, 458, 10, 333}, Bar::Top, -50, {0, 458, 0, 343}, 37},
        DragCase{"bottom bar stops at 385", false, {0, 458, 0, 300}, Bar::Bottom, 100, {0, 458, 0, 343}, 385},
        DragCase{"bottom bar stops 20 below the top bar", false, {0, 458, 100, 200}, Bar::Bottom, -500,
                 {0, 458, 100, 15}, 157},
        DragCase{"large left bar not below 33", true, {20, 438, 0, 343}, Bar::Left, -100, {0, 458, 0, 343}, 33},
        DragCase{"large right bar stops at 496", true, {0, 300, 0, 343}, Bar::Right, 500, {0, 458, 0, 343}, 496},
        DragCase{"large top bar not above 9", true, {0, 458, 5, 338}, Bar::Top, -30, {0, 458, 0, 343}, 9},
        DragCase{"large bottom bar stops at 357", true, {0, 458, 0, 200}, Bar::Bottom, 500, {0, 458, 0, 343}, 357}));

TEST(CaptureArea, PartnerLimitIsTestedBeforeTheEdge)
{
    // An area narrower than the bars allow (a hand-edited settings file):
    // the partner limit acts and the edge limit is then not applied.
    const BarLayout& s = smallBarLayout();
    BarDrag drag(Bar::Left, Area{0, 5, 0, 343}, s, 0);
    EXPECT_EQ(drag.moveTo(0), (Area{-10, 15, 0, 343}));
}

TEST(CaptureArea, RecomputeFigures)
{
    struct Case {
        QSize raw;
        Area area;
        QSize diagnosis;
        CanvasSizes expected;
    };
    const Case cases[] = {
        // Video-box mode, defaults, small window.
        {QSize(458, 343), {}, QSize(472, 184), {QSize(458, 343), QSize(457, 358), QSize(918, 358)}},
        // Large window.
        {QSize(458, 343), {}, QSize(592, 231), {QSize(458, 343), QSize(457, 358), QSize(917, 358)}},
        // A card frame of 720 by 576: the cut-out keeps the card's size.
        {QSize(720, 576), {}, QSize(472, 184), {QSize(720, 576), QSize(735, 576), QSize(1477, 576)}},
        // A narrow area: the height decides.
        {QSize(458, 343), {100, 100, 0, 343}, QSize(472, 184), {QSize(100, 343), QSize(438, 343), QSize(879, 343)}},
        // Nothing probed yet.
        {QSize(0, 0), {}, QSize(472, 184), {QSize(0, 0), QSize(0, 0), QSize(0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.width());
        EXPECT_EQ(recompute(c.raw, kVideoBoxSize, c.area, c.diagnosis), c.expected);
    }
}

TEST(CaptureArea, CutOutScalesTheAreaToTheFrame)
{
    // A frame whose left half is red and right half blue.
    QImage frame(720, 576, QImage::Format_RGB32);
    frame.fill(Qt::red);
    QPainter(&frame).fillRect(360, 0, 360, 576, Qt::blue);

    const QImage whole = cutOut(frame, frame.size(), kVideoBoxSize, Area{});
    EXPECT_EQ(whole.size(), QSize(720, 576));
    EXPECT_EQ(whole, frame.convertToFormat(QImage::Format_RGB32));

    // The right half of the box is the right half of the frame.
    const QImage right = cutOut(frame, frame.size(), kVideoBoxSize, Area{229, 229, 0, 343});
    EXPECT_EQ(right.size(), QSize(360, 576));
    EXPECT_EQ(QColor(right.pixel(0, 0)), QColor(Qt::blue));
    EXPECT_EQ(QColor(right.pixel(359, 575)), QColor(Qt::blue));

    // A frame of another size is stretched to the raw size first.
    const QImage stretched = cutOut(frame, QSize(458, 343), kVideoBoxSize, Area{0, 229, 0, 343});
    EXPECT_EQ(stretched.size(), QSize(229, 343));
    EXPECT_EQ(QColor(stretched.pixel(5, 5)), QColor(Qt::red));
}
