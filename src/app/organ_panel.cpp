/*
 * Lays out the organ check boxes, the four catalogue buttons and the floating disease box for the
 * small or the large layout, and keeps them in step with the selection workflow. The ticks belong
 * to the workflow, not to the widgets: a click is reported to it first, and refresh() then redraws
 * boxes, caption colours and disease box from what it holds. Because refresh() writes to the same
 * widgets the user clicks, the handlers either listen to signals that a change from code does not
 * raise, or are held off by m_filling.
 */
#include "app/organ_panel.h"

#include "app/aligned_canvas.h"
#include "app/hint_line.h"
#include "app/layout_geometry.h"
#include "app/wrapping_check_box.h"
#include "compose/catalogue_layout.h"
#include "compose/selection_hints.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace wolan {

using namespace compose;

namespace {

// Red sits in the lowest byte: 0x0000FF becomes (255, 0, 0), pure red, and 0xFF0000 becomes (0, 0,
// 255), pure blue. Bits above the lower 24 are ignored.
QColor captionColour(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace

// The widgets belong to the canvas while the panel belongs to its own parent, so the canvas must
// last as long as refresh() can be called: it uses the widget pointers without checking them.
OrganPanel::OrganPanel(QWidget* canvas, wolan::Layout layout, SelectionWorkflow& workflow, HintLine& hints,
                       QObject* parent)
    : QObject(parent), m_layout(layout), m_workflow(workflow), m_hints(hints)
{
    if (layout == wolan::Layout::Small)
        buildSmall(canvas);
    else
        buildLarge(canvas);

    // The disease box floats over the page, above the quick template.
    const DiseaseBoxNames names = diseaseBoxNames(layout);
    m_frame = new QFrame(canvas);
    m_frame->setObjectName(names.frame);
    m_frame->setFrameShape(QFrame::Box);
    // A child widget paints no background of its own by default; without this the page beneath
    // would show through the box.
    m_frame->setAutoFillBackground(true);
    m_frame->resize(kDiseaseFrameWidth, kDiseaseFrameHeight);
    m_list = new QListWidget(m_frame);
    m_list->setObjectName(names.list);
    m_list->setGeometry(diseaseListRect());
    auto* clear = new QPushButton(diseaseClearButtonCaption(), m_frame);
    clear->setObjectName(names.clearButton);
    clear->setGeometry(diseaseClearButtonRect());
    auto* confirm = new QPushButton(diseaseConfirmButtonCaption(), m_frame);
    confirm->setObjectName(names.confirmButton);
    confirm->setGeometry(diseaseConfirmButtonRect());
    // Hidden explicitly, since a child that was not hidden appears together with its parent.
    m_frame->hide();

    // This signal also fires when code changes an item, which is why filling and refreshing the
    // list set m_filling.
    connect(m_list, &QListWidget::itemChanged, this, &OrganPanel::itemChanged);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_workflow.clearDiseaseItems();
        refresh();
    });
    connect(confirm, &QPushButton::clicked, this, [this] {
        m_workflow.confirmDiseaseBox();
        refresh();
    });
    // Must come after the frame is made, because refresh() shows or hides it in every case.
    refresh();
}

void OrganPanel::buildSmall(QWidget* canvas)
{
    const Layout layout = Layout::Small;
    auto* group = new QGroupBox(QStringLiteral("快捷"), canvas);
    group->setObjectName(QStringLiteral("小快捷分组框"));
    group->setGeometry(quickGroupRect());
    m_hints.attach(group, QString());

    // Two pages without captions, turned by the two picture buttons.
    m_templateTabs = new QTabWidget(group);
    m_templateTabs->setObjectName(QStringLiteral("小模板高级选择夹"));
    m_templateTabs->setGeometry(templateTabRect(layout));
    m_templateTabs->tabBar()->hide();
    m_templateTabs->setDocumentMode(true);
    // Created without a parent; addTab() hands them over to the tab control. boxPage() picks the
    // array element, so for this layout it has to give 0 or 1.
    QWidget* pages[2] = {new QWidget, new QWidget};
    for (QWidget* page : pages) {
        m_templateTabs->addTab(page, QString());
        m_hints.attach(page, organTabHint());
    }
    for (Box b : allBoxes())
        makeBox(b, pages[boxPage(layout, b)]);

    const QString arrowNames[2] = {QStringLiteral("小图形按钮1"), QStringLiteral("小图形按钮2")};
    const QString arrowHints[2] = {nextPageHint(), previousPageHint()};
    for (int i = 0; i < 2; ++i) {
        auto* arrow = new QToolButton(pages[i]);
        arrow->setObjectName(arrowNames[i]);
        arrow->setGeometry(pageButtonRect());
        arrow->setArrowType(i == 0 ? Qt::DownArrow : Qt::UpArrow);
        arrow->setAutoRaise(true);
        m_hints.attach(arrow, arrowHints[i]);
        // The arrow on the first page (i = 0) leads to index 1, the one on the second back to
        // index 0. While the workflow reports the page buttons inactive, the click has no effect
        // although the arrow still looks enabled.
        connect(arrow, &QToolButton::clicked, this, [this, i] {
            if (m_workflow.pageButtonsActive())
                m_templateTabs->setCurrentIndex(i == 0 ? 1 : 0);
        });
    }
    // The buttons hang on the group rather than on a page, so turning the page leaves them in
    // view.
    for (int b = 0; b < 4; ++b)
        makeButton(b, group);
}

void OrganPanel::buildLarge(QWidget* canvas)
{
    const Layout layout = Layout::Large;
    m_templateTabs = new QTabWidget(canvas);
    m_templateTabs->setObjectName(QStringLiteral("大模板高级选择夹"));
    m_templateTabs->setGeometry(templateTabRect(layout));
    auto* quickPage = new QWidget;
    quickPage->setObjectName(QStringLiteral("大快捷模板页"));
    auto* personalPage = new QWidget;
    personalPage->setObjectName(QStringLiteral("大个人模板页"));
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
    auto* box = new WrappingCheckBox(caption(b), page);
    box->setObjectName(controlName(b, layout));
    box->setGeometry(boxRect(layout, b));
    m_hints.attach(box, boxHint(b));
    // clicked is raised by the user and not by setChecked(), so the refresh() at the end cannot
    // come back here; toggled would.
    connect(box, &QCheckBox::clicked, this, [this, b](bool ticked) {
        m_workflow.boxClicked(b, ticked);
        refresh();
    });
    if (hasDiseaseList(b)) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, [this, b] { openDiseaseBox(b); });
    } else {
        // Keeps a right click on a box without diseases from being passed on to the parent as a
        // context menu request.
        box->setContextMenuPolicy(Qt::PreventContextMenu);
    }
    // refresh() reaches the boxes through this map alone; one left out would keep its old tick and
    // colour.
    m_boxes.insert(b, box);
    return box;
}

QPushButton* OrganPanel::makeButton(int index, QWidget* parent)
{
    // The cast relies on the enumerators being numbered 0 to 3, the range both builders loop over.
    const auto which = CatalogueButton(index);
    const Layout layout = m_layout;
    auto* button = new QPushButton(buttonCaption(which), parent);
    button->setObjectName(buttonControlName(which, layout));
    button->setGeometry(buttonRect(which, layout));
    switch (which) {
    case CatalogueButton::ClearSelection:
        m_hints.attach(button, clearSelectionHint());
        connect(button, &QPushButton::clicked, this, &OrganPanel::clearSelection);
        break;
    case CatalogueButton::QuickFindings:
        m_hints.attach(button, QStringLiteral("勾选完所有正常和异常选项后，快捷模板据此生成超声所见。"));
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

// If the workflow declines, the list and the frame stay as they were. Otherwise the rows are built
// unticked, and refresh() then sets the ticks the workflow holds for them.
void OrganPanel::openDiseaseBox(Box b)
{
    if (!m_workflow.openDiseaseBox(b))
        return;
    // Each new item is already in the list when its flags and check state are set, so these calls
    // raise itemChanged; unguarded, they would reach the workflow as the user's ticks.
    m_filling = true;
    m_list->clear();
    for (const QString& disease : compose::diseaseList(b)) {
        auto* item = new QListWidgetItem(disease, m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    m_filling = false;
    // Moved before refresh() shows the frame, so that it does not appear first at the place of the
    // previous box.
    m_frame->move(diseaseFramePosition(m_layout, b));
    refresh();
}

void OrganPanel::itemChanged(QListWidgetItem* item)
{
    if (m_filling)
        return;
    // The workflow counts items from 1, the list from 0: ticking the top row reports item 1.
    // showDiseaseItems() applies the same shift when reading back.
    m_workflow.itemChanged(m_list->row(item) + 1, item->checkState() == Qt::Checked);
    refresh();
}

// The flag stops a tick set here from returning through itemChanged() and starting another
// refresh() in mid-loop. It is cleared at the end, not restored, so this must not be called while
// a caller still needs it set.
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
        // Changing a copy of the box's own palette leaves its other colours as they are.
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, captionColour(selection.captionColour(b)));
        box->setPalette(palette);
    }
    if (m_workflow.isDiseaseBoxVisible()) {
        showDiseaseItems();
        m_frame->show();
        // Raised on each refresh, as sibling widgets higher in the stacking order would otherwise
        // cover the frame.
        m_frame->raise();
    } else {
        m_frame->hide();
    }
}

} // namespace wolan
