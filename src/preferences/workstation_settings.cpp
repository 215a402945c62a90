/*
 * Holds the value in use for each settings key, with one static table deciding section, type,
 * default and limits. The constructor fills a text or a number slot per row, and the getters
 * answer from these slots without reading the file again. setText and setNumber write to the file
 * first and then hand the value to use(), which updates the slot and emits changed() if readers
 * would see a difference. The Key value is the index into the table and both slot arrays.
 */
#include "preferences/workstation_settings.h"

#include "preferences/logo_picture.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <climits>

namespace wolan {

namespace settings {

QString addressLabelText(const QString& kindValue)
{
    static const QStringList labels = {
        QStringLiteral("地址"), QStringLiteral("住院号"), QStringLiteral("门诊号"),
        QStringLiteral("床号"), QStringLiteral("部位"),
    };
    bool ok = false;
    const int kind = kindValue.toInt(&ok);
    // Comparing with the number written out again rejects other spellings: "2" gives the third
    // label, but "02" also parses as 2 and gives the empty text.
    return ok && kind >= 0 && kind < labels.size() && kindValue == QString::number(kind)
        ? labels[kind] : QString();
}

} // namespace settings

namespace {

using Key = WorkstationSettings::Key;
using KeySpec = WorkstationSettings::KeySpec;

KeySpec text(const QString& section, const QString& name, const QString& defaultText = QString(),
             bool onlyWhenStored = false)
{
    return {section, name, false, defaultText, 0, 0, 0, onlyWhenStored};
}

// Without explicit limits the range is all of int, so clamping leaves the number as it is.
KeySpec number(const QString& name, int defaultNumber, int low = INT_MIN, int high = INT_MAX)
{
    return {settings::kSet, name, true, QString(), defaultNumber, low, high, false};
}

// In the order of Key.
std::array<KeySpec, WorkstationSettings::kKeyCount> keyTable()
{
    using namespace settings;
    // Rows are matched to keys by position alone. A new Key needs its row at the same place, or
    // the keys after it read each other's names, defaults and limits.
    const QString standard = QStringLiteral("默认");
    return {{
        text(kSet, kShowTemplateButton, standard),
        number(kReportFontSize, 10),
        number(kTemplateFolderFontSize, 10),
        number(kTemplateWindowFontSize, 10),
        text(kSet, kReportTitle),
        text(kSet, kPaper),
        text(kSet, kReportType),
        number(kCaptureLeft, 0, 0, INT_MAX),
        number(kCaptureWidth, kMaxCaptureWidth, INT_MIN, kMaxCaptureWidth),
        number(kCaptureTop, 0, 0, INT_MAX),
        number(kCaptureHeight, kMaxCaptureHeight, INT_MIN, kMaxCaptureHeight),
        text(kSet, kCaptureMode),
        text(kSet, kSmallOnly),
        // The password must never be in use unless it is stored.
        text(kDoctors, kPassword, QString(), true),
        text(kDatabase, kDatabasePath),
        text(kAddress, kAddressKind, QStringLiteral("0")),
        text(kLogo, kLogoShown, standard),
        text(kLogo, kLogoOffered, standard),
        text(kLogo, kLogoOwnStored, standard),
    }};
}

int bounded(const KeySpec& s, int value)
{
    // With the capture width's limits 600 becomes 458, while -5 stays -5 because that row has no
    // real lower limit. Each row must keep low <= high, as std::clamp requires.
    return std::clamp(value, s.low, s.high);
}

} // namespace

const WorkstationSettings::KeySpec& WorkstationSettings::spec(Key key)
{
    // Built on the first call and kept until the program ends, so the returned references stay
    // valid.
    static const std::array<KeySpec, kKeyCount> table = keyTable();
    return table[size_t(key)];
}

WorkstationSettings::WorkstationSettings(const QString& path, QObject* parent)
    : QObject(parent), m_file(path)
{
    for (int i = 0; i < kKeyCount; ++i) {
        const KeySpec& s = spec(Key(i));
        if (s.number)
            m_numbers[i] = m_file.readInt(s.section, s.name, s.defaultNumber);
        else
            m_texts[i] = m_file.readValue(s.section, s.name, s.defaultText);
    }
}

QString WorkstationSettings::text(Key key) const
{
    Q_ASSERT(!spec(key).number);
    return m_texts[size_t(key)];
}

int WorkstationSettings::number(Key key) const
{
    const KeySpec& s = spec(key);
    Q_ASSERT(s.number);
    return bounded(s, m_numbers[size_t(key)]);
}

bool WorkstationSettings::setText(Key key, const QString& value)
{
    const KeySpec& s = spec(key);
    Q_ASSERT(!s.number);
    const bool stored = m_file.writeValue(s.section, s.name, value);
    // The write comes first because its result decides whether an onlyWhenStored key may change.
    // For other keys the new value is used even when false is returned.
    if (stored || !s.onlyWhenStored)
        use(key, value, 0);
    return stored;
}

bool WorkstationSettings::setNumber(Key key, int value)
{
    const KeySpec& s = spec(key);
    Q_ASSERT(s.number);
    // Written as given, not clamped: a capture width of 600 goes to the file as 600, though
    // number() answers 458.
    const bool stored = m_file.writeValue(s.section, s.name, QString::number(value));
    if (stored || !s.onlyWhenStored)
        use(key, QString(), value);
    return stored;
}

void WorkstationSettings::use(Key key, const QString& text, int number)
{
    const size_t i = size_t(key);
    const KeySpec& s = spec(key);
    bool differs;
    if (s.number) {
        // Compared after clamping, since that is what number() returns: going from 458 to 600 for
        // the capture width changes the slot but emits nothing.
        differs = bounded(s, m_numbers[i]) != bounded(s, number);
        m_numbers[i] = number;
    } else {
        differs = m_texts[i] != text;
        m_texts[i] = text;
    }
    // Emitted after the slot is set, so a slot function that calls a getter already sees the new
    // value.
    if (differs)
        emit changed(key);
}

void WorkstationSettings::writeBackClamped()
{
    for (int i = 0; i < kKeyCount; ++i) {
        const KeySpec& s = spec(Key(i));
        if (!s.number)
            continue;
        const int value = bounded(s, m_numbers[i]);
        if (value == m_numbers[i])
            continue;
        m_file.writeValue(s.section, s.name, QString::number(value));
        // No signal is needed, as number() gave this same value before. A second call finds
        // nothing left to write.
        m_numbers[i] = value;
    }
}

QString WorkstationSettings::reportTitle() const
{
    const QString title = text(Key::ReportTitle);
    return title.isEmpty() ? settings::kDefaultTitle : title;
}

void WorkstationSettings::setReportTitle(const QString& stored, const QString& inUse)
{
    const KeySpec& s = spec(Key::ReportTitle);
    // Bypasses setText because the file and the session may get different titles. Listeners hear
    // of a change in inUse only.
    m_file.writeValue(s.section, s.name, stored);
    use(Key::ReportTitle, inUse, 0);
}

QRect WorkstationSettings::captureRegion() const
{
    // QRect takes left, top, width, height, whereas the Key order is left, width, top, height. The
    // defaults give a region of 458 by 343 at 0,0.
    return QRect(number(Key::CaptureLeft), number(Key::CaptureTop), number(Key::CaptureWidth),
                 number(Key::CaptureHeight));
}

QString WorkstationSettings::logoFile() const
{
    return QFileInfo(path()).absolutePath() + QStringLiteral("/标志图片.bmp");
}

QImage WorkstationSettings::logoPicture() const
{
    return loadLogo(logoShown(), logoFile());
}

} // namespace wolan
