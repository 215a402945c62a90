#pragma once
// How the doctor fills the selection: left clicks on organ boxes, the
// disease box opened by a right click, its two buttons and "清空选择". The
// widgets of either layout forward their events here and then show the
// state: each box's tick and caption colour, and, while the disease box is
// visible, its items ticked exactly as `isItemTicked` says.
#include "compose/selection.h"

namespace wolan::compose {

// The pregnancy group: at most one of 子宫 and the four stages is ticked.
bool inPregnancyGroup(Box box);

class SelectionWorkflow {
public:
    const Selection& selection() const { return m_selection; }

    bool isDiseaseBoxVisible() const { return m_diseaseBoxVisible; }
    // Item k (1-based) of the open list is ticked exactly when the current
    // organ's string holds the k-th code.
    bool isItemTicked(int position) const;
    // The small layout's page buttons do nothing while the disease box is up.
    bool pageButtonsActive() const { return !m_diseaseBoxVisible; }

    // Left click: the box has already toggled to `ticked`. Applies the
    // exclusion groups when a box becomes ticked.
    void boxClicked(Box box, bool ticked);
    // Right click: opens the disease box on the organ's list and makes it the
    // current organ. False (nothing changed) while the box is already
    // visible or for a box without a list.
    bool openDiseaseBox(Box box);
    // The user ticked or unticked item `position` of the open list.
    void itemChanged(int position, bool ticked);
    // "确认并退出": an organ with diseases becomes ticked (and excludes its
    // group), then the disease box hides.
    void confirmDiseaseBox();
    // "清空所有项": clears the current organ's diseases; the box stays open.
    void clearDiseaseItems();
    // "清空选择" and "新建": everything unticked and empty, the disease box
    // hidden; the current organ is kept.
    void clearSelection();

private:
    void untickAndClear(Box box);
    void hideIfShowing(Box box);
    void applyExclusions(Box ticked);

    Selection m_selection;
    bool m_diseaseBoxVisible = false;
};

} // namespace wolan::compose
