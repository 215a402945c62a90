#pragma once
// The three reference lists kept in the settings file: the examining
// doctors (`jcysxm` in section "jcys"), the referring departments (the keys
// of section "sjks") and each department's referring doctors (its value).
// The department and doctor lists are read from the file once, when the
// lists are made, and kept in memory; every change is written through at
// once. The actions answer with their
// message as data, so the settings page shows it and tests read it.
#include "platform/ini_file.h"

#include <QString>
#include <QStringList>

namespace wolan {

struct ListMessage {
    enum class Kind { None, Refusal, Success };
    Kind kind = Kind::None;
    QString text;

    // "提示" for refusals, "操作成功" for successes.
    QString title() const;
    bool operator==(const ListMessage&) const = default;
};

struct ListChange {
    enum class What { Nothing, Added, Removed };
    What what = What::Nothing;
    QString name;      // as stored: every blank removed
    int position = -1; // in its list, from 0
    ListMessage message;
};

// What a save added to the lists (steps after the rows are stored).
struct LearnedNames {
    bool department = false;   // a new department (with its key)
    bool referrer = false;     // a referring doctor new to the department
    bool examiner = false;     // a new examining doctor
};

class ReferenceLists {
public:
    // Reads the lists from `file`, which must outlive them.
    explicit ReferenceLists(IniFile& file);

    const QStringList& departments() const { return m_departments; }
    const QStringList& examiners() const { return m_examiners; }
    // `jcysxm` as read, extended by additions.
    const QString& examinersStored() const { return m_examinersStored; }

    // Position of a department in the list, -1 when absent. Keys of the
    // settings file compare without letter case, so the list does too.
    int departmentPosition(const QString& name) const;
    // The department's referring doctors, read from the file, empty names
    // dropped.
    QStringList referringDoctors(const QString& department) const;

    // Settings page, "超声检查医师增删".
    ListChange addExaminer(const QString& typed);
    ListChange removeExaminer(const QString& typed);
    // "送检科室设置".
    ListChange addDepartment(const QString& typed);
    ListChange removeDepartment(const QString& typed);
    // "送检科室医师".
    ListChange addReferringDoctor(const QString& department, const QString& typed);
    ListChange removeReferringDoctor(const QString& department, const QString& typed);

    // After a save: a department, referring doctor or examining doctor not
    // known yet joins its list. Names that cannot be kept in the file whole
    // are left out of the lists (the examination itself is stored).
    LearnedNames learn(const QString& department, const QString& referrer, const QString& examiner);

    // A name is kept in the settings file only when it reads back unchanged
    // and cannot be taken for a separator, a section or a second key: no
    // "§", "=", "[", "]", line break or other control character.
    static bool storableName(const QString& name);
    static const QString& unstorableNameText();

private:
    QString departmentValue(const QString& department) const;
    void appendExaminer(const QString& name);
    void appendDepartment(const QString& name, const QString& firstDoctor);
    bool appendReferringDoctor(const QString& department, const QString& name);

    IniFile* m_file;
    QStringList m_departments;
    QStringList m_examiners;
    QString m_examinersStored;
};

} // namespace wolan
