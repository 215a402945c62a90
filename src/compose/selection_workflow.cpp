/*
 * Turns box clicks and disease box events into changes of one Selection and keeps the exclusion
 * groups. Item events act on the current organ, so openDiseaseBox has to come first. Codes
 * gathered there may wait on an unticked organ until confirmDiseaseBox ticks it and clears its
 * rivals, while a plain click excludes at once.
 */
#include "compose/selection_workflow.h"

namespace wolan::compose {

namespace {

constexpr Box kPregnancyGroup[] = {Uterus, VeryEarlyPregnancy, EarlyPregnancy, EarlyMidPregnancy,
                                   MidLatePregnancy};

} // namespace

bool inPregnancyGroup(Box box)
{
    for (Box member : kPregnancyGroup) {
        if (member == box)
            return true;
    }
    return false;
}

bool SelectionWorkflow::isItemTicked(int position) const
{
    const int organ = m_selection.currentOrgan();
    if (!hasOrganIndex(organ))
        return false;
    const QChar code = diseaseCode(position);
    return !code.isNull() && m_selection.hasCode(Box(organ), code);
}

void SelectionWorkflow::untickAndClear(Box box)
{
    m_selection.setTicked(box, false);
    m_selection.clearOrgan(box);
}

void SelectionWorkflow::hideIfShowing(Box box)
{
    if (m_diseaseBoxVisible && m_selection.currentOrgan() == box)
        m_diseaseBoxVisible = false;
}

void SelectionWorkflow::applyExclusions(Box ticked)
{
    if (inPregnancyGroup(ticked)) {
        for (Box other : kPregnancyGroup) {
            if (other == ticked)
                continue;
            // Codes go with the tick, so diseases still pending on an unticked member are wiped
            // too.
            untickAndClear(other);
            hideIfShowing(other);
        }
    } else if (ticked == RightAdnexa || ticked == LeftAdnexa) {
        // The adnexa only push out 测排卵, never each other.
        untickAndClear(Ovulation);
    } else if (ticked == Ovulation) {
        // Ticking 测排卵 clears both sides, while ticking one adnexa leaves the other side as it was.
        for (Box adnexa : {RightAdnexa, LeftAdnexa}) {
            untickAndClear(adnexa);
            hideIfShowing(adnexa);
        }
    }
}

void SelectionWorkflow::boxClicked(Box box, bool ticked)
{
    if (!ticked) {
        // Unticking forgets the organ's diseases; an open list on this organ
        // shows them unticked and stays open.
        untickAndClear(box);
        return;
    }
    m_selection.setTicked(box, true);
    applyExclusions(box);
}

bool SelectionWorkflow::openDiseaseBox(Box box)
{
    if (m_diseaseBoxVisible || !hasDiseaseList(box))
        return false;
    m_selection.setCurrentOrgan(box);
    m_diseaseBoxVisible = true;
    return true;
}

void SelectionWorkflow::itemChanged(int position, bool ticked)
{
    const int organ = m_selection.currentOrgan();
    if (!m_diseaseBoxVisible || !hasDiseaseList(organ))
        return;
    const Box box = Box(organ);
    if (position < 1 || position > diseaseCount(box))
        return;
    // Only the string changes here. Unticking the last item of a ticked organ turns it from
    // Abnormal to Normal, not to NotExamined.
    const QChar code = diseaseCode(position);
    if (ticked)
        m_selection.addCode(box, code);
    else
        m_selection.removeCode(box, code);
}

void SelectionWorkflow::confirmDiseaseBox()
{
    if (!m_diseaseBoxVisible)
        return;
    const int organ = m_selection.currentOrgan();
    // Without codes the tick stays as it was: a normal organ stays normal and an unticked one
    // stays unticked, and no other box is cleared.
    if (hasOrganIndex(organ) && m_selection.hasCodes(Box(organ))) {
        m_selection.setTicked(Box(organ), true);
        applyExclusions(Box(organ));
    }
    m_diseaseBoxVisible = false;
}

void SelectionWorkflow::clearDiseaseItems()
{
    const int organ = m_selection.currentOrgan();
    if (m_diseaseBoxVisible && hasOrganIndex(organ))
        m_selection.clearOrgan(Box(organ));
}

void SelectionWorkflow::clearSelection()
{
    m_selection.reset();
    m_diseaseBoxVisible = false;
}

} // namespace wolan::compose
