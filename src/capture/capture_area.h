#pragma once
// The capture area: a rectangle inside the video box (in box pixels) that a
// grab keeps, set by dragging four bars around it; and the sizes of the
// canvases that follow from it. Plain values only, so both layouts and the
// tests run the same arithmetic.
#include <QImage>
#include <QRect>
#include <QSize>

namespace wolan::capture {

// The video box shows the live picture at this size in both layouts.
inline constexpr QSize kVideoBoxSize(458, 343);
// Bars closer than this to their partner stop there.
inline constexpr int kMinBarGap = 20;

struct Area {
    int left = 0;     // jtqzb
    int width = 458;  // jtqkd
    int top = 0;      // jtqdb
    int height = 343; // jtqgd
    bool operator==(const Area&) const = default;
};

// Where the bars stand relative to the video group; the offsets put the
// box's top-left corner at (leftOffset + 5, topOffset + 5).
struct BarLayout {
    int leftOffset;    // left bar's x = left + leftOffset
    int rightOffset;   // right bar's x = left + width + rightOffset
    int topOffset;     // top bar's y = top + topOffset
    int bottomOffset;  // bottom bar's y = top + height + bottomOffset
    int rightMax;      // the right bar goes no further right
    int bottomMax;     // the bottom bar goes no further down
    QSize horizontalBar;
    QSize verticalBar;
    int horizontalBarX; // fixed x of the top and bottom bars
    int verticalBarY;   // fixed y of the left and right bars
    QSize diagnosisCanvas;

    QRect videoBox() const { return QRect(QPoint(leftOffset + 5, topOffset + 5), kVideoBoxSize); }
};

const BarLayout& smallBarLayout();
const BarLayout& largeBarLayout();

enum class Bar { Left, Right, Top, Bottom };

// A bar's position: the left edge of a vertical bar, the top edge of a
// horizontal one.
int barPosition(Bar bar, const Area& area, const BarLayout& layout);
QRect barRect(Bar bar, const Area& area, const BarLayout& layout);

// One drag of a bar, from the press to the release. The partner bar's
// limit is tested first; the edge of the box applies only when that one
// did not act.
class BarDrag {
public:
    BarDrag(Bar bar, const Area& start, const BarLayout& layout, int startPointer);

    Bar bar() const { return m_bar; }
    // The area with the bar following the pointer (the pointer coordinate
    // along the bar's axis).
    Area moveTo(int pointer) const;

private:
    Bar m_bar;
    Area m_start;
    const BarLayout& m_layout;
    int m_startPointer;
    int m_startPosition;
};

struct CanvasSizes {
    QSize screenshot;
    QSize merge;
    QSize composition;
    bool operator==(const CanvasSizes&) const = default;
};

// The screenshot, merge and composition canvases for a raw frame of
// `raw` pixels shown in a box of `box` pixels.
CanvasSizes recompute(QSize raw, QSize box, const Area& area, QSize diagnosisCanvas);

// The capture area cut out of a frame: the frame stretched to `raw`, then
// the area scaled from box pixels to raw pixels.
QImage cutOut(const QImage& frame, QSize raw, QSize box, const Area& area);

} // namespace wolan::capture
