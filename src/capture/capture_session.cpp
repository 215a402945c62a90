/*
 * Runs the video source and turns its frames into cut pictures. Opening is asynchronous:
 * connectVideo only starts it, and onSourceOpened then settles the raw size and the canvases
 * before it emits the outcome. takeFrame depends on that raw size, queues the whole frame for the
 * writer and returns the cut.
 */
#include "capture/capture_session.h"

#include "capture/picture_folder.h"
#include "platform/folders.h"

#include <QImageReader>

namespace wolan::capture {

CaptureSession::CaptureSession(QString tempBitmap, QSize diagnosisCanvas, QObject* parent)
    : QObject(parent), m_tempBitmap(std::move(tempBitmap)), m_diagnosisCanvas(diagnosisCanvas)
{
    connect(&m_source, &VideoSource::opened, this, &CaptureSession::onSourceOpened);
    connect(&m_source, &VideoSource::failed, this, &CaptureSession::onSourceFailed);
}

void CaptureSession::connectVideo()
{
    // Until the source answers, takeFrame returns null; no runningChanged is emitted for this
    // change.
    m_running = false;
    m_source.open(m_choice);
}

void CaptureSession::onSourceOpened(bool ok)
{
    m_running = ok;
    if (m_running && m_cardMode)
        probeFrameSize();
    else
        m_raw = kVideoBoxSize;
    recompute();
    emit runningChanged(m_running);
    emit connectFinished(m_running);
}

bool CaptureSession::stopVideo()
{
    if (!m_running && !m_source.connecting())
        return false;
    m_source.stop();
    m_running = false;
    emit runningChanged(false);
    return true;
}

void CaptureSession::disconnectVideo()
{
    m_source.stop();
    m_running = false;
}

void CaptureSession::onSourceFailed()
{
    // A failure after stopVideo or disconnectVideo is not reported as lost video.
    if (!m_running)
        return;
    m_running = false;
    emit runningChanged(false);
    emit videoLost();
}

bool CaptureSession::setChoice(const SourceChoice& choice)
{
    m_choice = choice;
    if (!m_running && !m_source.connecting())
        return false;
    connectVideo();
    return true;
}

void CaptureSession::setCardMode(bool card)
{
    m_cardMode = card;
    if (card)
        probeFrameSize();
    else
        m_raw = kVideoBoxSize;
    recompute();
}

// Only stores the area: takeFrame uses it at once, but the canvas sizes wait for recompute().
void CaptureSession::setArea(const Area& area)
{
    m_area = area;
}

void CaptureSession::probeFrameSize()
{
    // A frame that cannot be saved leaves the file as it was; the size is
    // then that of whatever picture the file holds.
    m_writer.waitFor(m_tempBitmap);
    m_source.saveFrame(m_tempBitmap);
    // Reads the size through the reader without decoding the picture. A size of 0 by 0 makes later
    // cuts null.
    const QSize size = QImageReader(m_tempBitmap).size();
    m_raw = size.isValid() ? size : QSize(0, 0);
}

void CaptureSession::recompute()
{
    const CanvasSizes sizes = capture::recompute(m_raw, kVideoBoxSize, m_area, m_diagnosisCanvas);
    m_sizes = sizes;
    emit canvasSizesChanged(m_sizes);
}

QImage CaptureSession::takeFrame()
{
    if (!m_running)
        return {};
    QImage frame;
    if (m_cardMode) {
        frame = m_source.lastFrame();
    } else if (m_grabBox) {
        frame = m_grabBox();
        // Scaling to the box size matches m_raw in this mode, so cutOut copies directly instead of
        // stretching again.
        if (!frame.isNull() && frame.size() != kVideoBoxSize)
            frame = frame.scaled(kVideoBoxSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (frame.isNull())
        return {};
    m_writer.write(m_tempBitmap, frame);
    return cutOut(frame, m_raw, kVideoBoxSize, m_area);
}

} // namespace wolan::capture
