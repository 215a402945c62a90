/*
 * Builds the organ check boxes, the command buttons and the floating disease box for one of two
 * window layouts, and keeps them in step with a selection workflow that holds the state. A click
 * or tick goes to the workflow first; refresh() then copies ticks, caption colours and the disease
 * box's visibility back to the widgets. Three of the command buttons only pass their clicks on as
 * signals. While the code itself changes the disease list, m_filling is set, so that those changes
 * do not come back as user ticks.
 */
#include "compose/widgets/organ_panel.h"

#include "window/widgets/aligned_canvas.h"
#include "window/widgets/hint_line.h"
#include "compose/widgets/organ_geometry.h"
#include "window/widgets/wrapping_check_box.h"
#include "compose/selection_hints.h"
#include "window/widgets/place_control.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QListWidget>
#include <QScrollBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace wolan {

using namespace compose;
using namespace organs;

namespace {

// Red is in the lowest byte and blue in the third, the reverse of QRgb: 0x0000FF gives pure red,
// 0xFF0000 pure blue. The top byte is ignored.
QColor captionColour(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace

OrganPanel::OrganPanel(QWidget* canvas, wolan::Layout layout, SelectionWorkflow& workflow, HintLine& hints,
                       QObject* parent)
    : QObject(parent), m_layout(layout), m_workflow(workflow), m_hints(hints)
{
    if (layout == wolan::Layout::Small)
        buildSmall(canvas);
    else
        buildLarge(canvas);

    // The disease box floats over the page, above the quick template.
    // Its place follows the organ box it opens for (openDiseaseBox).
    const DiseaseBoxNames names = diseaseBoxNames();
    // Created after the quick template, so it stacks above it among the canvas's children. The
    // position (0, 0) is provisional; openDiseaseBox() moves the frame before it is shown.
    m_frame = place<QFrame>(layout, canvas, names.frame, QRect(0, 0, kDiseaseFrameWidth, kDiseaseFrameHeight));
    m_frame->setFrameShape(QFrame::Box);
    // Without a filled background the page's controls would show through between the list and the
    // buttons.
    m_frame->setAutoFillBackground(true);
    m_list = place<QListWidget>(layout, m_frame, names.list, diseaseListRect());
    auto* clear = place<QPushButton>(layout, m_frame, names.clearButton, diseaseClearButtonRect(),
                                     diseaseClearButtonCaption());
    auto* confirm = place<QPushButton>(layout, m_frame, names.confirmButton, diseaseConfirmButtonRect(),
                                       diseaseConfirmButtonCaption());
    m_frame->hide();

    connect(m_list, &QListWidget::itemChanged, this, &OrganPanel::itemChanged);
    // The workflow drops its ticks first; refresh() then unticks the rows through
    // showDiseaseItems(), whose guard keeps itemChanged() from reporting each one.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_workflow.clearDiseaseItems();
        refresh();
    });
    connect(confirm, &QPushButton::clicked, this, [this] {
        m_workflow.confirmDiseaseBox();
        refresh();
    });
    // Needs the boxes, the list and the frame to exist, so it comes last.
    refresh();
}

void OrganPanel::buildSmall(QWidget* canvas)
{
    const Layout layout = Layout::Small;
    auto* group = place<QGroupBox>(layout, canvas, QStringLiteral("快捷分组框"), quickGroupRect(), QStringLiteral("快捷"));
    m_hints.attach(group, QString());

    // Two pages without captions, turned by the two picture buttons.
    m_templateTabs = place<QTabWidget>(layout, group, QStringLiteral("模板高级选择夹"), templateTabRect(layout));
    // With the tab bar hidden, the arrow buttons below are the user's way to turn the page.
    m_templateTabs->tabBar()->hide();
    m_templateTabs->setDocumentMode(true);
    QWidget* pages[2] = {new QWidget, new QWidget};
    for (QWidget* page : pages) {
        m_templateTabs->addTab(page, QString());
        m_hints.attach(page, organTabHint());
    }
    for (Box b : allBoxes())
        makeBox(b, pages[boxPage(layout, b)]);

    const QString arrowNames[2] = {QStringLiteral("图形按钮1"), QStringLiteral("图形按钮2")};
    const QString arrowHints[2] = {nextPageHint(), previousPageHint()};
    for (int i = 0; i < 2; ++i) {
        auto* arrow = place<QToolButton>(layout, pages[i], arrowNames[i], pageButtonRect());
        arrow->setArrowType(i == 0 ? Qt::DownArrow : Qt::UpArrow);
        arrow->setAutoRaise(true);
        m_hints.attach(arrow, arrowHints[i]);
        // Each page carries its own arrow, leading to the other page: the one on page 0 opens page
        // 1 and the reverse. The workflow is asked at each click, so a click has no effect while
        // it reports the page buttons inactive.
        connect(arrow, &QToolButton::clicked, this, [this, i] {
            if (m_workflow.pageButtonsActive())
                m_templateTabs->setCurrentIndex(i == 0 ? 1 : 0);
        });
    }
    // The four values of CatalogueButton, in order; makeButton() casts the index to the enum.
    for (int b = 0; b < 4; ++b)
        makeButton(b, group);
}

void OrganPanel::buildLarge(QWidget* canvas)
{
    const Layout layout = Layout::Large;
    m_templateTabs = place<QTabWidget>(layout, canvas, QStringLiteral("模板高级选择夹"), templateTabRect(layout));
    // The pages take their places from the tab control.
    auto* quickPage = new QWidget;
    quickPage->setObjectName(prefixedName(layout, QStringLiteral("快捷模板页")));
    auto* personalPage = new QWidget;
    personalPage->setObjectName(prefixedName(layout, QStringLiteral("个人模板页")));
    m_templateTabs->addTab(quickPage, QStringLiteral("快捷模板"));
    m_templateTabs->addTab(personalPage, QStringLiteral("个人模板"));
    // The boxes' places are given in the tab control's coordinates.
    auto* quickCanvas = new AlignedCanvas(quickPage, m_templateTabs);
    m_hints.attach(quickCanvas, QString());
    for (Box b : allBoxes())
        makeBox(b, quickCanvas);
    for (int b = 0; b < 4; ++b)
        makeButton(b, quickCanvas);
}

QCheckBox* OrganPanel::makeBox(Box b, QWidget* page)
{
    const Layout layout = m_layout;
    auto* box = place<WrappingCheckBox>(layout, page, sharedControlName(b), boxRect(layout, b), caption(b));
    m_hints.attach(box, boxHint(b));
    // `clicked` rather than `toggled`: setChecked() in refresh() does not emit it, so showing the
    // state cannot start another round through the workflow.
    connect(box, &QCheckBox::clicked, this, [this, b](bool ticked) {
        m_workflow.boxClicked(b, ticked);
        refresh();
    });
    if (hasDiseaseList(b)) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, [this, b] { openDiseaseBox(b); });
    } else {
        // Unlike NoContextMenu, this policy does not hand the right click on to the parent widget.
        box->setContextMenuPolicy(Qt::PreventContextMenu);
    }
    m_boxes.insert(b, box);
    return box;
}

QPushButton* OrganPanel::makeButton(int index, QWidget* parent)
{
    const auto which = CatalogueButton(index);
    const Layout layout = m_layout;
    auto* button = place<QPushButton>(layout, parent, buttonName(which), buttonRect(which, layout), buttonCaption(which));
    switch (which) {
    case CatalogueButton::ClearSelection:
        m_hints.attach(button, clearSelectionHint());
        connect(button, &QPushButton::clicked, this, &OrganPanel::clearSelection);
        break;
    case CatalogueButton::QuickFindings:
        m_hints.attach(button, QStringLiteral("勾选完所有正常和异常选项后，快捷模板据此生成超声所见。"));
        // Connected signal to signal: the panel does no work of its own here and leaves the text
        // to whoever listens.
        connect(button, &QPushButton::clicked, this, &OrganPanel::quickFindings);
        break;
    case CatalogueButton::QuickConclusion:
        m_hints.attach(button, quickConclusionHint());
        connect(button, &QPushButton::clicked, this, &OrganPanel::quickConclusion);
        break;
    case CatalogueButton::QuickRemark:
        m_hints.attach(button, QStringLiteral("勾选完所有正常和异常选项后，快捷模板据此生成备注。"));
        connect(button, &QPushButton::clicked, this, &OrganPanel::quickRemark);
        break;
    }
    return button;
}

void OrganPanel::clearSelection()
{
    m_workflow.clearSelection();
    refresh();
}

void OrganPanel::openDiseaseBox(Box b)
{
    // A refusal leaves the list, the frame and its position as they were.
    if (!m_workflow.openDiseaseBox(b))
        return;
    // An item belongs to the list from its constructor on, so setting its flags and check state
    // emits itemChanged. Unguarded, each new row would reach the workflow as an untick.
    m_filling = true;
    m_list->clear();
    for (const QString& disease : compose::diseaseList(b)) {
        auto* item = new QListWidgetItem(disease, m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    m_filling = false;
    // Each organ's list opens at its first disease, whatever the list
    // before it was scrolled to.
    m_list->scrollToTop();
    m_list->verticalScrollBar()->setValue(m_list->verticalScrollBar()->minimum());
    // Moved before refresh() shows it, so the frame does not appear at the previous organ's place
    // first. The same refresh() sets the real ticks over the unticked rows made above.
    m_frame->move(diseaseFramePosition(m_layout, b));
    refresh();
}

void OrganPanel::itemChanged(QListWidgetItem* item)
{
    if (m_filling)
        return;
    // The workflow counts diseases from 1 and the list counts rows from 0: ticking the first row
    // reports item 1.
    m_workflow.itemChanged(m_list->row(item) + 1, item->checkState() == Qt::Checked);
    refresh();
}

// Copies the workflow's ticks into the rows with the guard set. It ends by clearing m_filling, not
// by restoring it, so it must not run inside another guarded stretch.
void OrganPanel::showDiseaseItems()
{
    m_filling = true;
    for (int row = 0; row < m_list->count(); ++row)
        m_list->item(row)->setCheckState(m_workflow.isItemTicked(row + 1) ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
}

void OrganPanel::refresh()
{
    const Selection& selection = m_workflow.selection();
    for (auto it = m_boxes.constBegin(); it != m_boxes.constEnd(); ++it) {
        const Box b = Box(it.key());
        QCheckBox* box = it.value();
        box->setChecked(selection.isTicked(b));
        // Starts from the box's own palette so that only the caption colour changes.
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, captionColour(selection.captionColour(b)));
        box->setPalette(palette);
    }
    if (m_workflow.isDiseaseBoxVisible()) {
        showDiseaseItems();
        m_frame->show();
        // Raised on each refresh so that no sibling on the canvas covers the open box.
        m_frame->raise();
    } else {
        m_frame->hide();
    }
}

} // namespace wolan
