#pragma once
// The live video: a GStreamer pipeline from a V4L2 device (or the test
// pattern) through videoconvert into an appsink. Frames arrive on
// GStreamer's streaming thread; the last one is kept at the source's own
// size and the interface thread is told, at most once per pending frame, so
// a busy window never piles up work. A device that fails while running
// (unplugged, taken away) ends the video and reports it.
//
// Opening does not wait on the interface thread: the pipeline is started
// and the outcome is signalled once the first frame came, the pipeline
// failed, or no frame came in time. The window stays live meanwhile.
#include "capture/source_choice.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <atomic>

typedef struct _GstElement GstElement;
typedef struct _GstAppSink GstAppSink;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;

namespace wolan::capture {

class VideoSource : public QObject {
    Q_OBJECT
public:
    explicit VideoSource(QObject* parent = nullptr);
    ~VideoSource() override;

    // Starts the source (stopping any running one) and returns at once,
    // before the outcome. `opened` then tells it, once for this open unless
    // stop() or another open() comes first: true when the first frame
    // arrived; false, with nothing running, when the device is missing or
    // busy or sends no frame within `firstFrameMs`.
    void open(const SourceChoice& choice, int firstFrameMs = 4000);
    // Also drops an open still waiting for its outcome.
    void stop();
    // Between open() and its outcome.
    bool connecting() const { return m_connecting; }
    // Opened, with frames flowing.
    bool running() const { return m_pipeline != nullptr && !m_connecting; }
    // The device path in use ("" for the test pattern).
    QString devicePath() const { return m_devicePath; }

    // The last frame at the source's size; null before the first one.
    QImage lastFrame() const;
    QSize frameSize() const;
    quint64 frameCount() const { return m_frames.load(); }
    // "save current frame": the last frame as a BMP file. False, leaving
    // the file as it was, when there is no frame or it cannot be written.
    bool saveFrame(const QString& path) const;

signals:
    // The outcome of open().
    void opened(bool ok);
    void frameArrived();
    // The running source broke down; it has been stopped.
    void failed();

private:
    static int onSample(GstAppSink* sink, void* self);
    static int onBusMessage(GstBus* bus, GstMessage* message, void* self);
    void takeSample(GstAppSink* sink);
    void reportFailure(quint64 generation);
    // Builds and starts the pipeline; false, with nothing running, when it
    // cannot.
    bool launch(const SourceChoice& choice);
    void stopPipeline();
    void finishOpen(quint64 generation, bool ok);

    GstElement* m_pipeline = nullptr;
    bool m_connecting = false;
    QTimer* m_firstFrameTimer = nullptr;
    QString m_devicePath;
    mutable QMutex m_mutex;
    QImage m_frame;
    std::atomic<quint64> m_frames{0};
    std::atomic<bool> m_notifyPending{false};
    std::atomic<bool> m_broken{false};
    std::atomic<quint64> m_generation{0};
};

// The device that a choice runs: the remembered one while it exists,
// otherwise the first device found ("" when there is none).
QString resolveDevice(const SourceChoice& choice);

} // namespace wolan::capture
