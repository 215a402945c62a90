#pragma once
// INI file by section and key, as the settings file and the template file
// use it: GBK text, CR LF line ends, section and key names compared without
// letter case, a value being the text after the first "=" without
// surrounding blanks. A file that another editor saved as UTF-8 with a
// byte-order mark reads the same, and the next write stores it as GBK
// (gbk::fileTextAsGbk). Nothing is cached: every read parses the file as it is
// on disk and every write replaces the whole file atomically (temporary
// file, flush, rename), so a crash never leaves half a file behind.
//
// Line format (parsed by platform/ini_lines.h, which the template file's
// rewrites share). A line ends at LF, a CR before it belongs to the line end.
// Blanks are space and tab only; the full-width space is text. A line whose
// first non-blank character is "[" and that holds a "]" opens the section
// named by the text between the "[" and the last "]". Any other line holding
// "=" is a key of the section above it: the name before the first "=", the
// value after it, both without surrounding blanks. Every other line (blank,
// comment, garbage, keys above the first section) is ignored by the reads
// and kept byte for byte by the writes, as are all lines a write does not
// change. Names passed in are taken without surrounding blanks as well.
//
// A section that appears twice reads as one: its keys are those of the
// first occurrence followed by those of the later ones, and of a key that
// appears twice the first counts. Writes follow the same view: a value is
// replaced where it is read from, a new key goes after the last key line of
// the section's last occurrence, deletion removes every occurrence.
#include <QString>
#include <QStringList>

namespace wolan {

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    // The value of the key, or `defaultValue` when the file, section or key
    // is absent. A key present with an empty value reads as empty. An empty
    // section or key name reads as empty whatever the default. Values and
    // name lists are read whole, whatever their length.
    QString readValue(const QString& section, const QString& key,
                      const QString& defaultValue = QString()) const;
    // Plain text-to-number conversion: an optional sign and the decimal
    // digits that follow it ("12abc" reads 12, clamped to the int range); a
    // value that does not start so, the empty value included, reads 0.
    int readInt(const QString& section, const QString& key, int defaultValue) const;

    // Creates file, section and key as needed: a new section goes at the end
    // of the file, a new key after the last key line of its section. Names
    // already in the file keep their letter case. Returns false, leaving the
    // file as it was, when the file could not be read or replaced, or when
    // the names or the value cannot be stored on one line (an empty name, a
    // line break anywhere, "=" in the key, a key starting with "["); the
    // settings callers ignore it, the template panes report it.
    bool writeValue(const QString& section, const QString& key, const QString& value);
    // Removing what is absent succeeds without touching the file.
    bool deleteKey(const QString& section, const QString& key);
    bool deleteSection(const QString& section);

    // Names in file order, empty names skipped, each name once (the spelling
    // of its first occurrence), every name whole.
    QStringList sections() const;
    QStringList keys(const QString& section) const;

private:
    QString m_path;
};

// A list value: each item followed by "§". Splitting cuts at every "§",
// keeps the empty items that stand between two separators and drops the
// empty piece after the last one ("a§§b" gives "a", "", "b"; "a§b§" gives
// "a", "b"); an empty value is an empty list.
QStringList splitList(const QString& value);
QString joinList(const QStringList& items);

} // namespace wolan
