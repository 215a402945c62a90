/*
 * Holds fixed pixel rectangles for the controls of the search and export groups, measured inside
 * each group. Each table is built on first use and kept in a function static, so the returned
 * references stay valid and callers share one copy. The layout passed in picks between the small
 * and the large table.
 */
#include "search/panel_layout.h"

namespace wolan::search {

const SearchGroupGeometry& searchGroupGeometry(Layout layout)
{
    // Two boxes a row: name and referrer, examiner and keyword, then the
    // exclusion with the buttons, and the results below (on a department
    // database after the "待审核" choice).
    static const SearchGroupGeometry small = [] {
        // The right edges meet at 270: 190 + 80 for the boxes, 206 + 64 for the second button, 6 +
        // 264 for the list. Moving one means moving the others.
        SearchGroupGeometry g;
        g.nameLabel = QRect(6, 20, 50, 22);
        g.nameBox = QRect(56, 20, 78, 22);
        g.referrerLabel = QRect(140, 20, 50, 22);
        g.referrerBox = QRect(190, 20, 80, 22);
        g.examinerLabel = QRect(6, 46, 50, 22);
        g.examinerBox = QRect(56, 46, 78, 22);
        // The scope label holds "关键字" (36 pixels) beside a narrow spinner.
        g.scopeLabel = QRect(140, 46, 36, 22);
        g.spinner = QRect(176, 46, 14, 22);
        g.keywordBox = QRect(190, 46, 80, 22);
        g.exclusionLabel = QRect(6, 72, 50, 22);
        g.exclusionBox = QRect(56, 72, 78, 22);
        // One pixel higher and two taller than the box in this row, which keeps both centred at
        // 83.
        g.searchButton = QRect(140, 71, 64, 24);
        g.clearButton = QRect(206, 71, 64, 24);
        g.results = QRect(6, 100, 264, 310);
        g.pendingChoice = QRect(140, 99, 64, 20);
        // Starts 22 lower than `results` and is 22 shorter, so both end at 410; `pendingChoice`
        // reaches into `results`, hence this second rectangle.
        g.resultsUnderChoice = QRect(6, 122, 264, 288);
        g.columnWidths[0] = 62; g.columnWidths[1] = 32; g.columnWidths[2] = 118; g.columnWidths[3] = 40;
        return g;
    }();
    static const SearchGroupGeometry large = [] {
        SearchGroupGeometry g;
        g.nameLabel = QRect(8, 24, 56, 24);
        g.nameBox = QRect(64, 24, 118, 24);
        g.referrerLabel = QRect(194, 24, 56, 24);
        g.referrerBox = QRect(250, 24, 128, 24);
        g.examinerLabel = QRect(8, 54, 56, 24);
        g.examinerBox = QRect(64, 54, 118, 24);
        g.scopeLabel = QRect(194, 54, 38, 24);
        g.spinner = QRect(232, 54, 18, 24);
        g.keywordBox = QRect(250, 54, 128, 24);
        g.exclusionLabel = QRect(8, 84, 56, 24);
        g.exclusionBox = QRect(64, 84, 118, 24);
        g.searchButton = QRect(194, 83, 90, 26);
        g.clearButton = QRect(288, 83, 90, 26);
        g.results = QRect(8, 116, 370, 414);
        g.pendingChoice = QRect(194, 114, 90, 22);
        g.resultsUnderChoice = QRect(8, 140, 370, 390);
        // The widths add up to 360, ten less than the list's 370.
        g.columnWidths[0] = 80; g.columnWidths[1] = 40; g.columnWidths[2] = 190; g.columnWidths[3] = 50;
        return g;
    }();
    return layout == Layout::Small ? small : large;
}

const ExportGroupGeometry& exportGroupGeometry(Layout layout)
{
    // Filled by position, in the order the struct declares its members: reordering them there
    // would move controls without a compile error.
    static const ExportGroupGeometry small{
        QRect(6, 20, 264, 22),
        QRect(6, 48, 120, 22), QRect(128, 48, 20, 22), QRect(150, 48, 120, 22),
        QRect(6, 76, 130, 26), QRect(140, 76, 130, 26)};
    static const ExportGroupGeometry large{
        QRect(8, 24, 370, 24),
        QRect(8, 54, 170, 24), QRect(182, 54, 20, 24), QRect(208, 54, 170, 24),
        QRect(8, 86, 180, 28), QRect(198, 86, 180, 28)};
    return layout == Layout::Small ? small : large;
}

} // namespace wolan::search
