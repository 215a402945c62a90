#pragma once
// Where the controls of the search group and the export group stand inside
// their groups, for each layout (1 small, 2 large). The groups themselves
// stand on the record page (record page geometry).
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
    int columnWidths[4] = {};
};

struct ExportGroupGeometry {
    QRect department;
    QRect firstDate, toLabel, secondDate;
    QRect allButton, personButton;
};

const SearchGroupGeometry& searchGroupGeometry(int layoutIndicator);
const ExportGroupGeometry& exportGroupGeometry(int layoutIndicator);

} // namespace wolan::search
