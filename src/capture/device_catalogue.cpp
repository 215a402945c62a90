/*
 * Lists video devices through GStreamer's device monitor and talks to a single device through V4L2
 * ioctls. listDevices passes each device's caps to formatsOf, which uses addRates to spread them
 * into one entry per format, size and rate. The input and control functions share no state: each
 * opens the device by path for its one job and closes it on return, so the path from listDevices
 * is what ties the two halves together.
 */
#include "capture/device_catalogue.h"

#include "capture/gst_init.h"

#include <gst/gst.h>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace wolan::capture {

namespace {

// An open device file, closed on every path out.
class DeviceFile {
public:
    explicit DeviceFile(const QString& path) : m_fd(::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK)) {}
    ~DeviceFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    DeviceFile(const DeviceFile&) = delete;
    DeviceFile& operator=(const DeviceFile&) = delete;
    bool ok() const { return m_fd >= 0; }
    int ioctl(unsigned long request, void* arg) const
    {
        int r;
        // A signal can interrupt the call before it has done its work; it is then repeated, and
        // only other errors reach the caller.
        do {
            r = ::ioctl(m_fd, request, arg);
        } while (r < 0 && errno == EINTR);
        return r;
    }

private:
    int m_fd;
};

// The driver's text sits in a fixed-size array, so strnlen keeps the read inside it even without a
// terminating zero.
QString fromDriverText(const unsigned char* text, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text), int(strnlen(reinterpret_cast<const char*>(text), size)));
}

// Appends one entry per fraction: a list of 25/1 and 30/1 yields two formats that differ only in
// rate. `base` is a copy, so the caller's format stays unchanged.
void addRates(const GstStructure* s, VideoFormat base, QList<VideoFormat>& out)
{
    const GValue* rate = gst_structure_get_value(s, "framerate");
    if (rate && GST_VALUE_HOLDS_FRACTION(rate)) {
        base.rateNum = gst_value_get_fraction_numerator(rate);
        base.rateDen = gst_value_get_fraction_denominator(rate);
        out << base;
    } else if (rate && GST_VALUE_HOLDS_LIST(rate)) {
        for (guint i = 0; i < gst_value_list_get_size(rate); ++i) {
            const GValue* r = gst_value_list_get_value(rate, i);
            if (GST_VALUE_HOLDS_FRACTION(r)) {
                VideoFormat f = base;
                f.rateNum = gst_value_get_fraction_numerator(r);
                f.rateDen = gst_value_get_fraction_denominator(r);
                out << f;
            }
        }
    } else {
        out << base; // a rate range: let the device choose
    }
}

// Borrows the caps; the caller still releases them. A null pointer gives an empty list.
QList<VideoFormat> formatsOf(GstCaps* caps)
{
    QList<VideoFormat> out;
    if (!caps)
        return out;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* s = gst_caps_get_structure(caps, i);
        VideoFormat f;
        if (gst_structure_has_name(s, "image/jpeg"))
            f.format = QStringLiteral("MJPG");
        else if (gst_structure_has_name(s, "video/x-raw")) {
            const char* name = gst_structure_get_string(s, "format");
            // A raw structure whose format is not a single string, such as a list of formats,
            // gives null here and is left out.
            if (!name)
                continue;
            f.format = QString::fromLatin1(name);
        } else {
            continue;
        }
        // A width or height given as a range is not an int, so the size then keeps its default.
        int w = 0;
        int h = 0;
        if (gst_structure_get_int(s, "width", &w) && gst_structure_get_int(s, "height", &h))
            f.size = QSize(w, h);
        addRates(s, f, out);
    }
    // Largest first, then by rate.
    std::stable_sort(out.begin(), out.end(), [](const VideoFormat& a, const VideoFormat& b) {
        const qint64 pa = qint64(a.size.width()) * a.size.height();
        const qint64 pb = qint64(b.size.width()) * b.size.height();
        if (a.format != b.format)
            return false;
        // Rates are compared by cross products to avoid rounding: 30/1 against 30000/1001 gives
        // 30030 against 30000, so 30/1 comes first.
        return pa != pb ? pa > pb : a.rateNum * qint64(b.rateDen) > b.rateNum * qint64(a.rateDen);
    });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace

QList<DeviceInfo> listDevices()
{
    QList<DeviceInfo> devices;
    if (!ensureGstreamer())
        return devices;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    if (gst_device_monitor_start(monitor)) {
        GList* list = gst_device_monitor_get_devices(monitor);
        for (GList* l = list; l; l = l->next) {
            GstDevice* device = GST_DEVICE(l->data);
            GstStructure* props = gst_device_get_properties(device);
            // This string belongs to `props`, which may be freed only after the path has been
            // copied into `info`.
            const char* path = props ? gst_structure_get_string(props, "device.path") : nullptr;
            if (!path && props)
                path = gst_structure_get_string(props, "api.v4l2.path");
            if (path) {
                DeviceInfo info;
                // The display name is a new string owned by the caller, hence the g_free once it
                // is copied.
                gchar* name = gst_device_get_display_name(device);
                info.name = QString::fromUtf8(name);
                g_free(name);
                info.path = QString::fromLocal8Bit(path);
                GstCaps* caps = gst_device_get_caps(device);
                info.formats = formatsOf(caps);
                if (caps)
                    gst_caps_unref(caps);
                // One device can be reported more than once; the first report of a path wins, with
                // its name and formats.
                if (std::none_of(devices.begin(), devices.end(), [&](const DeviceInfo& d) { return d.path == info.path; }))
                    devices << info;
            }
            if (props)
                gst_structure_free(props);
        }
        // The monitor hands over the list together with a reference to each device, so both are
        // released here.
        g_list_free_full(list, gst_object_unref);
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);
    std::sort(devices.begin(), devices.end(), [](const DeviceInfo& a, const DeviceInfo& b) {
        // /dev/video2 before /dev/video10
        if (a.path.size() != b.path.size())
            return a.path.size() < b.path.size();
        return a.path < b.path;
    });
    return devices;
}

// Seven sizes at two rates each give 14 entries, in the order written rather than largest first.
QList<VideoFormat> testPatternFormats()
{
    QList<VideoFormat> out;
    for (QSize size : {QSize(720, 576), QSize(720, 480), QSize(640, 480), QSize(768, 576), QSize(1024, 768),
                       QSize(1280, 720), QSize(1920, 1080)}) {
        for (int rate : {25, 30}) {
            out << VideoFormat{QStringLiteral("BGRx"), size, rate, 1};
        }
    }
    return out;
}

QStringList testPatternNames()
{
    // In videotestsrc's pattern order.
    return {QStringLiteral("彩条"), QStringLiteral("雪花"), QStringLiteral("黑场"), QStringLiteral("白场"),
            QStringLiteral("红场"), QStringLiteral("绿场"), QStringLiteral("蓝场"), QStringLiteral("棋盘1"),
            QStringLiteral("棋盘2"), QStringLiteral("棋盘4"), QStringLiteral("棋盘8"), QStringLiteral("圆环"),
            QStringLiteral("空白"), QStringLiteral("小球")};
}

QStringList deviceInputs(const QString& path)
{
    QStringList names;
    DeviceFile device(path);
    if (!device.ok())
        return names;
    // Inputs are numbered from 0 and the driver refuses the first index past the last, which ends
    // the loop; 64 bounds it in any case. A name's place in the list is therefore the number
    // selectDeviceInput takes.
    for (quint32 i = 0; i < 64; ++i) {
        v4l2_input input{};
        input.index = i;
        if (device.ioctl(VIDIOC_ENUMINPUT, &input) < 0)
            break;
        names << fromDriverText(input.name, sizeof input.name);
    }
    return names;
}

int currentDeviceInput(const QString& path)
{
    DeviceFile device(path);
    int input = -1;
    if (!device.ok() || device.ioctl(VIDIOC_G_INPUT, &input) < 0)
        return -1;
    return input;
}

bool selectDeviceInput(const QString& path, int input)
{
    DeviceFile device(path);
    // The tests run left to right, so a negative input, such as the -1 of currentDeviceInput,
    // never reaches the driver. The chosen input stays set on the device after the file is closed.
    return device.ok() && input >= 0 && device.ioctl(VIDIOC_S_INPUT, &input) == 0;
}

QList<PictureControl> pictureControls(const QString& path)
{
    QList<PictureControl> controls;
    DeviceFile device(path);
    if (!device.ok())
        return controls;
    v4l2_queryctrl query{};
    // With this flag the driver answers with the first control whose id is above the given one, so
    // starting from the bare flag finds the lowest.
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (device.ioctl(VIDIOC_QUERYCTRL, &query) == 0) {
        // Menus, switches and buttons are passed over, as are controls that are disabled or cannot
        // be written.
        if (query.type == V4L2_CTRL_TYPE_INTEGER && !(query.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY))) {
            v4l2_control value{};
            value.id = query.id;
            PictureControl c;
            c.id = query.id;
            c.name = fromDriverText(query.name, sizeof query.name);
            c.minimum = query.minimum;
            c.maximum = query.maximum;
            // A reported step of 0 or less becomes 1, so users of the step can count on a positive
            // value.
            c.step = std::max(1, query.step);
            c.defaultValue = query.default_value;
            // A control whose value cannot be read is still listed, showing its default.
            c.value = device.ioctl(VIDIOC_G_CTRL, &value) == 0 ? value.value : query.default_value;
            controls << c;
        }
        // The driver has overwritten the id with that of the control found. Without setting the
        // flag again the next query would return the same control, and the loop would not end.
        query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    return controls;
}

// `id` is one reported by pictureControls. False covers both a device that cannot be opened and a
// value the driver refuses.
bool setPictureControl(const QString& path, quint32 id, int value)
{
    DeviceFile device(path);
    v4l2_control control{};
    control.id = id;
    control.value = value;
    return device.ok() && device.ioctl(VIDIOC_S_CTRL, &control) == 0;
}

} // namespace wolan::capture
