#pragma once
// The template file's bytes cut into lines, for the changes that rewrite
// the file as text (rename, move). The lines are those of the INI reader
// (platform/ini_lines.h), so a change finds the same sections and keys that
// the trees show; this adds the line sets a rewrite cuts out or renames.
#include "platform/ini_lines.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace wolan::templates {

using ini::sameName;

class TemplateDocument : public ini::Lines {
public:
    using ini::Lines::Lines;

    // Line indexes, in file order.
    std::vector<size_t> sectionHeaders(const QString& section) const;
    // Every line of every occurrence of the section, header lines included.
    std::vector<size_t> sectionLines(const QString& section) const;
    // Every key line of the section with that name.
    std::vector<size_t> keyLines(const QString& section, const QString& key) const;

    // The bytes of a line including its line end; a last line without one
    // gets CR LF, so the line can be put anywhere.
    QByteArray lineWithEnd(size_t index) const;
};

} // namespace wolan::templates
