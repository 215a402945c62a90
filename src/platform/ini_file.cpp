#include "platform/ini_file.h"

#include "platform/folders.h"
#include "platform/gbk.h"

#include <QFile>
#include <QSet>

#include <climits>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace wolan {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QString kListSeparator = QStringLiteral("§");

// Space and tab; neither byte occurs inside a GBK or GB18030 character, so
// blanks can be trimmed on the raw bytes.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimmed(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

enum class Kind { Other, Section, Key };

struct Line {
    qsizetype begin = 0; // first byte
    qsizetype end = 0;   // end of the text, before CR LF or LF
    qsizetype next = 0;  // first byte of the following line
    Kind kind = Kind::Other;
    QString sectionName;                    // Section lines
    qsizetype nameBegin = 0, nameEnd = 0;   // Key lines, blanks trimmed
    qsizetype valueBegin = 0, valueEnd = 0; // Key lines, blanks trimmed
};

// One parse of the file's bytes into lines. Only section names are decoded
// here; key names and values are decoded when a caller looks at them, so a
// read costs one pass over the bytes plus the names it compares.
class Document {
public:
    explicit Document(QByteArray bytes) : m_bytes(std::move(bytes)) { parse(); }

    const QByteArray& bytes() const { return m_bytes; }
    const std::vector<Line>& lines() const { return m_lines; }

    QString keyName(const Line& line) const
    {
        return gbk::toUnicode(m_bytes.mid(line.nameBegin, line.nameEnd - line.nameBegin));
    }
    QString value(const Line& line) const
    {
        return gbk::toUnicode(m_bytes.mid(line.valueBegin, line.valueEnd - line.valueBegin));
    }

    // Line index ranges [first, last) of every occurrence of the section,
    // header line first, in file order.
    std::vector<std::pair<size_t, size_t>> sectionRanges(const QString& name) const
    {
        std::vector<std::pair<size_t, size_t>> ranges;
        for (size_t i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].kind != Kind::Section)
                continue;
            if (!ranges.empty() && ranges.back().second == 0)
                ranges.back().second = i;
            if (sameName(m_lines[i].sectionName, name))
                ranges.push_back({i, 0});
        }
        if (!ranges.empty() && ranges.back().second == 0)
            ranges.back().second = m_lines.size();
        return ranges;
    }

    // Index of the first key line with that name in the ranges, if any.
    std::optional<size_t> findKey(const std::vector<std::pair<size_t, size_t>>& ranges,
                                  const QString& key) const
    {
        for (const auto& [first, last] : ranges)
            for (size_t i = first; i < last; ++i)
                if (m_lines[i].kind == Kind::Key && sameName(keyName(m_lines[i]), key))
                    return i;
        return std::nullopt;
    }

private:
    void parse()
    {
        const qsizetype size = m_bytes.size();
        const char* data = m_bytes.constData();
        qsizetype pos = 0;
        while (pos < size) {
            Line line;
            line.begin = pos;
            const qsizetype lf = m_bytes.indexOf('\n', pos);
            line.end = lf < 0 ? size : lf;
            line.next = lf < 0 ? size : lf + 1;
            if (line.end > line.begin && data[line.end - 1] == '\r')
                --line.end;
            classify(line);
            m_lines.push_back(std::move(line));
            pos = m_lines.back().next;
        }
    }

    void classify(Line& line)
    {
        const char* data = m_bytes.constData();
        qsizetype b = line.begin, e = line.end;
        while (b < e && isBlank(data[b]))
            ++b;
        while (e > b && isBlank(data[e - 1]))
            --e;
        if (b < e && data[b] == '[') {
            // The "]" is looked for in the decoded text: in GBK its byte can
            // be the second half of a Chinese character.
            const QString text = gbk::toUnicode(m_bytes.mid(b + 1, e - b - 1));
            const qsizetype close = text.lastIndexOf(u']');
            if (close >= 0) {
                line.kind = Kind::Section;
                line.sectionName = trimmed(text.left(close));
                return;
            }
        }
        // "=" never occurs inside a GBK or GB18030 character.
        const char* eq = static_cast<const char*>(memchr(data + b, '=', size_t(e - b)));
        if (!eq)
            return;
        line.kind = Kind::Key;
        line.nameBegin = b;
        line.nameEnd = eq - data;
        while (line.nameEnd > line.nameBegin && isBlank(data[line.nameEnd - 1]))
            --line.nameEnd;
        line.valueBegin = eq - data + 1;
        line.valueEnd = e;
        while (line.valueBegin < line.valueEnd && isBlank(data[line.valueBegin]))
            ++line.valueBegin;
    }

    QByteArray m_bytes;
    std::vector<Line> m_lines;
};

// The file's bytes; empty when it does not exist. nullopt when it exists but
// cannot be read, so that a write does not replace what it could not see.
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return gbk::fileTextAsGbk(bytes);
}

// Reads see a missing and an unreadable file alike: as empty.
Document load(const QString& path)
{
    return Document(readFile(path).value_or(QByteArray()));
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
        if (magnitude > qint64(INT_MAX) + 1)
            magnitude = qint64(INT_MAX) + 1;
    }
    const qint64 n = negative ? -magnitude : magnitude;
    return int(qBound(qint64(INT_MIN), n, qint64(INT_MAX)));
}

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
    if (existed && bytes == old)
        return true;
    return folders::writeWholeFile(path, bytes);
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::readValue(const QString& section, const QString& key,
                           const QString& defaultValue) const
{
    const QString s = trimmed(section), k = trimmed(key);
    if (s.isEmpty() || k.isEmpty())
        return QString();
    return lookup(m_path, s, k).value_or(defaultValue);
}

int IniFile::readInt(const QString& section, const QString& key, int defaultValue) const
{
    const QString s = trimmed(section), k = trimmed(key);
    if (s.isEmpty() || k.isEmpty())
        return 0;
    const auto value = lookup(m_path, s, k);
    return value ? toInt(*value) : defaultValue;
}

bool IniFile::writeValue(const QString& section, const QString& key, const QString& value)
{
    const QString s = trimmed(section), k = trimmed(key);
    if (!storable(s, k, value))
        return false;
    const auto old = readFile(m_path);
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
        out.append('=').append(valueBytes).append(kLineEnd);
        out.append(bytes.constData() + line.next, bytes.size() - line.next);
    } else if (!ranges.empty()) {
        // After the last key line of the section's last occurrence, or right
        // after its header when it has no keys.
        const auto [first, last] = ranges.back();
        size_t after = first;
        for (size_t i = first + 1; i < last; ++i)
            if (lines[i].kind == Kind::Key)
                after = i;
        const Line& line = lines[after];
        out.append(bytes.constData(), line.next);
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
    const QString s = trimmed(section), k = trimmed(key);
    if (s.isEmpty() || k.isEmpty() || !QFile::exists(m_path))
        return true;
    const auto old = readFile(m_path);
    if (!old)
        return false;
    const Document doc(*old);
    const QByteArray& bytes = doc.bytes();
    const auto& lines = doc.lines();

    QByteArray out;
    out.reserve(bytes.size());
    qsizetype kept = 0; // bytes before this offset have been dealt with
    for (const auto& [first, last] : doc.sectionRanges(s)) {
        for (size_t i = first + 1; i < last; ++i) {
            const Line& line = lines[i];
            if (line.kind != Kind::Key || !sameName(doc.keyName(line), k))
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
    const QString s = trimmed(section);
    if (s.isEmpty() || !QFile::exists(m_path))
        return true;
    const auto old = readFile(m_path);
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
        kept = lines[last - 1].next;
    }
    out.append(bytes.constData() + kept, bytes.size() - kept);
    return replaceIfChanged(m_path, bytes, out, true);
}

QStringList IniFile::sections() const
{
    const Document doc = load(m_path);
    QStringList names;
    QSet<QString> seen;
    for (const Line& line : doc.lines()) {
        if (line.kind != Kind::Section || line.sectionName.isEmpty())
            continue;
        const qsizetype before = seen.size();
        seen.insert(line.sectionName.toCaseFolded());
        if (seen.size() != before)
            names.append(line.sectionName);
    }
    return names;
}

QStringList IniFile::keys(const QString& section) const
{
    const QString s = trimmed(section);
    if (s.isEmpty())
        return {};
    const Document doc = load(m_path);
    QStringList names;
    QSet<QString> seen;
    for (const auto& [first, last] : doc.sectionRanges(s)) {
        for (size_t i = first + 1; i < last; ++i) {
            const Line& line = doc.lines()[i];
            if (line.kind != Kind::Key)
                continue;
            QString name = doc.keyName(line);
            if (name.isEmpty())
                continue;
            const qsizetype before = seen.size();
            seen.insert(name.toCaseFolded());
            if (seen.size() != before)
                names.append(std::move(name));
        }
    }
    return names;
}

QStringList splitList(const QString& value)
{
    if (value.isEmpty())
        return {};
    QStringList items = value.split(kListSeparator);
    if (items.last().isEmpty())
        items.removeLast();
    return items;
}

QString joinList(const QStringList& items)
{
    QString joined;
    for (const QString& item : items)
        joined += item + kListSeparator;
    return joined;
}

} // namespace wolan
