/*
 * Paints the source's newest frame and limits how often that happens. The frameArrived signal
 * carries no picture: it only schedules an update, and paintEvent fetches lastFrame when it runs,
 * so frames arriving in between are skipped.
 */
#include "capture/widgets/video_box.h"

#include "capture/video_source.h"

#include <QPainter>
#include <QTimer>

namespace wolan::capture {

VideoBox::VideoBox(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent has to cover the whole rectangle on both
    // of its paths.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_sinceUpdate.start();
}

void VideoBox::setSource(VideoSource* source)
{
    m_source = source;
    connect(source, &VideoSource::frameArrived, this, &VideoBox::frameArrived);
}

void VideoBox::frameArrived()
{
    if (m_updateQueued)
        return;
    // A frame 6 ms after the last update waits 15 - 6 = 9 ms; further frames meanwhile return at
    // m_updateQueued.
    const qint64 wait = kPreviewIntervalMs - m_sinceUpdate.elapsed();
    if (wait <= 0) {
        m_sinceUpdate.restart();
        update();
        return;
    }
    m_updateQueued = true;
    QTimer::singleShot(int(wait), this, [this] {
        m_updateQueued = false;
        m_sinceUpdate.restart();
        update();
    });
}

QString VideoBox::shownText() const
{
    return m_source && m_source->connecting() ? kConnectingText : QString();
}

void VideoBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage frame = m_source && m_source->running() ? m_source->lastFrame() : QImage();
    if (frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        const QString text = shownText();
        if (!text.isEmpty()) {
            painter.setPen(Qt::white);
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
        }
        return;
    }
    // Scaled to fill the box, like the capture window's scale mode.
    painter.drawImage(rect(), frame);
    ++m_painted;
}

} // namespace wolan::capture
