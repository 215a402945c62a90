#pragma once
// Which video source runs and in which format: a V4L2 device (the first one
// unless another was chosen) or the built-in test pattern. Remembered in the
// settings file, section "set".
#include <QSize>
#include <QString>

namespace wolan {
class IniFile;
}

namespace wolan::capture {

// Settings keys of the choice (section "set").
inline const QString kSourceDeviceKey = QStringLiteral("spsb");  // device path, or the test pattern's name
inline const QString kSourceInputKey = QStringLiteral("spsr");   // input number of the device
inline const QString kSourceFormatKey = QStringLiteral("spgs");  // "format width height rate-num rate-den"

inline const QString kTestPatternName = QStringLiteral("测试图案");

struct VideoFormat {
    QString format;   // "YUY2", "NV12", "MJPG" (image/jpeg) ...; empty: any
    QSize size;       // empty: any
    int rateNum = 0;  // 0: any
    int rateDen = 1;

    bool isAny() const { return format.isEmpty() && size.isEmpty() && rateNum == 0; }
    QString text() const; // as shown in the format dialog
    bool operator==(const VideoFormat&) const = default;
};

struct SourceChoice {
    bool testPattern = false;
    QString device;   // empty: the first device
    int input = -1;   // -1: as the device stands; for the test pattern, its pattern
    VideoFormat format;
    bool operator==(const SourceChoice&) const = default;
};

SourceChoice readSourceChoice(const IniFile& settings);
void writeSourceChoice(IniFile& settings, const SourceChoice& choice);

QString formatSetting(const VideoFormat& format);
VideoFormat parseFormatSetting(const QString& text);

} // namespace wolan::capture
