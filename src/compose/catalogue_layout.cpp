/*
 * Gives the positions, sizes and names of the quick template's parts for the small and the large
 * layout. The values are mostly fixed pixel numbers chosen by layout, and no state is kept.
 * diseaseFramePosition builds on the other functions, adding up their rectangles, so moving the
 * group or a tab moves the disease frame too.
 */
#include "compose/catalogue_layout.h"

#include "compose/catalogue_data.h"

namespace wolan::compose {

namespace {

constexpr int kSmallBoxWidth = 48;
constexpr int kSmallBoxHeight = 24;
constexpr int kLargeBoxWidth = 48;
constexpr int kLargeBoxHeight = 28;

const detail::BoxPlace& placeOf(Layout layout, Box box)
{
    const auto& entry = detail::boxEntry(box);
    return layout == Layout::Small ? entry.smallPlace : entry.largePlace;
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
    const auto& place = placeOf(layout, box);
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
    // Reached only by a value outside the four buttons, which gets an empty caption.
    return {};
}

QString buttonControlName(CatalogueButton button, Layout layout)
{
    // The name is built from the caption, so changing a caption also renames the control: 清空选择
    // becomes 清空选择按钮 behind the layout's prefix.
    return prefixedName(layout, buttonCaption(button) + QStringLiteral("按钮"));
}

QRect buttonRect(CatalogueButton button, Layout layout)
{
    // The enumerator's value is the button's place in the row or column and indexes kTops
    // unchecked, so the values have to stay 0 to 3.
    const int order = int(button);
    if (layout == Layout::Small) {
        // At x 7, clear of the tab control that starts at 67 (at x 14 the
        // buttons would reach 7 pixels into it).
        static constexpr int kTops[] = {18, 51, 85, 119};
        return QRect(7, kTops[order], 60, 26);
    }
    // A step of 72 with a width of 64 leaves gaps of 8: the left edges are 327, 399, 471 and 543.
    return QRect(327 + 72 * order, 243, 64, 28);
}

DiseaseBoxNames diseaseBoxNames(Layout layout)
{
    const QString prefix = layoutPrefix(layout);
    // These names are written out, not built from the captions below, so changing a caption leaves
    // them as they are.
    return {prefix + QStringLiteral("疾病选择外形框"), prefix + QStringLiteral("疾病选择列表框"),
            prefix + QStringLiteral("清空所有项按钮"), prefix + QStringLiteral("确认并退出按钮")};
}

QRect diseaseListRect()
{
    return QRect(1, 1, 214, 206);
}

QRect diseaseClearButtonRect()
{
    // The list ends at y 1 + 206 = 207, which leaves 4 pixels above both buttons.
    return QRect(6, 211, 80, 24);
}

QRect diseaseConfirmButtonRect()
{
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
        // The sums reduce to x = 10 + 67 - 10 + organ.left() = organ.left() + 67 and y =
        // organ.top() + 522 - kDiseaseFrameHeight.
        return QPoint(group.left() + templateTabRect(Layout::Small).left() + organ.left() - 10,
                      group.top() + organ.top() - kDiseaseFrameHeight + 5);
    }
    const QRect tab = templateTabRect(Layout::Large);
    // No group offset is added here. The frame's bottom edge comes to 522 + organ.top() + 4, so it
    // reaches 4 pixels past the sum of the two tops.
    return QPoint(tab.left() + organ.left(), tab.top() + organ.top() - kDiseaseFrameHeight + 4);
}

} // namespace wolan::compose
