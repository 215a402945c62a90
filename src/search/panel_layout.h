#pragma once
// Where the controls of the search group and the export group stand inside
// their groups, for each layout. The groups themselves
// stand on the record page (record page geometry).
#include "window/window_layout.h"

#include <QRect>

namespace wolan::search {

struct SearchGroupGeometry {
    QRect nameLabel, nameBox;
    QRect referrerLabel, referrerBox;
    QRect examinerLabel, examinerBox;
    QRect scopeLabel, spinner, keywordBox;
    QRect exclusionLabel, exclusionBox;
    QRect searchButton, clearButton;
    QRect results;
    // On a department database: the "待审核" choice under the buttons, and
    // the results list below it (a file keeps `results`).
    QRect pendingChoice, resultsUnderChoice;
    int columnWidths[4] = {};
};

struct ExportGroupGeometry {
    QRect department;
    QRect firstDate, toLabel, secondDate;
    QRect allButton, personButton;
};

const SearchGroupGeometry& searchGroupGeometry(Layout layout);
const ExportGroupGeometry& exportGroupGeometry(Layout layout);

} // namespace wolan::search
