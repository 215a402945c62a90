#pragma once
// A private X server (Xvfb) for tests that run programs on a real X11
// display: it picks a free display number itself (-displayfd), keeps its
// screen in a frame-buffer file (-fbdir) so that screenshots need no extra
// tool, and is stopped when the object goes.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace wolan::test {

class XvfbDisplay {
public:
    struct Options {
        QSize screen{1280, 1024};
        int depth = 24;
        // Fixed, so that point sizes turn into the same pixels on every host.
        int dpi = 96;
        int startTimeoutMs = 15000;
    };

    XvfbDisplay() : XvfbDisplay(Options{}) {}
    explicit XvfbDisplay(const Options& options) : m_options(options) { start(); }
    ~XvfbDisplay() { stop(); }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool isRunning() const { return m_server && m_server->state() == QProcess::Running && !m_name.isEmpty(); }
    // Why the server is not running, for the test's failure message.
    const QString& error() const { return m_error; }
    // ":N"
    const QString& name() const { return m_name; }
    QSize screenSize() const { return m_options.screen; }

    // `env` with DISPLAY set to this server and the things that would send
    // a Qt program elsewhere (Wayland, a desktop's platform theme) removed.
    QProcessEnvironment environment(QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const
    {
        env.insert(QStringLiteral("DISPLAY"), m_name);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        env.remove(QStringLiteral("DESKTOP_SESSION"));
        env.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
        env.remove(QStringLiteral("XAUTHORITY"));
        return env;
    }

    // The whole screen as it is now; a null image when it cannot be read.
    QImage screenshot() const
    {
        if (!isRunning())
            return {};
        QFile file(m_frameBuffer.path() + QStringLiteral("/Xvfb_screen0"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return imageFromXwd(file.readAll());
    }

    bool saveScreenshot(const QString& pngPath) const
    {
        const QImage image = screenshot();
        return !image.isNull() && QDir().mkpath(QFileInfo(pngPath).absolutePath()) && image.save(pngPath, "PNG");
    }

    void stop()
    {
        if (!m_server)
            return;
        if (m_server->state() != QProcess::NotRunning) {
            m_server->terminate();
            if (!m_server->waitForFinished(5000)) {
                m_server->kill();
                m_server->waitForFinished(2000);
            }
        }
        m_server.reset();
        m_name.clear();
    }

    // Reads an X window dump as Xvfb's frame buffer keeps it: a header of
    // 32-bit fields (most significant byte first), the window name, the
    // colour map, then the pixels. Direct-colour pixels of 24 or 32 bits.
    static QImage imageFromXwd(const QByteArray& bytes)
    {
        constexpr int kFields = 25;
        if (bytes.size() < kFields * 4)
            return {};
        const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
        auto field = [data](int i, bool bigEndian) {
            const uchar* p = data + 4 * i;
            return bigEndian ? quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]
                             : quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
        };
        constexpr quint32 kVersion = 7;
        const bool bigEndian = field(1, true) == kVersion;
        if (!bigEndian && field(1, false) != kVersion)
            return {};
        const quint32 headerSize = field(0, bigEndian);
        const int width = int(field(4, bigEndian));
        const int height = int(field(5, bigEndian));
        const bool pixelsMsbFirst = field(7, bigEndian) == 1;
        const int bitsPerPixel = int(field(11, bigEndian));
        const qint64 bytesPerLine = field(12, bigEndian);
        const quint32 masks[3] = {field(14, bigEndian), field(15, bigEndian), field(16, bigEndian)};
        const quint32 colours = field(19, bigEndian);
        constexpr qint64 kColourEntry = 12;
        const qint64 pixelsAt = qint64(headerSize) + qint64(colours) * kColourEntry;
        if ((bitsPerPixel != 24 && bitsPerPixel != 32) || width <= 0 || height <= 0
            || pixelsAt + bytesPerLine * height > bytes.size())
            return {};

        int shifts[3];
        for (int c = 0; c < 3; ++c) {
            shifts[c] = 0;
            while (masks[c] && !((masks[c] >> shifts[c]) & 1))
                ++shifts[c];
        }
        const int pixelBytes = bitsPerPixel / 8;
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            const uchar* line = data + pixelsAt + bytesPerLine * y;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const uchar* p = line + x * pixelBytes;
                quint32 pixel = 0;
                for (int b = 0; b < pixelBytes; ++b)
                    pixel |= quint32(p[b]) << (8 * (pixelsMsbFirst ? pixelBytes - 1 - b : b));
                int rgb[3];
                for (int c = 0; c < 3; ++c)
                    rgb[c] = int((pixel & masks[c]) >> shifts[c]) & 0xFF;
                out[x] = qRgb(rgb[0], rgb[1], rgb[2]);
            }
        }
        return image;
    }

private:
    void start()
    {
        if (!m_frameBuffer.isValid()) {
            m_error = QStringLiteral("no temporary folder for the frame buffer");
            return;
        }
        m_server = std::make_unique<QProcess>();
        m_server->setProcessChannelMode(QProcess::SeparateChannels);
        const QSize s = m_options.screen;
        // The server writes its display number to stdout once it accepts
        // clients; -noreset keeps it up between the test's clients.
        m_server->start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("%1x%2x%3").arg(s.width()).arg(s.height()).arg(m_options.depth),
                         QStringLiteral("-dpi"), QString::number(m_options.dpi), QStringLiteral("-fbdir"),
                         m_frameBuffer.path(), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                         QStringLiteral("-noreset")});
        if (!m_server->waitForStarted(5000)) {
            m_error = QStringLiteral("Xvfb did not start: ") + m_server->errorString();
            m_server.reset();
            return;
        }
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (!out.contains('\n') && timer.elapsed() < m_options.startTimeoutMs
               && m_server->state() == QProcess::Running) {
            m_server->waitForReadyRead(200);
            out += m_server->readAllStandardOutput();
        }
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!out.contains('\n') || !ok) {
            m_error = QStringLiteral("Xvfb gave no display number: ")
                      + QString::fromLocal8Bit(m_server->readAllStandardError()).trimmed();
            stop();
            return;
        }
        m_name = QStringLiteral(":%1").arg(number);
    }

    Options m_options;
    QTemporaryDir m_frameBuffer;
    std::unique_ptr<QProcess> m_server;
    QString m_name;
    QString m_error;
};

} // namespace wolan::test
