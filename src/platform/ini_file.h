#pragma once
// INI file by section and key, as the settings file and the template file
// use it: GBK text, CR LF line ends, section and key names compared without
// letter case, a value being the text after the first "=" without
// surrounding blanks. Nothing is cached: every read parses the file as it is
// on disk and every write replaces the whole file atomically (temporary
// file, flush, rename), so a crash never leaves half a file behind.
#include <QString>
#include <QStringList>

namespace wolan {

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    // The value of the key, or `defaultValue` when the file, section or key
    // is absent. A key present with an empty value reads as empty. An empty
    // section or key name reads as empty whatever the default.
    QString readValue(const QString& section, const QString& key,
                      const QString& defaultValue = QString()) const;
    // Plain text-to-number conversion: a value that is not a number reads 0.
    int readInt(const QString& section, const QString& key, int defaultValue) const;

    // Creates file, section and key as needed. Returns false when the file
    // could not be replaced; the settings callers ignore it, the template
    // panes report it.
    bool writeValue(const QString& section, const QString& key, const QString& value);
    bool deleteKey(const QString& section, const QString& key);
    bool deleteSection(const QString& section);

    // Names in file order, empty names skipped, every name whole.
    QStringList sections() const;
    QStringList keys(const QString& section) const;

private:
    QString m_path;
};

// A list value: each item followed by "§". Splitting keeps empty items that
// stand between two separators and drops the piece after the last one.
QStringList splitList(const QString& value);
QString joinList(const QStringList& items);

} // namespace wolan
