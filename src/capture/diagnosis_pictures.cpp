/*
 * Holds up to two decoded pictures, the current and the previous one, and paints them side by side
 * on a composition canvas. put() moves the current picture into the previous slot, and whether the
 * previous bytes are empty decides between a single picture and a pair. A pair is drawn half by
 * half through the merge canvas, a lone picture straight into the composition. The canvases are
 * null until setCanvasSizes() gets usable sizes; until then drawing is skipped, while the pictures
 * themselves are kept.
 */
#include "capture/diagnosis_pictures.h"

#include "capture/picture_decode.h"

#include <QPainter>

namespace wolan::capture {

namespace {

// An empty size gives a null image, which the drawing functions take to mean that there is no
// canvas yet.
QImage whiteCanvas(QSize size)
{
    if (size.isEmpty())
        return {};
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    return canvas;
}

} // namespace

void fitInto(const QImage& picture, QImage& canvas)
{
    if (canvas.isNull())
        return;
    canvas.fill(Qt::white);
    if (picture.isNull())
        return;
    const double W = picture.width();
    const double H = picture.height();
    const int w = canvas.width();
    const int h = canvas.height();
    QRect target;
    // The picture is relatively wider than the canvas, so it fills the width. An 800x400 picture
    // on a 400x300 canvas compares 2.0 with 1.33, is drawn 200 high and starts at y = 50.
    if (W / H >= double(w) / h) {
        const int drawn = int(H / W * w);
        target = QRect(0, int((h - drawn) / 2.0), w, drawn);
    } else {
        const int drawn = int(W / H * h);
        target = QRect(int((w - drawn) / 2.0), 0, drawn, h);
    }
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
}

DiagnosisPictures::DiagnosisPictures() = default;

void DiagnosisPictures::setCanvasSizes(QSize composition, QSize merge)
{
    if (composition == m_composition.size() && merge == m_merge.size())
        return;
    m_composition = whiteCanvas(composition);
    m_merge = whiteCanvas(merge);
    if (!m_previous.isEmpty())
        drawPair();
    else if (!m_current.isEmpty())
        fitInto(m_currentImage, m_composition);
}

void DiagnosisPictures::put(const QByteArray& bytes, bool rightOfMiddle)
{
    // The shift has to come before m_current is overwritten; the picture that was previous until
    // now drops out.
    m_previous = m_current;
    m_previousImage = m_currentImage;
    m_current = bytes;
    m_currentImage = decodePicture(bytes);
    // The bytes are tested, not the image, so an earlier picture that could not be decoded still
    // takes its half, which stays white.
    if (m_previous.isEmpty()) {
        m_arrangement = Single;
        showSingle();
        return;
    }
    m_arrangement = rightOfMiddle ? PreviousLeft : CurrentLeft;
    drawPair();
    // The copy shares its pixels only until the composition is painted again, so m_shown keeps
    // this pair.
    m_shown = m_composition;
}

void DiagnosisPictures::drawPair()
{
    if (m_composition.isNull() || m_merge.isNull())
        return;
    m_composition.fill(Qt::white);
    const QImage& left = m_arrangement == CurrentLeft ? m_currentImage : m_previousImage;
    const QImage& right = m_arrangement == CurrentLeft ? m_previousImage : m_currentImage;
    QPainter painter(&m_composition);
    // One merge canvas serves both halves, so the left one must be on the composition before the
    // right one overwrites it.
    fitInto(left, m_merge);
    painter.drawImage(0, 0, m_merge);
    fitInto(right, m_merge);
    painter.drawImage(m_composition.width() - m_merge.width() + 1, 0, m_merge);
}

void DiagnosisPictures::showSingle()
{
    fitInto(m_currentImage, m_composition);
    // A single picture is shown at its own size; only the composition gets the fitted version.
    m_shown = m_currentImage;
}

void DiagnosisPictures::blankCanvases()
{
    m_shown = QImage();
    if (!m_composition.isNull())
        m_composition.fill(Qt::white);
    if (!m_merge.isNull())
        m_merge.fill(Qt::white);
}

void DiagnosisPictures::removeAt(int x, int width)
{
    blankCanvases();
    if (m_previous.isEmpty()) {
        m_current.clear();
        m_currentImage = QImage();
        m_arrangement = Single;
        return;
    }
    // With width 400 the middle is 200 and x can hit it; with width 401 it is 200.5, which no
    // whole x equals.
    const double middle = width / 2.0;
    if (x == middle)
        return; // neither half: the canvases stay blank, the pictures stay
    const bool rightGoes = x > middle;
    // The picture on the clicked side goes; in arrangement 0 the current
    // stands right, in arrangement 1 it stands left.
    const bool currentGoes = rightGoes == (m_arrangement == PreviousLeft);
    // The remaining picture moves into the current slot, because the rest of the class expects a
    // lone picture there.
    if (currentGoes) {
        m_current = m_previous;
        m_currentImage = m_previousImage;
    }
    m_previous.clear();
    m_previousImage = QImage();
    m_arrangement = Single;
    showSingle();
}

void DiagnosisPictures::clear()
{
    m_current.clear();
    m_previous.clear();
    m_currentImage = QImage();
    m_previousImage = QImage();
    m_arrangement = Single;
    blankCanvases();
}

void DiagnosisPictures::clearFirst()
{
    // The current bytes stay, so a put() after this would still make a pair, while setCurrent()
    // replaces them.
    m_previous.clear();
    m_previousImage = QImage();
    m_arrangement = Single;
    blankCanvases();
}

void DiagnosisPictures::setCurrent(const QImage& picture, const QByteArray& bytes)
{
    m_current = bytes;
    m_currentImage = picture;
    if (m_previous.isEmpty())
        m_arrangement = Single;
    showSingle();
}

QList<QImage> DiagnosisPictures::pictures() const
{
    if (m_arrangement == Single)
        return m_currentImage.isNull() ? QList<QImage>() : QList<QImage> {m_currentImage};
    const QImage& left = m_arrangement == CurrentLeft ? m_currentImage : m_previousImage;
    const QImage& right = m_arrangement == CurrentLeft ? m_previousImage : m_currentImage;
    QList<QImage> both;
    for (const QImage& picture : {left, right}) {
        if (!picture.isNull())
            both << picture;
    }
    return both;
}

} // namespace wolan::capture
