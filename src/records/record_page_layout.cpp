/*
 * Supplies fixed positions for the record page in two sizes, as plain numbers with no widgets
 * touched. One function returns the whole set of rectangles for a layout; the other returns the
 * part of the header row that varies with the address kind. The two are tied only by matching
 * numbers, so a change to the header in one has to be carried into the other by hand.
 */
#include "records/record_page_layout.h"

namespace wolan {

// Both sets are built on the first call and live until the program ends, so callers may keep the
// reference. Any layout other than Small gets the large set.
const RecordPageGeometry& recordPageGeometry(Layout layout)
{
    static const RecordPageGeometry small = [] {
        RecordPageGeometry g;
        g.tree = QRect(4, 4, 196, 586);
        // Rectangles within the form count from its own corner, which is why they start again at
        // 4; the tree, the groups, identifiers and sendStatus share the form's outer coordinates.
        g.form = QRect(204, 0, 492, 628);
        g.headerTop = 8;
        g.headerHeight = 22;
        g.nameLabel = QRect(4, 8, 26, 22);
        g.nameBox = QRect(30, 8, 70, 22);
        g.sexLabel = QRect(104, 8, 26, 22);
        g.sexBox = QRect(130, 8, 24, 22);
        g.ageLabel = QRect(158, 8, 26, 22);
        g.ageBox = QRect(184, 8, 44, 22);
        g.unitLabel = QRect(230, 8, 16, 22);
        // recordAddressLayout repeats this value inside its sums: 256 + 26 = 282 and 256 + 36 =
        // 292.
        g.addressLabelLeft = 256;
        g.picture = QRect(4, 36, 482, 188);
        g.findingsLabel = QRect(4, 228, 120, 18);
        g.findingsBox = QRect(4, 246, 482, 112);
        g.conclusionLabel = QRect(4, 362, 120, 18);
        g.conclusionBox = QRect(4, 380, 482, 66);
        g.remarkLabel = QRect(4, 450, 120, 18);
        g.remarkBox = QRect(4, 468, 482, 38);
        g.referrerLabel = QRect(4, 512, 50, 22);
        g.referrerBox = QRect(54, 512, 86, 22);
        g.examinerLabel = QRect(148, 512, 50, 22);
        g.examinerBox = QRect(198, 512, 86, 22);
        g.dateLabel = QRect(292, 512, 26, 22);
        g.dateBox = QRect(320, 512, 166, 22);
        g.people = QRect(4, 540, 352, 22);
        g.signState = QRect(360, 540, 126, 22);
        g.history = QRect(4, 564, 482, 60);
        // The buttons occupy the bottom strip of the history rectangle: 596 + 28 and 564 + 60 both
        // end at 624.
        g.amendButton = QRect(4, 596, 94, 28);
        g.signButton = QRect(104, 596, 96, 28);
        g.searchGroup = QRect(700, 0, 278, 418);
        g.exportGroup = QRect(700, 422, 278, 110);
        g.identifiers = QRect(826, 536, 152, 36);
        g.sendStatus = QRect(700, 576, 278, 48);
        return g;
    }();
    static const RecordPageGeometry large = [] {
        RecordPageGeometry g;
        g.tree = QRect(4, 4, 250, 716);
        g.form = QRect(258, 0, 600, 760);
        g.headerTop = 8;
        g.headerHeight = 24;
        g.nameLabel = QRect(4, 8, 26, 24);
        g.nameBox = QRect(32, 8, 100, 24);
        g.sexLabel = QRect(138, 8, 26, 24);
        g.sexBox = QRect(166, 8, 30, 24);
        g.ageLabel = QRect(202, 8, 26, 24);
        g.ageBox = QRect(230, 8, 56, 24);
        g.unitLabel = QRect(290, 8, 16, 24);
        // Here the sums are 325 + 26 = 351 and 325 + 36 = 361.
        g.addressLabelLeft = 325;
        g.picture = QRect(4, 40, 592, 231);
        g.findingsLabel = QRect(4, 276, 120, 20);
        g.findingsBox = QRect(4, 296, 592, 150);
        g.conclusionLabel = QRect(4, 450, 120, 20);
        g.conclusionBox = QRect(4, 470, 592, 84);
        g.remarkLabel = QRect(4, 558, 120, 20);
        g.remarkBox = QRect(4, 578, 592, 44);
        g.referrerLabel = QRect(4, 628, 50, 24);
        g.referrerBox = QRect(56, 628, 120, 24);
        g.examinerLabel = QRect(186, 628, 50, 24);
        g.examinerBox = QRect(238, 628, 120, 24);
        g.dateLabel = QRect(368, 628, 26, 24);
        g.dateBox = QRect(396, 628, 196, 24);
        g.people = QRect(4, 658, 436, 24);
        g.signState = QRect(444, 658, 152, 24);
        g.history = QRect(4, 684, 592, 72);
        g.amendButton = QRect(4, 726, 122, 30);
        g.signButton = QRect(132, 726, 122, 30);
        g.searchGroup = QRect(862, 0, 388, 540);
        g.exportGroup = QRect(862, 546, 388, 124);
        g.identifiers = QRect(1010, 676, 240, 40);
        g.sendStatus = QRect(862, 718, 388, 40);
        return g;
    }();
    return layout == Layout::Small ? small : large;
}

AddressLayout recordAddressLayout(Layout layout, int addressKind)
{
    // A kind outside 0 to 4, such as -1, gets a default-constructed layout.
    if (addressKind < 0 || addressKind > 4)
        return {};
    // "住院号" (1) and "门诊号" (2) are three characters long.
    const bool wide = addressKind == 1 || addressKind == 2;
    // The wide form shifts the later positions right by 10 and takes 10 off the last width, so
    // both end at 486, level with the picture.
    if (layout == Layout::Small)
        return wide ? AddressLayout{36, 292, 94, 388, 414, 72} : AddressLayout{26, 282, 94, 378, 404, 82};
    // Here the third figure absorbs the 10 instead: 361 + 96 and 351 + 106 both give 457, so what
    // follows stays put.
    return wide ? AddressLayout{36, 361, 96, 463, 491, 101} : AddressLayout{26, 351, 106, 463, 491, 101};
}

} // namespace wolan
