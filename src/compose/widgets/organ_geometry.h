#pragma once
// Where the quick template's controls stand in each window layout, keyed by
// the catalogue's boxes. Both layouts run the same logic; only these
// geometries and the 小/大 prefixes of the control names differ. The
// catalogue itself (captions, diseases, names) stays in compose.
#include "compose/catalogue.h"
#include "window/window_layout.h"

#include <QPoint>
#include <QRect>
#include <QString>

namespace wolan::organs {

// Small layout: organ boxes on the two pages of "小模板高级选择夹" inside
// the group box "快捷分组框". Large layout: all boxes on the page "快捷模板"
// of "大模板高级选择夹".
QRect quickGroupRect(); // small layout only, in the main page
QRect templateTabRect(Layout layout); // in the group box (small) or main page (large)
// The two page buttons "图形按钮1" / "图形按钮2" of the small layout, one on
// each tab page, at the same place.
QRect pageButtonRect();

// Tab page (0 = first) and rectangle of an organ box, relative to its page.
int boxPage(Layout layout, compose::Box box);
QRect boxRect(Layout layout, compose::Box box);

enum class CatalogueButton { ClearSelection, QuickFindings, QuickConclusion, QuickRemark };
QString buttonCaption(CatalogueButton button);
// Without the layout prefix ("清空选择按钮").
QString buttonName(CatalogueButton button);
// Relative to the group box (small) or the "快捷模板" page (large).
QRect buttonRect(CatalogueButton button, Layout layout);

// The disease box: a frame with a check list and two buttons. Names without
// the layout prefix.
struct DiseaseBoxNames {
    QString frame;
    QString list;
    QString clearButton;
    QString confirmButton;
};
DiseaseBoxNames diseaseBoxNames();
QRect diseaseListRect(); // inside the frame
QRect diseaseClearButtonRect();
QRect diseaseConfirmButtonRect();
QString diseaseClearButtonCaption();
QString diseaseConfirmButtonCaption();
constexpr int kDiseaseFrameWidth = 216;
constexpr int kDiseaseFrameHeight = 240;

// Top-left corner of the disease box frame, in main-page coordinates, when it
// opens for `box`: just above the organ box it belongs to.
QPoint diseaseFramePosition(Layout layout, compose::Box box);

} // namespace wolan::organs
