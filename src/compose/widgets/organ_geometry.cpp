// Where the quick template's controls stand in each window layout: the
// organ boxes' table and the places of the group, the tab control, the
// command buttons and the disease box.
#include "compose/widgets/organ_geometry.h"

#include <iterator>

namespace wolan::organs {

using namespace compose;

namespace {

constexpr int kSmallBoxWidth = 48;
constexpr int kSmallBoxHeight = 24;
constexpr int kLargeBoxWidth = 48;
constexpr int kLargeBoxHeight = 28;

struct BoxPlace {
    int page; // tab page, 0 = first
    int x;
    int y;
};

// A box has one place for each layout. In the small layout two boxes may share a place if their
// pages differ: Liver and Intestine both stand at (24, 12), on pages 0 and 1. In the large layout
// every row has page 0.
struct BoxPlaces {
    Box box;
    BoxPlace small;
    BoxPlace large;
};

// One row per organ box, in box order.
constexpr BoxPlaces kPlaces[] = {
    {RightEye, {1, 277, 12}, {0, 29, 120}},
    {LeftEye, {1, 340, 12}, {0, 103, 120}},
    {Carotid, {1, 24, 46}, {0, 177, 120}},
    {Thyroid, {0, 276, 46}, {0, 103, 80}},
    {RightBreast, {0, 276, 79}, {0, 473, 120}},
    {LeftBreast, {0, 339, 79}, {0, 547, 120}},
    {Heart, {0, 339, 46}, {0, 29, 80}},
    {Liver, {0, 24, 12}, {0, 29, 40}},
    {Gallbladder, {0, 87, 12}, {0, 103, 40}},
    {Pancreas, {0, 150, 12}, {0, 177, 40}},
    {Spleen, {0, 213, 12}, {0, 251, 40}},
    {RightKidney, {0, 276, 12}, {0, 325, 40}},
    {LeftKidney, {0, 339, 12}, {0, 399, 40}},
    {Bladder, {0, 24, 46}, {0, 473, 40}},
    {Prostate, {0, 87, 46}, {0, 547, 40}},
    {SeminalVesicles, {1, 87, 12}, {0, 399, 80}},
    {RightTestis, {1, 150, 12}, {0, 473, 80}},
    {LeftTestis, {1, 213, 12}, {0, 547, 80}},
    {Stomach, {0, 150, 46}, {0, 177, 80}},
    {Intestine, {1, 24, 12}, {0, 251, 80}},
    {Appendix, {0, 213, 46}, {0, 325, 80}},
    {Uterus, {0, 24, 79}, {0, 29, 160}},
    {RightAdnexa, {0, 87, 79}, {0, 103, 160}},
    {LeftAdnexa, {0, 150, 79}, {0, 177, 160}},
    {Ovulation, {0, 213, 79}, {0, 251, 160}},
    {VeryEarlyPregnancy, {0, 24, 112}, {0, 325, 160}},
    {EarlyPregnancy, {0, 87, 112}, {0, 399, 160}},
    {EarlyMidPregnancy, {0, 150, 112}, {0, 473, 160}},
    {MidLatePregnancy, {0, 213, 112}, {0, 547, 160}},
    {RightLegVessels, {1, 87, 46}, {0, 251, 120}},
    {LeftLegVessels, {1, 150, 46}, {0, 325, 120}},
    {BodySurface, {1, 213, 46}, {0, 399, 120}},
    {PleuralEffusion, {1, 276, 46}, {0, 29, 200}},
    {Ascites, {1, 339, 46}, {0, 103, 200}},
};

// A missing row would let placeOf() read past the end of the table.
static_assert(std::size(kPlaces) == compose::kBoxCount);

// Runs at compile time. The size check above would not notice two swapped rows, which would give
// one organ the place of another.
constexpr bool rowsInBoxOrder()
{
    for (int i = 0; i < compose::kBoxCount; ++i) {
        if (kPlaces[i].box != compose::kFirstBox + i)
            return false;
    }
    return true;
}
static_assert(rowsInBoxOrder(), "placeOf() indexes the table by box value");

// The box value less kFirstBox is the row, so `box` must be one of the catalogue's boxes; nothing
// checks this at run time. The reference points into the constant table and stays valid.
const BoxPlace& placeOf(Layout layout, Box box)
{
    const BoxPlaces& places = kPlaces[box - compose::kFirstBox];
    return layout == Layout::Small ? places.small : places.large;
}

} // namespace

QRect quickGroupRect()
{
    return QRect(10, 517, 460, 154);
}

QRect templateTabRect(Layout layout)
{
    return layout == Layout::Small ? QRect(67, 7, 388, 136) : QRect(10, 522, 617, 281);
}

// 118 + 18 = 136 is also the height of the small tab control, so the button ends flush with its
// bottom. The lowest box above it, LeftBreast, ends at 79 + 24 = 103.
QRect pageButtonRect()
{
    return QRect(362, 118, 18, 18);
}

int boxPage(Layout layout, Box box)
{
    return placeOf(layout, box).page;
}

QRect boxRect(Layout layout, Box box)
{
    const BoxPlace& place = placeOf(layout, box);
    if (layout == Layout::Small)
        return QRect(place.x, place.y, kSmallBoxWidth, kSmallBoxHeight);
    return QRect(place.x, place.y, kLargeBoxWidth, kLargeBoxHeight);
}

QString buttonCaption(CatalogueButton button)
{
    switch (button) {
    case CatalogueButton::ClearSelection:
        return QStringLiteral("清空选择");
    case CatalogueButton::QuickFindings:
        return QStringLiteral("快速描述");
    case CatalogueButton::QuickConclusion:
        return QStringLiteral("快速结论");
    case CatalogueButton::QuickRemark:
        return QStringLiteral("快速备注");
    }
    // Reached only with a value outside the enum; buttonName() then returns the bare suffix.
    return {};
}

QString buttonName(CatalogueButton button)
{
    return buttonCaption(button) + QStringLiteral("按钮");
}

QRect buttonRect(CatalogueButton button, Layout layout)
{
    // The enum's value is the button's position, so reordering CatalogueButton moves the buttons
    // on screen. It must stay within 0 to 3, the range of kTops.
    const int order = int(button);
    if (layout == Layout::Small) {
        // At x 7, clear of the tab control that starts at 67 (at x 14 the
        // buttons would reach 7 pixels into it).
        static constexpr int kTops[] = {18, 51, 85, 119};
        return QRect(7, kTops[order], 60, 26);
    }
    // The buttons start at 327, 399, 471 and 543. Each is 64 wide, which leaves gaps of 8, and the
    // last ends at 607, inside the tab control's width of 617.
    return QRect(327 + 72 * order, 243, 64, 28);
}

DiseaseBoxNames diseaseBoxNames()
{
    // Filled by position: all four members are QStrings, so a swapped pair would still compile and
    // name the wrong controls.
    return {QStringLiteral("疾病选择外形框"), QStringLiteral("疾病选择列表框"), QStringLiteral("清空所有项按钮"),
            QStringLiteral("确认并退出按钮")};
}

QRect diseaseListRect()
{
    // One pixel in from the left, top and right edges (1 + 214 + 1 = 216), which leaves the
    // frame's outline uncovered.
    return QRect(1, 1, 214, 206);
}

QRect diseaseClearButtonRect()
{
    return QRect(6, 211, 80, 24);
}

QRect diseaseConfirmButtonRect()
{
    // 130 + 80 = 210 leaves 6 pixels to the frame's right edge, the same margin as the clear
    // button has on the left.
    return QRect(130, 211, 80, 24);
}

QString diseaseClearButtonCaption()
{
    return QStringLiteral("清空所有项");
}

QString diseaseConfirmButtonCaption()
{
    return QStringLiteral("确认并退出");
}

QPoint diseaseFramePosition(Layout layout, Box box)
{
    const QRect organ = boxRect(layout, box);
    if (layout == Layout::Small) {
        // Horizontally the tab control's left counts, vertically its top does
        // not; the frame's bottom edge then sits just above the box.
        const QRect group = quickGroupRect();
        // Example, Liver at (24, 12): x = 10 + 67 + 24 - 10 = 91 and y = 517 + 12 - 240 + 5 = 294.
        // The frame ends at 534, while the box starts at 517 + 7 + 12 = 536.
        return QPoint(group.left() + templateTabRect(Layout::Small).left() + organ.left() - 10,
                      group.top() + organ.top() - kDiseaseFrameHeight + 5);
    }
    const QRect tab = templateTabRect(Layout::Large);
    // Example, Liver at (29, 40): x = 10 + 29 = 39 and y = 522 + 40 - 240 + 4 = 326. The frame
    // ends at 566, four pixels below the top of the box at 562.
    return QPoint(tab.left() + organ.left(), tab.top() + organ.top() - kDiseaseFrameHeight + 4);
}

} // namespace wolan::organs
