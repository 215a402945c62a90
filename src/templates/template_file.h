#pragma once
// The personal template file "个人模板.txt": sections are organs, keys are
// diseases, a value is description + "★◎◆" + conclusion (template_value.h).
// GBK, CR LF; a copy saved elsewhere as UTF-8 with a byte-order mark reads
// the same and is written back as GBK.
//
// Every change reads the file once, builds the whole new text in memory
// and replaces the file in one atomic write, so a crash, a full disk or an
// unwritable file leaves the old file as it was; the change then reports
// NotSaved. Nothing is cached: each call sees the file as it is on disk.
// Lines a change does not concern keep their bytes.
#include "templates/template_value.h"

#include <QString>
#include <QStringList>

namespace wolan::templates {

// An organ (disease empty) or one of its diseases.
struct TemplateItem {
    QString organ;
    QString disease;

    bool isOrgan() const { return disease.isEmpty(); }
    bool operator==(const TemplateItem&) const = default;
};

enum class Placement { Before, After };

enum class TemplateChange {
    Done,
    Unchanged,        // nothing to do: the file already says so
    Dropped,          // a move that would change nothing, or of an item no longer there
    Missing,          // the item to change is not in the file
    EmptyOrgan,       // an organ name with nothing but blanks
    EmptyDisease,
    BadDiseaseName,   // "=" in it, or "[" first: it could not be read back as a key
    DuplicateOrgan,   // rename onto another organ's name
    DuplicateDisease, // rename onto, or move next to, a disease of the same name
    DiseaseOntoOrgan,
    OrganOntoDisease,
    NotSaved,         // the file could not be read or replaced; it is unchanged
};

class TemplateFile {
public:
    explicit TemplateFile(QString path);

    const QString& path() const { return m_path; }

    QStringList organs() const;
    QStringList diseases(const QString& organ) const;
    // Empty texts when the template is missing.
    TemplateText readTemplate(const QString& organ, const QString& disease) const;

    // Stores description and conclusion under the names with their blanks
    // removed: a new organ goes at the end, a new disease at the end of its
    // organ, an existing one keeps its place.
    TemplateChange saveTemplate(const QString& organ, const QString& disease,
                                const QString& description, const QString& conclusion);

    // Renames to `newName` with its blanks removed; refused for an empty
    // name and for the name of another item at the same level (letter case
    // ignored, as the file's names are).
    TemplateChange renameOrgan(const QString& organ, const QString& newName);
    TemplateChange renameDisease(const QString& organ, const QString& disease, const QString& newName);

    // Moves the cut item next to the target: an organ with all its lines,
    // a disease line into the target's organ.
    TemplateChange move(const TemplateItem& cut, const TemplateItem& target, Placement placement);

    TemplateChange deleteOrgan(const QString& organ);
    TemplateChange deleteDisease(const QString& organ, const QString& disease);

private:
    TemplateChange moveOrgan(const QString& organ, const QString& target, Placement placement);
    TemplateChange moveDisease(const TemplateItem& cut, const TemplateItem& target, Placement placement);

    QString m_path;
};

// A disease name the file can hold as a key.
bool isStorableDiseaseName(const QString& name);

} // namespace wolan::templates
