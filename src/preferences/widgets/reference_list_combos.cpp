/*
 * Carries single edits of the reference lists over to the registered combo boxes instead of
 * refilling them. Registering a department or examiner box fills it; a later added or removed call
 * then changes the registered boxes and emits a signal. Referring doctor boxes are filled by
 * fillReferrers and changed only while they show the edited department. Removals come by position,
 * so rows must keep the order of the lists.
 */
#include "preferences/widgets/reference_list_combos.h"

#include "records/schema.h"

#include <QComboBox>

namespace wolan {

void appendKeepingText(QComboBox* box, const QString& item)
{
    // Qt selects the first item put into an empty box, moving the index from -1 to 0 and replacing
    // the edit text, so both are noted first.
    const int current = box->currentIndex();
    const QString text = box->currentText();
    box->addItem(item);
    // A box that showed nothing keeps showing nothing (or what was typed).
    if (box->currentIndex() != current) {
        box->setCurrentIndex(current);
        if (box->isEditable())
            box->setEditText(text);
    }
}

void removeKeepingText(QComboBox* box, int index)
{
    if (index < 0 || index >= box->count())
        return;
    // Removing the current item makes Qt show a neighbour; an editable box gets its text back, any
    // other keeps Qt's new selection.
    const QString text = box->currentText();
    const bool editable = box->isEditable();
    box->removeItem(index);
    if (editable)
        box->setEditText(text);
}

ReferenceListCombos::ReferenceListCombos(ReferenceLists lists, QObject* parent)
    : QObject(parent), m_lists(std::move(lists))
{
}

void ReferenceListCombos::addDepartmentBox(QComboBox* box, int offset)
{
    m_departmentBoxes << qMakePair(box, offset);
    for (const QString& name : m_lists.departments())
        appendKeepingText(box, name);
    if (!box->isEditable() && offset == 0)
        box->setCurrentIndex(-1);
}

void ReferenceListCombos::addExaminerBox(QComboBox* box)
{
    m_examinerBoxes << box;
    for (const QString& name : m_lists.examiners())
        appendKeepingText(box, name);
}

void ReferenceListCombos::addReferrerBox(QComboBox* box, std::function<QString()> department)
{
    // The function is kept, not its result, so each change asks for the department shown at that
    // moment.
    m_referrerBoxes << ReferrerBox{box, std::move(department)};
}

void ReferenceListCombos::departmentAdded(const QString& name)
{
    for (const auto& [box, offset] : m_departmentBoxes)
        appendKeepingText(box, name);
    emit departmentsChanged();
}

void ReferenceListCombos::departmentRemoved(int position)
{
    // Position 2 is row 2 in a plain box, but row 3 behind one leading item.
    for (const auto& [box, offset] : m_departmentBoxes)
        removeKeepingText(box, position + offset);
    emit departmentsChanged();
}

void ReferenceListCombos::examinerAdded(const QString& name)
{
    for (QComboBox* box : m_examinerBoxes)
        appendKeepingText(box, name);
    emit examinersChanged();
}

void ReferenceListCombos::examinerRemoved(int position)
{
    for (QComboBox* box : m_examinerBoxes)
        removeKeepingText(box, position);
    emit examinersChanged();
}

bool ReferenceListCombos::follows(const ReferrerBox& referrer, const QString& department) const
{
    // An empty department box matches nothing, not even an empty name.
    const QString shown = schema::removeBlanks(referrer.department());
    return !shown.isEmpty() && shown.compare(department, Qt::CaseInsensitive) == 0;
}

void ReferenceListCombos::referrerAdded(const QString& department, const QString& name)
{
    for (const ReferrerBox& referrer : m_referrerBoxes) {
        if (follows(referrer, department))
            appendKeepingText(referrer.box, name);
    }
}

void ReferenceListCombos::referrerRemoved(const QString& department, int position)
{
    for (const ReferrerBox& referrer : m_referrerBoxes) {
        if (follows(referrer, department))
            removeKeepingText(referrer.box, position);
    }
}

void ReferenceListCombos::fillReferrers(QComboBox* box, const QString& department)
{
    const QString text = box->currentText();
    box->clear();
    box->addItems(m_lists.referringDoctors(department));
    // Drops the first doctor, which Qt selected on filling; this also clears the edit text, so the
    // saved text goes in last.
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(text);
}

} // namespace wolan
