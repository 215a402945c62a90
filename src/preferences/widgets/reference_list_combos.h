#pragma once
// The combo boxes that show the reference lists, kept in step with them:
// the department boxes (diagnosis page, settings, the settings page's
// department choice, the export filter whose "所有科" stands before the
// departments), the examining doctor boxes (diagnosis page, settings) and
// the referring doctor boxes, each of which follows a department box.
// Pages built elsewhere register their boxes here.
#include "preferences/reference_lists.h"

#include <QList>
#include <QObject>
#include <functional>

class QComboBox;

namespace wolan {

class ReferenceListCombos : public QObject {
    Q_OBJECT
public:
    ReferenceListCombos(ReferenceLists lists, QObject* parent = nullptr);

    ReferenceLists& lists() { return m_lists; }

    // Fills the box with the departments after its first `offset` items
    // (the export filter's "所有科") and keeps it in step.
    void addDepartmentBox(QComboBox* box, int offset = 0);
    void addExaminerBox(QComboBox* box);
    // A referring doctor box and the department whose doctors it lists.
    void addReferrerBox(QComboBox* box, std::function<QString()> department);

    void departmentAdded(const QString& name);
    void departmentRemoved(int position);
    void examinerAdded(const QString& name);
    void examinerRemoved(int position);
    // To every referring doctor box that follows this department.
    void referrerAdded(const QString& department, const QString& name);
    void referrerRemoved(const QString& department, int position);

    // The box emptied and filled with the department's doctors, none chosen.
    void fillReferrers(QComboBox* box, const QString& department);

signals:
    void departmentsChanged();
    void examinersChanged();

private:
    struct ReferrerBox {
        QComboBox* box;
        std::function<QString()> department;
    };
    bool follows(const ReferrerBox& referrer, const QString& department) const;

    ReferenceLists m_lists;
    QList<QPair<QComboBox*, int>> m_departmentBoxes;
    QList<QComboBox*> m_examinerBoxes;
    QList<ReferrerBox> m_referrerBoxes;
};

// Adds an item without disturbing what an editable box shows.
void appendKeepingText(QComboBox* box, const QString& item);
void removeKeepingText(QComboBox* box, int index);

} // namespace wolan
