/*
 * Turns the places of four bars into a capture rectangle in box pixels, and that rectangle into
 * canvas sizes and a cut picture in raw pixels. barPosition maps an area to a bar's place, and
 * BarDrag::moveTo goes the other way for the dragged bar, holding the opposite edge still. cutOut
 * takes its size from recompute, so the cut follows the same scaling as the screenshot canvas.
 */
#include "capture/capture_area.h"

#include <QPainter>

namespace wolan::capture {

const BarLayout& smallBarLayout()
{
    // rightMax and bottomMax are the bars' places for the whole 458 by 343 box: 458 + 11 = 469 and
    // 343 + 42 = 385. A changed offset needs its maximum changed too.
    static const BarLayout layout{6, 11, 37, 42, 469, 385, QSize(482, 5), QSize(5, 382), 0, 23, QSize(472, 184)};
    return layout;
}

const BarLayout& largeBarLayout()
{
    static const BarLayout layout{33, 38, 9, 14, 496, 357, QSize(526, 5), QSize(5, 358), 4, 7, QSize(592, 231)};
    return layout;
}

int barPosition(Bar bar, const Area& a, const BarLayout& l)
{
    switch (bar) {
    case Bar::Left: return a.left + l.leftOffset;
    case Bar::Right: return a.left + a.width + l.rightOffset;
    case Bar::Top: return a.top + l.topOffset;
    case Bar::Bottom: return a.top + a.height + l.bottomOffset;
    }
    return 0;
}

QRect barRect(Bar bar, const Area& area, const BarLayout& l)
{
    const int p = barPosition(bar, area, l);
    if (bar == Bar::Left || bar == Bar::Right)
        return QRect(QPoint(p, l.verticalBarY), l.verticalBar);
    return QRect(QPoint(l.horizontalBarX, p), l.horizontalBar);
}

// The layout is kept by reference and must outlive the drag, as the two static layouts do.
BarDrag::BarDrag(Bar bar, const Area& start, const BarLayout& layout, int startPointer)
    : m_bar(bar), m_start(start), m_layout(layout), m_startPointer(startPointer),
      m_startPosition(barPosition(bar, start, layout))
{
}

// Works from the area at the press, so a clamped move leaves no trace in the next. Small layout,
// whole box: the left bar starts at 6, the right one stands at 469, so the left stops at 449,
// giving left = 443 and width = 15.
Area BarDrag::moveTo(int pointer) const
{
    const BarLayout& l = m_layout;
    int p = m_startPosition + (pointer - m_startPointer);
    Area a = m_start;
    switch (m_bar) {
    case Bar::Left: {
        const int limit = barPosition(Bar::Right, m_start, l) - kMinBarGap;
        if (p > limit)
            p = limit;
        else if (p < l.leftOffset)
            p = l.leftOffset;
        a.left = p - l.leftOffset;
        a.width = m_start.width - (p - m_startPosition);
        break;
    }
    case Bar::Top: {
        const int limit = barPosition(Bar::Bottom, m_start, l) - kMinBarGap;
        if (p > limit)
            p = limit;
        else if (p < l.topOffset)
            p = l.topOffset;
        a.top = p - l.topOffset;
        a.height = m_start.height - (p - m_startPosition);
        break;
    }
    case Bar::Right: {
        const int limit = barPosition(Bar::Left, m_start, l) + kMinBarGap;
        if (p < limit)
            p = limit;
        else if (p > l.rightMax)
            p = l.rightMax;
        a.width = m_start.width + (p - m_startPosition);
        break;
    }
    case Bar::Bottom: {
        const int limit = barPosition(Bar::Top, m_start, l) + kMinBarGap;
        if (p < limit)
            p = limit;
        else if (p > l.bottomMax)
            p = l.bottomMax;
        a.height = m_start.height + (p - m_startPosition);
        break;
    }
    }
    return a;
}

CanvasSizes recompute(QSize raw, QSize box, const Area& area, QSize diag)
{
    CanvasSizes s;
    if (box.isEmpty() || diag.isEmpty())
        return s;
    const int w = int(double(raw.width()) * area.width / box.width());
    const int h = int(double(raw.height()) * area.height / box.height());
    s.screenshot = QSize(w, h);
    const int half = (diag.width() - 2) / 2;
    const int H = diag.height();
    int c = 0;
    int m = 0;
    // Compares h / w with H / half by cross products, in 64 bits against overflow. For w = 720, h
    // = 576 and a 472 by 184 diagnosis canvas, half is 235 and 135360 is not below 132480: the
    // height leads, with c = 576 and m = 735.
    if (qint64(h) * half < qint64(w) * H) {
        c = int(w * (double(H) / half));
        m = int(c * (double(half) / H));
    } else {
        c = h;
        m = int(h * (double(half) / H));
    }
    s.composition = QSize(int((double(diag.width()) / diag.height()) * c), c);
    s.merge = QSize(m, c);
    return s;
}

QImage cutOut(const QImage& frame, QSize raw, QSize box, const Area& area)
{
    const CanvasSizes sizes = recompute(raw, box, area, QSize(2, 2));
    if (sizes.screenshot.isEmpty() || frame.isNull())
        return {};
    const int x = int(double(raw.width()) * area.left / box.width());
    const int y = int(double(raw.height()) * area.top / box.height());
    const QRect rect(QPoint(x, y), sizes.screenshot);
    // A frame of the raw size is cut directly; another is stretched first,
    // as the raw picture canvas would.
    if (frame.size() == raw)
        return frame.copy(rect).convertToFormat(QImage::Format_RGB32);
    QImage stretched(raw, QImage::Format_RGB32);
    stretched.fill(Qt::white);
    {
        QPainter painter(&stretched);
        painter.drawImage(QRect(QPoint(0, 0), raw), frame);
    }
    return stretched.copy(rect);
}

} // namespace wolan::capture
