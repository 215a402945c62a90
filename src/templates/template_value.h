#pragma once
// One template as the file stores it: the value of a disease key holds the
// description and the conclusion joined by the marker "★◎◆".
//
// A value lives on one line of the file, so line breaks typed into a
// description or conclusion are written as backslash escapes: CR as "\r",
// LF as "\n" (a typed line break, CR LF, becomes "\r\n"), a backslash as
// "\\", and a marker inside the text as "\★◎◆". Reading undoes exactly
// these; any other backslash stays as it is, so a value written by hand in
// the plain format (no escapes) reads unchanged.
#include <QString>

namespace wolan::templates {

inline const QString kMarker = QStringLiteral("★◎◆");

struct TemplateText {
    QString description;
    QString conclusion;

    bool operator==(const TemplateText&) const = default;
};

// Splits a stored value at every marker that is not escaped: the first part
// is the description, the second the conclusion, further parts are ignored.
// A value without the marker is all description.
TemplateText splitTemplateValue(const QString& value);

// The value a save stores: each text without trailing whitespace, escaped,
// joined by the marker.
QString joinTemplateValue(const QString& description, const QString& conclusion);

// The text without trailing whitespace (blanks, tabs, line breaks,
// full-width spaces).
QString withoutTrailingWhitespace(const QString& text);

// Organ and disease names are stored with every blank removed: the space,
// the full-width space and any other whitespace (a tab or a pasted line
// break could not be stored in a name).
QString withoutBlanks(const QString& name);

} // namespace wolan::templates
