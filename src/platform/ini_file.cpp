/*
 * Looks up and edits single keys and sections of an INI file, carrying the text around an edit
 * over unchanged. Nothing but the path is kept between calls: the file is loaded anew and
 * ini::Lines cuts it into classified lines with byte offsets. A read goes from the section's line
 * ranges to the key's line and decodes the value there. An edit splices a new byte array from the
 * old bytes at those offsets and hands it to replaceIfChanged. Reads take an unreadable file as
 * empty, but edits stop with false, since they would otherwise replace its content with almost
 * nothing.
 */
#include "platform/ini_file.h"

#include "platform/folders.h"
#include "platform/gbk.h"
#include "platform/ini_lines.h"

#include <QFile>

#include <climits>
#include <optional>
#include <utility>

namespace wolan {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QString kListSeparator = QStringLiteral("§");

using ini::Line;
using ini::LineKind;
using ini::sameName;
using ini::trimmedBlanks;
using Document = ini::Lines;

// Reads see a missing and an unreadable file alike: as empty.
Document load(const QString& path)
{
    return Document(ini::readFileBytes(path).value_or(QByteArray()));
}

// What finishes a last line that has no LF: a CR already there reads as
// half of its line end, so only the LF is added and the line keeps its text.
QByteArray lineEndFor(const QByteArray& bytes)
{
    return bytes.endsWith('\r') ? QByteArrayLiteral("\n") : kLineEnd;
}

bool hasLineBreak(const QString& s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

// Names and values that read back as written when put on one line.
bool storable(const QString& section, const QString& key, const QString& value)
{
    // A "=" in the key would move the cut: key "a=b" with value "c" reads back as key "a" with
    // value "b=c". A key "[x" with value "1]" would form the line "[x=1]", which reads as a
    // section header.
    return !section.isEmpty() && !key.isEmpty() && !hasLineBreak(section)
        && !hasLineBreak(key) && !hasLineBreak(value) && !key.contains(u'=')
        && !key.startsWith(u'[');
}

// atoi-like: optional sign, then decimal digits; saturates at the int range.
int toInt(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        magnitude = magnitude * 10 + (text[i].unicode() - u'0');
        // The cap is one above INT_MAX so that "-2147483648" still comes out exactly, while the
        // same digits without the sign are bounded to 2147483647 below. Capping at every digit
        // also keeps the multiplication within 64 bits, however long the digit run is.
        if (magnitude > qint64(INT_MAX) + 1)
            magnitude = qint64(INT_MAX) + 1;
    }
    const qint64 n = negative ? -magnitude : magnitude;
    return int(qBound(qint64(INT_MIN), n, qint64(INT_MAX)));
}

// An empty optional means that the key is absent, which is when the callers use their default; a
// key with nothing after "=" gives an empty string instead.
std::optional<QString> lookup(const QString& path, const QString& section, const QString& key)
{
    const Document doc = load(path);
    const auto keyLine = doc.findKey(doc.sectionRanges(section), key);
    if (!keyLine)
        return std::nullopt;
    return doc.value(doc.lines()[*keyLine]);
}

// Writes `bytes` in place of the file unless they are what it holds already.
bool replaceIfChanged(const QString& path, const QByteArray& old, const QByteArray& bytes,
                      bool existed)
{
    // `old` is the text after any conversion to GBK, so an edit that changes nothing does not
    // rewrite a UTF-8 file merely to convert it.
    if (existed && bytes == old)
        return true;
    return folders::writeWholeFile(path, bytes);
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::readValue(const QString& section, const QString& key,
                           const QString& defaultValue) const
{
    const QString s = trimmedBlanks(section), k = trimmedBlanks(key);
    if (s.isEmpty() || k.isEmpty())
        return QString();
    return lookup(m_path, s, k).value_or(defaultValue);
}

int IniFile::readInt(const QString& section, const QString& key, int defaultValue) const
{
    const QString s = trimmedBlanks(section), k = trimmedBlanks(key);
    if (s.isEmpty() || k.isEmpty())
        return 0;
    const auto value = lookup(m_path, s, k);
    return value ? toInt(*value) : defaultValue;
}

bool IniFile::writeValue(const QString& section, const QString& key, const QString& value)
{
    const QString s = trimmedBlanks(section), k = trimmedBlanks(key);
    if (!storable(s, k, value))
        return false;
    // A missing file arrives here as empty bytes and ends up in the last branch below, which
    // creates it; only a failed read gives no value.
    const auto old = ini::readFileBytes(m_path);
    if (!old)
        return false;
    const bool existed = QFile::exists(m_path);
    const Document doc(*old);
    const QByteArray& bytes = doc.bytes();
    const auto& lines = doc.lines();
    const auto ranges = doc.sectionRanges(s);
    const QByteArray valueBytes = gbk::fromUnicode(value);

    QByteArray out;
    out.reserve(bytes.size() + valueBytes.size() + 64);
    if (const auto at = doc.findKey(ranges, k)) {
        // Same name bytes as before (case and indentation kept), new value.
        const Line& line = lines[*at];
        if (doc.value(line) == value)
            return true; // already stored: the line stays as it is
        out.append(bytes.constData(), line.nameEnd);
        // Copying stops at the end of the name, so blanks around the old "=" are dropped: "  Name
        // = a" becomes "  Name=b". The old line end is replaced by CR LF too.
        out.append('=').append(valueBytes).append(kLineEnd);
        out.append(bytes.constData() + line.next, bytes.size() - line.next);
    } else if (!ranges.empty()) {
        // After the last key line of the section's last occurrence, or right
        // after its header when it has no keys.
        const auto [first, last] = ranges.back();
        // Starting at the header's own index covers a section without keys. Comments and blank
        // lines that follow the last key stay below the inserted line.
        size_t after = first;
        for (size_t i = first + 1; i < last; ++i)
            if (lines[i].kind == LineKind::Key)
                after = i;
        const Line& line = lines[after];
        out.append(bytes.constData(), line.next);
        // Without this the new key would be glued to an unfinished last line: "a=1" followed by
        // "b=2" would read as "a" with the value "1b=2".
        if (line.next == bytes.size() && !bytes.endsWith('\n')) // no final line end
            out.append(lineEndFor(bytes));
        out.append(gbk::fromUnicode(k)).append('=').append(valueBytes).append(kLineEnd);
        out.append(bytes.constData() + line.next, bytes.size() - line.next);
    } else {
        out = bytes;
        if (!out.isEmpty() && !out.endsWith('\n'))
            out.append(lineEndFor(out));
        out.append('[').append(gbk::fromUnicode(s)).append(']').append(kLineEnd);
        out.append(gbk::fromUnicode(k)).append('=').append(valueBytes).append(kLineEnd);
    }
    return replaceIfChanged(m_path, bytes, out, existed);
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    const QString s = trimmedBlanks(section), k = trimmedBlanks(key);
    if (s.isEmpty() || k.isEmpty() || !QFile::exists(m_path))
        return true;
    const auto old = ini::readFileBytes(m_path);
    if (!old)
        return false;
    const Document doc(*old);
    const QByteArray& bytes = doc.bytes();
    const auto& lines = doc.lines();

    QByteArray out;
    out.reserve(bytes.size());
    // Ranges and lines come in file order, so this offset only moves forward. With "[A]", "x=1",
    // "y=2", each ended by CR LF, deleting "x" copies bytes 0 to 5, sets the offset to 10, and the
    // tail copy after the loops adds the rest.
    qsizetype kept = 0; // bytes before this offset have been dealt with
    for (const auto& [first, last] : doc.sectionRanges(s)) {
        for (size_t i = first + 1; i < last; ++i) {
            const Line& line = lines[i];
            // The search goes on after a match, because a later duplicate left in place would
            // become the value that reads return.
            if (line.kind != LineKind::Key || !sameName(doc.keyName(line), k))
                continue;
            out.append(bytes.constData() + kept, line.begin - kept);
            kept = line.next;
        }
    }
    out.append(bytes.constData() + kept, bytes.size() - kept);
    return replaceIfChanged(m_path, bytes, out, true);
}

bool IniFile::deleteSection(const QString& section)
{
    const QString s = trimmedBlanks(section);
    if (s.isEmpty() || !QFile::exists(m_path))
        return true;
    const auto old = ini::readFileBytes(m_path);
    if (!old)
        return false;
    const Document doc(*old);
    const QByteArray& bytes = doc.bytes();
    const auto& lines = doc.lines();

    QByteArray out;
    out.reserve(bytes.size());
    qsizetype kept = 0;
    for (const auto& [first, last] : doc.sectionRanges(s)) {
        out.append(bytes.constData() + kept, lines[first].begin - kept);
        // A range holds at least its header, so `last - 1` is valid. Everything up to the next
        // header goes, comments and ignored lines included.
        kept = lines[last - 1].next;
    }
    out.append(bytes.constData() + kept, bytes.size() - kept);
    return replaceIfChanged(m_path, bytes, out, true);
}

QStringList IniFile::sections() const
{
    return load(m_path).sections();
}

QStringList IniFile::keys(const QString& section) const
{
    const QString s = trimmedBlanks(section);
    if (s.isEmpty())
        return {};
    return load(m_path).keys(s);
}

QStringList splitList(const QString& value)
{
    if (value.isEmpty())
        return {};
    QStringList items = value.split(kListSeparator);
    // Splitting a non-empty string gives at least one piece, so last() is valid. Only one empty
    // piece is dropped: "§" gives a list with one empty item, distinct from the empty list.
    if (items.last().isEmpty())
        items.removeLast();
    return items;
}

QString joinList(const QStringList& items)
{
    QString joined;
    // The separator also follows the last item, so a trailing empty item survives splitList: "a",
    // "" is stored as "a§§" and splits back into the same two items.
    for (const QString& item : items)
        joined += item + kListSeparator;
    return joined;
}

} // namespace wolan
