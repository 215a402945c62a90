#pragma once
// Where the record page's controls stand in each layout: the record tree on the left of the page and the boxes
// in a form beside it, laid out like the report. Form rectangles are
// relative to the form.
#include "window/window_layout.h"

#include <QRect>

namespace wolan {

struct RecordPageGeometry {
    QRect tree;
    QRect form;

    QRect nameLabel, nameBox;
    QRect sexLabel, sexBox;
    QRect ageLabel, ageBox, unitLabel;
    int headerTop = 0;
    int headerHeight = 0;
    int addressLabelLeft = 0;
    QRect picture;
    QRect findingsLabel, findingsBox;
    QRect conclusionLabel, conclusionBox;
    QRect remarkLabel, remarkBox;
    QRect referrerLabel, referrerBox;
    QRect examinerLabel, examinerBox;
    QRect dateLabel, dateBox;
    // Under the report (form): who wrote and who signed it, where its
    // review stands, and its events and revisions, one line each.
    QRect people, signState, history;
    // Under the tree (page): "修改" and "审核签名" for the shown examination.
    QRect amendButton, signButton;

    // The right side of the page: the search group and the export group.
    QRect searchGroup;
    QRect exportGroup;
    // Below them, beside and under "打印报告": the shown examination's
    // patient ID and accession number, and where its study stands with the
    // archive.
    QRect identifiers;
    QRect sendStatus;
};

const RecordPageGeometry& recordPageGeometry(Layout layout);

// The header row around the address label, by 地址标识: the two-character
// captions take a narrower label than "住院号" and "门诊号".
struct AddressLayout {
    int labelWidth = 0;
    int addressLeft = 0;
    int addressWidth = 0;
    int departmentLabelLeft = 0;
    int departmentLeft = 0;
    int departmentWidth = 0;
};

// Null (all zero) for a code outside 0..4.
AddressLayout recordAddressLayout(Layout layout, int addressKind);

} // namespace wolan
