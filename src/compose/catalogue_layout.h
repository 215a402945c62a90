#pragma once
// Where the quick template's controls sit in each window layout. Both
// layouts run the same logic; only these geometries and the 小/大 prefixes
// of the control names differ.
#include "compose/catalogue.h"

#include <QPoint>
#include <QRect>
#include <QString>

namespace wolan::compose {

// Small layout: organ boxes on the two pages of "小模板高级选择夹" inside
// the group box "快捷分组框". Large layout: all boxes on the page "快捷模板"
// of "大模板高级选择夹".
QRect quickGroupRect(); // small layout only, in the main page
QRect templateTabRect(Layout layout); // in the group box (small) or main page (large)
// The two page buttons "图形按钮1" / "图形按钮2" of the small layout, one on
// each tab page, at the same place.
QRect pageButtonRect();

// Tab page (0 = first) and rectangle of an organ box, relative to its page.
int boxPage(Layout layout, Box box);
QRect boxRect(Layout layout, Box box);

enum class CatalogueButton { ClearSelection, QuickFindings, QuickConclusion, QuickRemark };
QString buttonCaption(CatalogueButton button);
QString buttonControlName(CatalogueButton button, Layout layout);
// Relative to the group box (small) or the "快捷模板" page (large).
QRect buttonRect(CatalogueButton button, Layout layout);

// The disease box: a frame with a check list and two buttons.
struct DiseaseBoxNames {
    QString frame;
    QString list;
    QString clearButton;
    QString confirmButton;
};
DiseaseBoxNames diseaseBoxNames(Layout layout);
QRect diseaseListRect(); // inside the frame
QRect diseaseClearButtonRect();
QRect diseaseConfirmButtonRect();
QString diseaseClearButtonCaption();
QString diseaseConfirmButtonCaption();
constexpr int kDiseaseFrameWidth = 216;
constexpr int kDiseaseFrameHeight = 240;

// Top-left corner of the disease box frame, in main-page coordinates, when it
// opens for `box`: just above the organ box it belongs to.
QPoint diseaseFramePosition(Layout layout, Box box);

} // namespace wolan::compose
