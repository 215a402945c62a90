#pragma once
// The live video: a GStreamer pipeline from a V4L2 device (or the test
// pattern) through videoconvert into an appsink. Frames arrive on
// GStreamer's streaming thread; the last one is kept at the source's own
// size and the interface thread is told, at most once per pending frame, so
// a busy window never piles up work. A device that fails while running
// (unplugged, taken away) ends the video and reports it.
#include "capture/source_choice.h"

#include <QImage>
#include <QMutex>
#include <QObject>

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

    // Starts the source (stopping any running one) and waits until the
    // first frame arrives. False, with nothing running, when the device is
    // missing, busy or sends no frame within `firstFrameMs`.
    bool start(const SourceChoice& choice, int firstFrameMs = 4000);
    void stop();
    bool running() const { return m_pipeline != nullptr; }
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
    void frameArrived();
    // The running source broke down; it has been stopped.
    void failed();

private:
    static int onSample(GstAppSink* sink, void* self);
    static int onBusMessage(GstBus* bus, GstMessage* message, void* self);
    void takeSample(GstAppSink* sink);
    void reportFailure(quint64 generation);

    GstElement* m_pipeline = nullptr;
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
