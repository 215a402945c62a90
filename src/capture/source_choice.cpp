/*
 * Turns the chosen device, input and format into settings strings and back. What cannot be read
 * falls back to the open choice: a malformed format to "any", a missing or negative input to -1.
 */
#include "capture/source_choice.h"

#include "platform/ini_file.h"

namespace wolan::capture {

namespace {
const QString kSection = QStringLiteral("set");
}

QString VideoFormat::text() const
{
    if (isAny())
        return QStringLiteral("默认");
    QString out = format.isEmpty() ? QStringLiteral("任意") : format;
    if (!size.isEmpty())
        out += QStringLiteral("  %1×%2").arg(size.width()).arg(size.height());
    if (rateNum > 0) {
        // Four significant digits show 30000/1001 as 29.97; the lower bound of 1 keeps a zero
        // denominator from dividing.
        const double fps = double(rateNum) / std::max(1, rateDen);
        out += QStringLiteral("  %1 帧/秒").arg(fps, 0, 'g', 4);
    }
    return out;
}

QString formatSetting(const VideoFormat& f)
{
    // An empty text does not have five parts, so the parser reads it back as "any".
    if (f.isAny())
        return QString();
    // The star keeps the field count at five, since the parser skips empty parts. Any format at
    // 720x576 and 25/1 becomes "* 720 576 25 1".
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(f.format.isEmpty() ? QStringLiteral("*") : f.format)
        .arg(f.size.width()).arg(f.size.height()).arg(f.rateNum).arg(f.rateDen);
}

VideoFormat parseFormatSetting(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    VideoFormat f;
    if (parts.size() != 5)
        return f;
    bool ok[4] = {};
    const int w = parts[1].toInt(&ok[0]);
    const int h = parts[2].toInt(&ok[1]);
    const int num = parts[3].toInt(&ok[2]);
    const int den = parts[4].toInt(&ok[3]);
    // Nothing has been stored in f yet, so a rejected text gives the "any" format and never a
    // half-filled one.
    if (!(ok[0] && ok[1] && ok[2] && ok[3]) || w < 0 || h < 0 || w > 16384 || h > 16384 || num < 0 || den <= 0)
        return f;
    // Only plain format names reach the pipeline.
    const QString name = parts[0] == QLatin1String("*") ? QString() : parts[0];
    for (QChar c : name) {
        // isLetterOrNumber() also accepts letters of other scripts, hence the second test for
        // ASCII.
        if (!c.isLetterOrNumber() || c.unicode() > 0x7F)
            return f;
    }
    f.format = name;
    if (w > 0 && h > 0)
        f.size = QSize(w, h);
    f.rateNum = num;
    f.rateDen = den;
    return f;
}

SourceChoice readSourceChoice(const IniFile& settings)
{
    SourceChoice c;
    const QString device = settings.readValue(kSection, kSourceDeviceKey);
    // The test pattern is stored under the device key by its name; in that case c.device stays
    // empty.
    c.testPattern = device == kTestPatternName;
    if (!c.testPattern)
        c.device = device;
    bool ok = false;
    const int input = settings.readValue(kSection, kSourceInputKey).toInt(&ok);
    // toInt() gives 0 on failure, and 0 is a valid input number, so `ok` must be tested as well.
    c.input = ok && input >= 0 ? input : -1;
    c.format = parseFormatSetting(settings.readValue(kSection, kSourceFormatKey));
    return c;
}

void writeSourceChoice(IniFile& settings, const SourceChoice& c)
{
    settings.writeValue(kSection, kSourceDeviceKey, c.testPattern ? kTestPatternName : c.device);
    // A negative input is written as empty text, which is no number and so reads back as -1.
    settings.writeValue(kSection, kSourceInputKey, c.input >= 0 ? QString::number(c.input) : QString());
    settings.writeValue(kSection, kSourceFormatKey, formatSetting(c.format));
}

} // namespace wolan::capture
