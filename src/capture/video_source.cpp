/*
 * Runs a GStreamer pipeline from a V4L2 device or a test pattern into an appsink and keeps the
 * newest frame as an image. open() launches it, and the first frame, a failure or the timer
 * settles the attempt in finishOpen(). Samples and bus messages come in on GStreamer's threads,
 * which store the frame under m_mutex, set flags and post queued calls to this object's thread.
 * The calls that settle an attempt or report a failure carry a generation number, which stop()
 * raises, so a call posted before a later stop() has no effect.
 */
#include "capture/video_source.h"

#include "capture/device_catalogue.h"
#include "capture/gst_init.h"
#include "capture/picture_folder.h"
#include "platform/folders.h"

#include <QFileInfo>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

namespace wolan::capture {

namespace {

// The bin takes ownership of the element, so releasing the pipeline frees it too. Null means that
// the factory is not available.
GstElement* makeElement(const char* factory, GstElement* bin)
{
    GstElement* element = gst_element_factory_make(factory, nullptr);
    if (element)
        gst_bin_add(GST_BIN(bin), element);
    return element;
}

// Only the fields that are set narrow the caps; YUY2 at 720x576 and 25/1 gives video/x-raw with
// format, width, height and framerate. JPEG is named by its media type and gets no format field.
// The caller must unref the result.
GstCaps* sourceCaps(const VideoFormat& f, bool jpeg)
{
    GstCaps* caps = gst_caps_new_empty_simple(jpeg ? "image/jpeg" : "video/x-raw");
    GstStructure* s = gst_caps_get_structure(caps, 0);
    if (!jpeg && !f.format.isEmpty())
        gst_structure_set(s, "format", G_TYPE_STRING, f.format.toLatin1().constData(), nullptr);
    if (!f.size.isEmpty())
        gst_structure_set(s, "width", G_TYPE_INT, f.size.width(), "height", G_TYPE_INT, f.size.height(), nullptr);
    if (f.rateNum > 0)
        gst_structure_set(s, "framerate", GST_TYPE_FRACTION, f.rateNum, f.rateDen, nullptr);
    return caps;
}

} // namespace

// Falls back to the first listed device when none was chosen or the chosen one is absent. launch()
// compares the result with choice.device to tell the two cases apart.
QString resolveDevice(const SourceChoice& choice)
{
    const QList<DeviceInfo> devices = listDevices();
    for (const DeviceInfo& d : devices) {
        if (!choice.device.isEmpty() && d.path == choice.device)
            return d.path;
    }
    return devices.isEmpty() ? QString() : devices.first().path;
}

VideoSource::VideoSource(QObject* parent) : QObject(parent), m_firstFrameTimer(new QTimer(this))
{
    m_firstFrameTimer->setSingleShot(true);
}

VideoSource::~VideoSource()
{
    // The pipeline's callbacks hold a plain pointer to this object, so they must end before its
    // members go.
    stop();
}

void VideoSource::open(const SourceChoice& choice, int firstFrameMs)
{
    stop();
    m_connecting = true;
    // Read after stop() has raised it, so this number belongs to the new attempt.
    const quint64 generation = m_generation.load();
    if (!launch(choice)) {
        // Told from the event loop all the same, so every caller sees one order.
        QMetaObject::invokeMethod(this, [this, generation] { finishOpen(generation, false); }, Qt::QueuedConnection);
        return;
    }
    // Connected means frames flow: the first one (or a failure, or the
    // end of the wait) decides.
    m_firstFrameTimer->disconnect();
    // The former attempt's connection is dropped first, or each open() would leave one more
    // behind.
    connect(m_firstFrameTimer, &QTimer::timeout, this, [this, generation] { finishOpen(generation, false); });
    m_firstFrameTimer->start(firstFrameMs);
}

void VideoSource::finishOpen(quint64 generation, bool ok)
{
    // The first frame and the timeout may both be on their way; whichever runs first decides and
    // clears m_connecting.
    if (!m_connecting || generation != m_generation.load())
        return; // decided already, or dropped by stop() or a newer open()
    m_connecting = false;
    m_firstFrameTimer->stop();
    // An error can arrive after the first frame but before this queued call runs; the attempt then
    // counts as failed.
    if (!ok || m_broken.load() || !m_pipeline) {
        // Taken down before the signal, so a slot may call open() again without having its new
        // pipeline stopped here.
        stop();
        emit opened(false);
        return;
    }
    emit opened(true);
}

bool VideoSource::launch(const SourceChoice& choice)
{
    if (!ensureGstreamer())
        return false;

    QString device;
    if (!choice.testPattern) {
        device = resolveDevice(choice);
        if (device.isEmpty())
            return false; // no capture device at all
        // An input number belongs to the chosen device, so it is not applied to a fallback device.
        if (choice.input >= 0 && device == choice.device)
            selectDeviceInput(device, choice.input);
    }

    GstElement* pipeline = gst_pipeline_new("capture");
    GstElement* source = makeElement(choice.testPattern ? "videotestsrc" : "v4l2src", pipeline);
    const bool jpeg = choice.format.format == QLatin1String("MJPG");
    GstElement* filter = makeElement("capsfilter", pipeline);
    GstElement* decoder = jpeg ? makeElement("jpegdec", pipeline) : nullptr;
    GstElement* convert = makeElement("videoconvert", pipeline);
    GstElement* sinkFilter = makeElement("capsfilter", pipeline);
    GstElement* sink = makeElement("appsink", pipeline);
    // Releasing the pipeline also frees the elements that were already added to it.
    if (!source || !filter || (jpeg && !decoder) || !convert || !sinkFilter || !sink) {
        gst_object_unref(pipeline);
        return false;
    }

    if (choice.testPattern) {
        // A live test source delivers frames in real time, as a device does. An input of -1
        // becomes pattern 0.
        g_object_set(source, "is-live", TRUE, "pattern", std::max(0, choice.input), nullptr);
        VideoFormat f = choice.format;
        if (f.size.isEmpty())
            f.size = QSize(720, 576);
        if (f.rateNum <= 0) {
            f.rateNum = 25;
            f.rateDen = 1;
        }
        f.format.clear();
        GstCaps* caps = sourceCaps(f, false);
        g_object_set(filter, "caps", caps, nullptr);
        gst_caps_unref(caps);
    } else {
        g_object_set(source, "device", device.toLocal8Bit().constData(), nullptr);
        // As with the input, the format is applied only to the device it was chosen for; otherwise
        // the filter stays open and the elements negotiate.
        if (!choice.format.isAny() && device == choice.device) {
            GstCaps* caps = sourceCaps(choice.format, jpeg);
            g_object_set(filter, "caps", caps, nullptr);
            gst_caps_unref(caps);
        }
    }
    // takeSample() reads the frame as one plane of four-byte pixels, so the converter must deliver
    // exactly this format.
    GstCaps* bgrx = gst_caps_from_string("video/x-raw,format=BGRx");
    g_object_set(sinkFilter, "caps", bgrx, nullptr);
    gst_caps_unref(bgrx);
    // Only the newest frame matters: a slow reader drops old ones rather
    // than delaying the device.
    g_object_set(sink, "max-buffers", 1, "drop", TRUE, "sync", FALSE, nullptr);

    const bool linked = jpeg ? gst_element_link_many(source, filter, decoder, convert, sinkFilter, sink, nullptr)
                             : gst_element_link_many(source, filter, convert, sinkFilter, sink, nullptr);
    if (!linked) {
        gst_object_unref(pipeline);
        return false;
    }

    // Reset before the pipeline plays, because its threads may call back from then on. The zero
    // count makes the next frame the first one again.
    m_broken = false;
    m_frames = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_frame = QImage();
    }
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = reinterpret_cast<GstFlowReturn (*)(GstAppSink*, gpointer)>(&VideoSource::onSample);
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    // A sync handler runs in the thread that posts the message, so no GLib main loop is needed to
    // hear of errors.
    gst_bus_set_sync_handler(bus, reinterpret_cast<GstBusSyncHandler>(&VideoSource::onBusMessage), this, nullptr);
    gst_object_unref(bus);

    // Stored before the state change, so that stopPipeline() can take the pipeline down if the
    // change fails.
    m_pipeline = pipeline;
    m_devicePath = device;
    // Only an immediate failure is caught here; a change that goes on asynchronously counts as
    // launched, and its later errors come over the bus.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        stopPipeline();
        return false;
    }
    return true;
}

void VideoSource::stop()
{
    // Whatever is still on its way for the pipeline so far (its first
    // frame, its failure, the end of the wait) is old news from here on.
    ++m_generation;
    m_connecting = false;
    m_firstFrameTimer->stop();
    stopPipeline();
}

void VideoSource::stopPipeline()
{
    if (!m_pipeline)
        return;
    GstElement* pipeline = m_pipeline;
    m_pipeline = nullptr;
    // Going to NULL ends the streaming threads, so the last reference can be given up afterwards.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    m_devicePath.clear();
}

int VideoSource::onSample(GstAppSink* sink, void* self)
{
    static_cast<VideoSource*>(self)->takeSample(sink);
    // Returned even when a sample could not be used, so one bad frame does not end the stream.
    return GST_FLOW_OK;
}

void VideoSource::takeSample(GstAppSink* sink)
{
    // The pulled sample is owned here and released at the end; null comes when the stream has
    // ended or stopped.
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return;
    GstVideoInfo info;
    GstVideoFrame frame;
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample))
        && gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        const int width = GST_VIDEO_FRAME_WIDTH(&frame);
        const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
        // Rows may be padded, so the stride is passed on instead of assuming width * 4.
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        const auto* data = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        // BGRx in memory is Qt's RGB32 on a little-endian machine.
        QImage image = QImage(data, width, height, stride, QImage::Format_RGB32).copy();
        // The image was copied above and no longer points into the buffer, so unmapping cannot
        // pull its pixels away.
        gst_video_frame_unmap(&frame);
        {
            QMutexLocker lock(&m_mutex);
            m_frame = std::move(image);
        }
        // Only the first frame since the launch settles the attempt, and it does so on the
        // object's thread.
        if (++m_frames == 1) {
            const quint64 generation = m_generation.load();
            QMetaObject::invokeMethod(this, [this, generation] { finishOpen(generation, true); },
                                      Qt::QueuedConnection);
        }
        // At most one notice is queued at a time. If five frames arrive while the receiver is
        // busy, it gets one signal and finds the newest frame in lastFrame().
        if (!m_notifyPending.exchange(true)) {
            QMetaObject::invokeMethod(this, [this] {
                // Cleared before the signal, so a frame that arrives while the slots run queues a
                // new notice.
                m_notifyPending = false;
                emit frameArrived();
            }, Qt::QueuedConnection);
        }
    }
    gst_sample_unref(sample);
}

int VideoSource::onBusMessage(GstBus*, GstMessage* message, void* self)
{
    auto* source = static_cast<VideoSource*>(self);
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_EOS) {
        // Set at once, not in the queued call, so a finishOpen() already waiting in the event loop
        // sees the failure.
        source->m_broken = true;
        const quint64 generation = source->m_generation.load();
        QMetaObject::invokeMethod(source, [source, generation] { source->reportFailure(generation); },
                                  Qt::QueuedConnection);
    }
    return GST_BUS_DROP; // the bus releases the message
}

void VideoSource::reportFailure(quint64 generation)
{
    // A failure of a pipeline already replaced or stopped is old news.
    if (generation != m_generation.load() || !m_pipeline)
        return;
    // During an attempt a failure is told as opened(false); failed() is kept for a source that was
    // already running.
    if (m_connecting) {
        finishOpen(generation, false);
        return;
    }
    // Stopped before the signal, so a slot may reopen the source at once.
    stop();
    emit failed();
}

QImage VideoSource::lastFrame() const
{
    // The returned image shares its pixels, yet stays unchanged: new frames replace m_frame and do
    // not write into it. stop() leaves the last frame readable.
    QMutexLocker lock(&m_mutex);
    return m_frame;
}

QSize VideoSource::frameSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_frame.size();
}

bool VideoSource::saveFrame(const QString& path) const
{
    // One snapshot is tested and written, so a frame arriving meanwhile cannot mix into the file.
    const QImage frame = lastFrame();
    if (frame.isNull())
        return false;
    return folders::writeWholeFile(path, bmpBytes(frame));
}

} // namespace wolan::capture
