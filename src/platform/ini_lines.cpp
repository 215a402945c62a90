// INI text cut into classified lines, and the read of an INI file's bytes.
#include "platform/ini_lines.h"

#include "platform/gbk.h"

#include <QFile>
#include <QSet>

#include <cstring>

namespace wolan::ini {

namespace {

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

// Appends `name` unless a name equal but for letter case came before.
void addOnce(QStringList& names, QSet<QString>& seen, QString name)
{
    // Inserting a name already in the set leaves its size unchanged, which is how a repeat is
    // noticed. "Path" followed by "PATH" keeps only "Path".
    const qsizetype before = seen.size();
    seen.insert(name.toCaseFolded());
    if (seen.size() != before)
        names.append(std::move(name));
}

} // namespace

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// QString::trimmed() would not do here, as it also strips the full-width space, which counts as
// text in these files.
QString trimmedBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// Each line's `next` is the following line's `begin`, so the lines cover the bytes without gaps
// and edits can copy whole stretches between them. "a=1", CR LF, "b" gives begin 0, end 3, next 5,
// then begin 5, end 6, next 6. A final LF adds no empty line.
Lines::Lines(QByteArray bytes) : m_bytes(std::move(bytes))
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

void Lines::classify(Line& line) const
{
    const char* data = m_bytes.constData();
    qsizetype b = line.begin, e = line.end;
    while (b < e && isBlank(data[b]))
        ++b;
    while (e > b && isBlank(data[e - 1]))
        --e;
    if (b < e && data[b] == '[') {
        // The "]" is looked for in the decoded text: in GBK its byte can be
        // the second half of a Chinese character.
        const QString text = gbk::toUnicode(m_bytes.mid(b + 1, e - b - 1));
        const qsizetype close = text.lastIndexOf(u']');
        // A "[" line without any "]" falls through and can still be a key line: "[x=1" has the
        // name "[x". Taking the last "]" lets a section name contain one, and text after it is
        // ignored.
        if (close >= 0) {
            line.kind = LineKind::Section;
            line.sectionName = trimmedBlanks(text.left(close));
            return;
        }
    }
    // "=" never occurs inside a GBK or GB18030 character.
    const char* eq = static_cast<const char*>(memchr(data + b, '=', size_t(e - b)));
    if (!eq)
        return;
    line.kind = LineKind::Key;
    line.nameBegin = b;
    line.nameEnd = eq - data;
    // For "  Name = 12 " the "=" is at offset 7: the name spans 2 to 6 and, once the blank after
    // "=" is skipped, the value spans 9 to 11. The bounds in both loops let an empty name or value
    // end as an empty span.
    while (line.nameEnd > line.nameBegin && isBlank(data[line.nameEnd - 1]))
        --line.nameEnd;
    line.valueBegin = eq - data + 1;
    line.valueEnd = e;
    while (line.valueBegin < line.valueEnd && isBlank(data[line.valueBegin]))
        ++line.valueBegin;
}

QString Lines::keyName(const Line& line) const
{
    return gbk::toUnicode(m_bytes.mid(line.nameBegin, line.nameEnd - line.nameBegin));
}

QString Lines::value(const Line& line) const
{
    return gbk::toUnicode(m_bytes.mid(line.valueBegin, line.valueEnd - line.valueBegin));
}

// Each pair holds the header's line index and the index just past the section's last line. With
// the lines "[A]", "x=1", "[B]", "[a]", "y=2", asking for "A" gives 0 to 2 and 3 to 5.
std::vector<SectionRange> Lines::sectionRanges(const QString& name) const
{
    std::vector<SectionRange> ranges;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind != LineKind::Section)
            continue;
        // A second index of 0 marks a range still open; it cannot be a real end, which lies past
        // its header. This must run before the name test, so that a repeated header closes the
        // earlier range before opening its own.
        if (!ranges.empty() && ranges.back().second == 0)
            ranges.back().second = i;
        if (sameName(m_lines[i].sectionName, name))
            ranges.push_back({i, 0});
    }
    if (!ranges.empty() && ranges.back().second == 0)
        ranges.back().second = m_lines.size();
    return ranges;
}

std::optional<size_t> Lines::findKey(const std::vector<SectionRange>& ranges, const QString& key) const
{
    for (const auto& [first, last] : ranges)
        for (size_t i = first; i < last; ++i)
            if (m_lines[i].kind == LineKind::Key && sameName(keyName(m_lines[i]), key))
                return i;
    return std::nullopt;
}

QStringList Lines::sections() const
{
    QStringList names;
    QSet<QString> seen;
    for (const Line& line : m_lines)
        if (line.kind == LineKind::Section && !line.sectionName.isEmpty())
            addOnce(names, seen, line.sectionName);
    return names;
}

QStringList Lines::keys(const QString& section) const
{
    QStringList names;
    QSet<QString> seen;
    for (const auto& [first, last] : sectionRanges(section)) {
        for (size_t i = first + 1; i < last; ++i) {
            if (m_lines[i].kind != LineKind::Key)
                continue;
            QString name = keyName(m_lines[i]);
            // A line such as "=5" counts as a key line with an empty name, which is left out of
            // the list.
            if (!name.isEmpty())
                addOnce(names, seen, std::move(name));
        }
    }
    return names;
}

std::optional<QByteArray> readFileBytes(const QString& path)
{
    QFile file(path);
    // A missing file gives empty bytes and a failed read gives no value, so that a write may
    // create the first but not overwrite the second.
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll() can return part of the content when reading breaks off, and only the error state
    // tells; an edit based on such a part would cut the file short.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return gbk::fileTextAsGbk(bytes);
}

} // namespace wolan::ini
