#pragma once
// The INI text cut into lines, shared by the INI reader and writer
// (platform/ini_file.h) and by the template file's rewrites (rename, move),
// so both see the same sections and keys. The line rules are those written
// out in platform/ini_file.h: a line ends at LF, a CR before it belongs to
// the line end; blanks are space and tab; a line whose first non-blank
// character is "[" and that holds a "]" opens a section; any other line
// holding "=" is a key; names are compared without letter case and a section
// that appears twice reads as one. Every other line keeps its bytes.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace wolan::ini {

enum class LineKind { Other, Section, Key };

struct Line {
    qsizetype begin = 0; // first byte
    qsizetype end = 0;   // end of the text, before CR LF or LF
    qsizetype next = 0;  // first byte of the following line
    LineKind kind = LineKind::Other;
    QString sectionName;                    // Section lines, blanks trimmed
    qsizetype nameBegin = 0, nameEnd = 0;   // Key lines, blanks trimmed
    qsizetype valueBegin = 0, valueEnd = 0; // Key lines, blanks trimmed
};

// Line index range [first, last) of one occurrence of a section, header
// line first.
using SectionRange = std::pair<size_t, size_t>;

// One parse of the bytes (GBK) into lines. Only section names are decoded
// while parsing; key names and values are decoded when a caller looks at
// them, so a read costs one pass over the bytes plus the names it compares.
class Lines {
public:
    explicit Lines(QByteArray bytes);

    const QByteArray& bytes() const { return m_bytes; }
    const std::vector<Line>& lines() const { return m_lines; }

    QString keyName(const Line& line) const;
    QString value(const Line& line) const;

    // Every occurrence of the section, in file order.
    std::vector<SectionRange> sectionRanges(const QString& name) const;
    // Index of the first key line with that name in the ranges, if any.
    std::optional<size_t> findKey(const std::vector<SectionRange>& ranges, const QString& key) const;

    // Names in file order, empty names skipped, each name once (the spelling
    // of its first occurrence).
    QStringList sections() const;
    QStringList keys(const QString& section) const;

private:
    void classify(Line& line) const;

    QByteArray m_bytes;
    std::vector<Line> m_lines;
};

// The file's bytes as GBK (a UTF-8 file with a byte-order mark is converted,
// gbk::fileTextAsGbk); empty when the file does not exist. nullopt when it
// exists but cannot be read, so that a change never replaces what it could
// not see; reads take that as empty.
std::optional<QByteArray> readFileBytes(const QString& path);

bool sameName(const QString& a, const QString& b);
// Without surrounding spaces and tabs (the full-width space is text).
QString trimmedBlanks(const QString& s);

} // namespace wolan::ini
