#pragma once
// The one or two diagnosis pictures of the report and the canvases that join
// them: the composition canvas (the report picture, the shape of the
// diagnosis canvas) and the merge canvas (the shape of one half of it). The
// diagnosis canvas itself shows `shown()`.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

namespace wolan::capture {

// Fills the canvas white and draws the picture into it, stretched to the
// canvas's width or height with its proportions kept and centred on the
// other axis. A null picture leaves the canvas white.
void fitInto(const QImage& picture, QImage& canvas);

class DiagnosisPictures {
public:
    enum Arrangement { Single = -1, PreviousLeft = 0, CurrentLeft = 1 };

    DiagnosisPictures();

    // New canvas sizes (after a recompute); the report picture is drawn
    // again at the new size, so nothing put before is lost.
    void setCanvasSizes(QSize composition, QSize merge);

    // A picture put on the diagnosis canvas; `rightOfMiddle` tells on which
    // side of the canvas's middle the pointer was.
    void put(const QByteArray& bytes, bool rightOfMiddle);
    // A double click at x on a canvas `width` pixels wide.
    void removeAt(int x, int width);
    // "清空图片" and "新建": both pictures go.
    void clear();
    // "新建" with a right click: the previous picture goes and both canvases
    // are blanked; the current one is kept for the grab that follows.
    void clearFirst();
    // A grab straight into the diagnosis picture: the current picture
    // becomes `picture` (its file's bytes), shown alone.
    void setCurrent(const QImage& picture, const QByteArray& bytes);

    // The pictures on the report, left to right, at the size they were
    // grabbed: one, two or none.
    QList<QImage> pictures() const;

    const QByteArray& current() const { return m_current; }
    const QByteArray& previous() const { return m_previous; }
    Arrangement arrangement() const { return m_arrangement; }
    const QImage& composition() const { return m_composition; }
    const QImage& merge() const { return m_merge; }
    // What the diagnosis canvas shows; null when it is empty.
    const QImage& shown() const { return m_shown; }
    // A picture was put and not removed: the canvases are more than white.
    bool holdsPicture() const { return !pictures().isEmpty(); }

private:
    void drawPair();
    void showSingle();
    void blankCanvases();

    QByteArray m_current;
    QByteArray m_previous;
    QImage m_currentImage;
    QImage m_previousImage;
    Arrangement m_arrangement = Single;
    QImage m_composition;
    QImage m_merge;
    QImage m_shown;
};

} // namespace wolan::capture
