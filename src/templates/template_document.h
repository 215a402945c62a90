#pragma once
// The template file's bytes cut into lines, for the changes that rewrite
// the file as text (rename, move). Lines are told apart exactly as the INI
// reader does (platform/ini_file.h), so a change finds the same sections and
// keys that the trees show: a line whose first non-blank character is "["
// and that holds a "]" is a section header, any other line holding "=" is a
// key, names are compared without letter case, and a section that appears
// twice reads as one. Lines that are neither keep their bytes.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace wolan::templates {

class TemplateDocument {
public:
    enum class Kind { Other, Section, Key };

    struct Line {
        qsizetype begin = 0;    // first byte
        qsizetype end = 0;      // end of the text, before CR LF or LF
        qsizetype next = 0;     // first byte of the following line
        Kind kind = Kind::Other;
        QString name;           // section or key name, blanks trimmed
        qsizetype nameBegin = 0, nameEnd = 0; // key lines: the name's bytes
        int section = -1;       // index of the header line above, -1 before the first
    };

    explicit TemplateDocument(QByteArray bytes);

    const QByteArray& bytes() const { return m_bytes; }
    const std::vector<Line>& lines() const { return m_lines; }

    // Names as the trees show them: file order, empty names skipped, each
    // name once.
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Line indexes, in file order.
    std::vector<size_t> sectionHeaders(const QString& section) const;
    // Every line of every occurrence of the section, header lines included.
    std::vector<size_t> sectionLines(const QString& section) const;
    // Every key line of the section with that name.
    std::vector<size_t> keyLines(const QString& section, const QString& key) const;

    // The bytes of a line including its line end; a last line without one
    // gets CR LF, so the line can be put anywhere.
    QByteArray lineWithEnd(size_t index) const;

private:
    QByteArray m_bytes;
    std::vector<Line> m_lines;
};

bool sameName(const QString& a, const QString& b);

} // namespace wolan::templates
