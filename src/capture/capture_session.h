#pragma once
// The state of image acquisition that both the video panel and the picture
// panel read: whether the video runs, the capture mode, the raw frame size
// (the raw picture canvas), the capture area and the canvas sizes that
// follow from them; and taking one frame cut to the capture area.
#include "capture/capture_area.h"
#include "capture/picture_writer.h"
#include "capture/source_choice.h"
#include "capture/video_source.h"

#include <QObject>
#include <functional>

namespace wolan::capture {

class CaptureSession : public QObject {
    Q_OBJECT
public:
    // `tempBitmap` is "临时图片.bmp"; `diagnosisCanvas` the size of the
    // layout's diagnosis canvas.
    CaptureSession(QString tempBitmap, QSize diagnosisCanvas, QObject* parent = nullptr);

    VideoSource& source() { return m_source; }
    // Every picture file of acquisition is written by this one worker, in
    // the order the grabs came.
    PictureWriter& writer() { return m_writer; }

    // Connect: starts the chosen source and returns without waiting for it
    // (also while the video runs). When the outcome is known the raw size is
    // probed (card mode, connected) or set to the box, the canvases are
    // recomputed, and connectFinished tells it.
    void connectVideo();
    // Between connectVideo() and its outcome.
    bool connecting() const { return m_source.connecting(); }
    // Stop: while the video runs or is connecting (the connect is then
    // dropped); false when nothing ran.
    bool stopVideo();
    // Shutdown's disconnect.
    void disconnectVideo();
    bool running() const { return m_running; }

    const SourceChoice& choice() const { return m_choice; }
    // A new source or format. When the video runs or is connecting it is
    // connected again at once with it, and the result is true.
    bool setChoice(const SourceChoice& choice);

    bool cardMode() const { return m_cardMode; }
    void setCardMode(bool card);

    const Area& area() const { return m_area; }
    void setArea(const Area& area);

    // Saves the current frame to the temporary bitmap and takes its size
    // as the raw size (0 by 0 when nothing could be saved or read).
    void probeFrameSize();
    void recompute();
    QSize rawSize() const { return m_raw; }
    const CanvasSizes& canvasSizes() const { return m_sizes; }

    // How video-box mode sees the box: what the screen shows inside it.
    void setBoxGrabber(std::function<QImage()> grab) { m_grabBox = std::move(grab); }

    // The capture area of one frame by the mode; null when the video does
    // not run. The temporary bitmap receives the whole frame.
    QImage takeFrame();

signals:
    void runningChanged(bool running);
    // The outcome of connectVideo(): whether the video runs now.
    void connectFinished(bool running);
    void canvasSizesChanged(const CanvasSizes& sizes);
    // The running source failed (device gone); the video is stopped.
    void videoLost();

private:
    void onSourceOpened(bool ok);
    void onSourceFailed();

    VideoSource m_source;
    PictureWriter m_writer;
    QString m_tempBitmap;
    QSize m_diagnosisCanvas;
    SourceChoice m_choice;
    bool m_running = false;
    bool m_cardMode = true;
    Area m_area;
    QSize m_raw;
    CanvasSizes m_sizes;
    std::function<QImage()> m_grabBox;
};

} // namespace wolan::capture
