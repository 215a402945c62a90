/*
 * Puts a template tree and its field boxes on a host widget and carries the user's actions to the
 * template file and back. Selecting a disease fills the boxes from the file; the confirm button
 * appends them to the report or saves them, depending on the edit-mode box. Changes go to the file
 * first, and the tree, the boxes and the remembered names follow only when it reports Done. The
 * handlers share the remembered names, the cut item and the item being renamed. templatesChanged
 * goes out once this pane's own tree is up to date.
 */
#include "templates/widgets/template_pane.h"

#include "window/widgets/hint_line.h"
#include "compose/widgets/report_boxes.h"
#include "window/widgets/workstation.h"
#include "templates/widgets/template_tree.h"
#include "templates/widgets/template_tree.h"
#include "templates/template_value.h"
#include "window/widgets/place_control.h"
#include "window/widgets/user_dialogs.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace wolan {

using templates::Placement;
using templates::TemplateChange;
using templates::TemplateItem;
using templates::TemplateTree;
using templates::withoutBlanks;
using templates::withoutTrailingWhitespace;

namespace {

const QString kNotSaved = QStringLiteral("个人模板文件写入失败，本次修改未保存。");
// Shown by save before the file is touched; a rename refused for the same reason gets its own
// wording from renameRefusal.
const QString kBadDiseaseName = QStringLiteral("疾病名称不能含有“=”，也不能以“[”开头！");

// The edit-mode box's caption colours: red while editing, grey otherwise.
const QColor kEditColour(255, 0, 0);
const QColor kCallColour(128, 128, 128);

// Rows of the tree menu snap to 30 pixels below the tree's top edge.
constexpr int kMenuRow = 30;
// Added after the snapping, so the menu opens 25 pixels below the top of the 30-pixel row that was
// clicked.
constexpr int kMenuOffset = 25;

// An empty result means that nothing is said: for outcomes such as Unchanged or Missing,
// renameEnded only puts the old label back.
QString renameRefusal(TemplateChange change)
{
    switch (change) {
    case TemplateChange::EmptyOrgan:
    case TemplateChange::EmptyDisease:
        return QStringLiteral("名称不能为空，本次重命名取消。");
    case TemplateChange::DuplicateOrgan:
        return QStringLiteral("已有同名器官，本次重命名取消。");
    case TemplateChange::DuplicateDisease:
        return QStringLiteral("此器官内已有同名疾病，本次重命名取消。");
    case TemplateChange::BadDiseaseName:
        return QStringLiteral("疾病名称不能含有“=”，也不能以“[”开头，本次重命名取消。");
    case TemplateChange::NotSaved:
        return kNotSaved;
    default:
        return {};
    }
}

} // namespace

// The steps build on each other: buildMenus connects to the text boxes and attachHints needs the
// hint line, all made by build. editModeChanged is called by hand because an unchecked box emits
// no toggled signal for its initial state. The stored font size is applied without being written
// back. The tree stays empty here; the owner has to call loadTemplateTree.
TemplatePane::TemplatePane(QWidget* host, TemplatePaneLayout::Kind kind, Workstation& workstation,
                           ReportBoxes& reports, QObject* parent)
    : QObject(parent), m_layout(templatePaneLayout(kind)), m_workstation(workstation), m_reports(reports),
      m_file(workstation.paths.templateFile)
{
    build(host);
    buildMenus(host);
    attachHints(host);
    editModeChanged(false);
    setFieldFontSize(workstation.settings->number(m_layout.fontSetting), false);
}

void TemplatePane::build(QWidget* host)
{
    const TemplatePaneLayout& l = m_layout;
    m_tree = placeNamed<TemplateTree>(host, l.tree, l.treeRect);

    // The window's fields stand in a group box, the folder's on a plain
    // borderless widget.
    QWidget* fields;
    // m_group stays null for the folder. attachHints and editModeChanged test it, so the folder
    // gets no group title and does not take the focus when the mode changes.
    if (l.kind == TemplatePaneLayout::Window) {
        m_group = placeNamed<QGroupBox>(host, l.group, l.groupRect);
        fields = m_group;
    } else {
        fields = new QWidget(host);
        fields->setGeometry(l.groupRect);
    }

    // Labels and boxes are children of `fields`, so their rectangles count from its corner, not
    // from the host's.
    const auto label = [fields](const QString& text, const QRect& rect) {
        auto* caption = new QLabel(text, fields);
        caption->setGeometry(rect);
    };
    label(QStringLiteral("器官名称"), l.organLabelRect);
    label(QStringLiteral("疾病名称"), l.diseaseLabelRect);
    label(QStringLiteral("描述"), l.descriptionLabelRect);
    label(QStringLiteral("结论"), l.conclusionLabelRect);

    m_organ = placeNamed<QLineEdit>(fields, l.organBox, l.organRect);
    m_disease = placeNamed<QLineEdit>(fields, l.diseaseBox, l.diseaseRect);
    m_description = placeNamed<QPlainTextEdit>(fields, l.descriptionBox, l.descriptionRect);
    m_conclusion = placeNamed<QPlainTextEdit>(fields, l.conclusionBox, l.conclusionRect);
    // Filters go on after all four boxes exist, because eventFilter dereferences the text boxes to
    // recognise their viewports. A QPlainTextEdit receives its mouse events on the viewport, so
    // the filter sits there and not on the box itself.
    for (QLineEdit* box : {m_organ, m_disease})
        box->installEventFilter(this);
    for (QPlainTextEdit* box : {m_description, m_conclusion}) {
        // The built-in edit menu is turned off because eventFilter opens the pane's own menu on a
        // right press.
        box->setContextMenuPolicy(Qt::NoContextMenu);
        box->viewport()->installEventFilter(this);
    }

    m_editMode = placeNamed<QCheckBox>(fields, l.editModeBox, l.editModeRect, QStringLiteral("修改或添加模板"));
    m_restore = placeNamed<QPushButton>(fields, l.restoreButton, l.restoreRect, QStringLiteral("还原"));
    m_confirm = placeNamed<QPushButton>(fields, l.confirmButton, l.confirmRect);
    m_hintLabel = placeNamed<QLabel>(fields, l.hintLabel, l.hintRect);
    m_hintLabel->setStyleSheet(QStringLiteral("color: #0000c0;"));
    // A long hint wraps where its place has room for a second line.
    m_hintLabel->setWordWrap(true);
    m_hintLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_hints = new HintLine(m_hintLabel, this);

    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &TemplatePane::selectionChanged);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &TemplatePane::openTreeMenu);
    // A cut lasts only while the user stays in the tree: once the tree reports its focus lost, a
    // later move finds nothing to move.
    connect(m_tree, &TemplateTree::focusLost, this, [this] { m_cut.reset(); });
    // The delegate emits closeEditor after an accepted edit as well as after Escape, so
    // renameEnded runs either way and can take the editable flag off again.
    connect(m_tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, &TemplatePane::renameEnded);
    connect(m_editMode, &QCheckBox::toggled, this, &TemplatePane::editModeChanged);
    connect(m_restore, &QPushButton::clicked, this, &TemplatePane::restore);
    connect(m_confirm, &QPushButton::clicked, this, &TemplatePane::confirm);
}

void TemplatePane::buildMenus(QWidget* host)
{
    m_treeMenu = new QMenu(host);
    m_treeMenu->setObjectName(m_layout.treeMenu);
    connect(m_treeMenu->addAction(QStringLiteral("重命名")), &QAction::triggered, this, &TemplatePane::rename);
    m_treeMenu->addSeparator();
    connect(m_treeMenu->addAction(QStringLiteral("平移此项")), &QAction::triggered, this, &TemplatePane::cut);
    connect(m_treeMenu->addAction(QStringLiteral("移动到此项前")), &QAction::triggered, this,
            &TemplatePane::moveBefore);
    connect(m_treeMenu->addAction(QStringLiteral("移动到此项后")), &QAction::triggered, this,
            &TemplatePane::moveAfter);
    m_treeMenu->addSeparator();
    connect(m_treeMenu->addAction(QStringLiteral("删除此项")), &QAction::triggered, this,
            &TemplatePane::deleteItem);

    m_fieldMenu = new QMenu(host);
    m_fieldMenu->setObjectName(m_layout.fieldMenu);
    QMenu* sizes = m_fieldMenu->addMenu(QStringLiteral("字体大小"));
    const QStringList captions = {QStringLiteral("小五9磅"), QStringLiteral("默认10磅"), QStringLiteral("五号11磅"),
                                  QStringLiteral("小四12磅"), QStringLiteral("四号14磅")};
    // The captions and inputFontSizes() are matched by position, so both must change together: the
    // entry at index 3, the 12-point caption, applies inputFontSizes()[3]. The lambda keeps its
    // own copy of the size, since the loop is long over when the action is triggered.
    for (int i = 0; i < captions.size(); ++i) {
        const int size = inputFontSizes()[i];
        connect(sizes->addAction(captions[i]), &QAction::triggered, this, [this, size] { setFieldFontSize(size, true); });
    }
    // Two actions share one caption, each tied to its own box; openFieldMenu shows the one that
    // belongs to the box clicked.
    m_clearDescription = m_fieldMenu->addAction(QStringLiteral("清空"));
    connect(m_clearDescription, &QAction::triggered, m_description, &QPlainTextEdit::clear);
    m_clearConclusion = m_fieldMenu->addAction(QStringLiteral("清空"));
    connect(m_clearConclusion, &QAction::triggered, m_conclusion, &QPlainTextEdit::clear);
}

void TemplatePane::attachHints(QWidget* host)
{
    // Returns a callable that looks at the mode each time it is called, so the hint follows the
    // edit-mode box without being attached again. The hint pair is captured by copy, because the
    // callable outlives this function.
    const auto byMode = [this](const TemplatePaneLayout::Hint& hint) {
        return [this, hint] { return isEditMode() ? hint.edit : hint.call; };
    };
    const TemplatePaneLayout& l = m_layout;
    m_hints->attach(m_confirm, byMode(l.confirmHint));
    m_hints->attach(m_restore, byMode(l.restoreHint));
    m_hints->attach(m_editMode, byMode(l.editModeHint));
    m_hints->attach(m_organ, byMode(l.organHint));
    m_hints->attach(m_disease, byMode(l.diseaseHint));
    m_hints->attach(m_description->viewport(), byMode(l.descriptionHint));
    m_hints->attach(m_conclusion->viewport(), byMode(l.conclusionHint));
    m_hints->attach(m_tree->viewport(), l.treeHint);
    // The background empties the hint line.
    m_hints->attach(host, QString());
    if (m_group)
        m_hints->attach(m_group, QString());
}

bool TemplatePane::isEditMode() const
{
    return m_editMode->isChecked();
}

void TemplatePane::loadTemplateTree()
{
    // Dropped before the rebuild, so that a closeEditor signal arriving during or after it does
    // not lead renameEnded to an item of the old tree.
    m_renaming = nullptr;
    m_organs = m_tree->loadTemplateTree(m_file);
}

void TemplatePane::templatesChangedElsewhere()
{
    loadTemplateTree();
    m_rememberedOrgan.clear();
    m_rememberedDisease.clear();
}

// Unlike templatesChangedElsewhere, this leaves the tree as it is and also drops a pending cut.
// The boxes keep their text; clearNameBoxes is a separate call.
void TemplatePane::forget()
{
    m_rememberedOrgan.clear();
    m_rememberedDisease.clear();
    m_cut.reset();
}

void TemplatePane::clearNameBoxes()
{
    m_organ->clear();
    m_disease->clear();
}

void TemplatePane::setFieldFontSize(int size, bool save)
{
    // A stored size of zero or less leaves the boxes in the font they already have, as a point
    // size must be positive.
    if (size > 0) {
        for (QWidget* box : std::initializer_list<QWidget*>{m_organ, m_disease, m_description, m_conclusion}) {
            QFont font = box->font();
            font.setPointSize(size);
            box->setFont(font);
        }
    }
    if (!save)
        return;
    m_workstation.settings->setNumber(m_layout.fontSetting, size);
}

// Without a selection the fields stay as they are. Selecting a disease remembers it for restore
// and loads its template. Selecting an organ only names it and empties the other boxes.
void TemplatePane::selectionChanged()
{
    const QTreeWidgetItem* item = m_tree->selectedItem();
    if (!item)
        return;
    const TemplateItem shown = TemplateTree::itemOf(item);
    if (shown.isOrgan()) {
        // Going from a disease up to its own organ keeps the template on show: after a disease of
        // organ A was shown, selecting A changes nothing as long as the organ box still reads A,
        // blanks aside. Selecting organ B instead puts B in the box and clears the rest.
        if (shown.organ == m_rememberedOrgan && withoutBlanks(m_organ->text()) == shown.organ)
            return;
        m_organ->setText(shown.organ);
        m_rememberedDisease.clear();
        m_disease->clear();
        m_description->clear();
        m_conclusion->clear();
        return;
    }
    m_rememberedOrgan = shown.organ;
    m_rememberedDisease = shown.disease;
    showTemplate(shown.organ, shown.disease);
}

// Reads the file at each call, so the boxes show what is on disk now, and whatever was typed into
// them is replaced.
void TemplatePane::showTemplate(const QString& organ, const QString& disease)
{
    const templates::TemplateText text = m_file.readTemplate(organ, disease);
    m_organ->setText(organ);
    m_disease->setText(disease);
    m_description->setPlainText(toEditText(text.description));
    m_conclusion->setPlainText(toEditText(text.conclusion));
}

void TemplatePane::editModeChanged(bool editing)
{
    QPalette palette = m_editMode->palette();
    const QColor colour = editing ? kEditColour : kCallColour;
    // Both text roles get the colour, so the caption changes whichever of them the widget style
    // draws it with.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    m_editMode->setPalette(palette);
    m_confirm->setText(editing ? QStringLiteral("保存") : QStringLiteral("调用"));
    if (m_group) {
        m_group->setTitle(editing ? QStringLiteral("模板编辑") : QStringLiteral("模板调用"));
        m_description->setFocus();
    }
}

void TemplatePane::confirm()
{
    if (isEditMode())
        save();
    else
        call();
}

// Appends what the boxes hold now, including edits made after the template was loaded; the
// template file is neither read nor written.
void TemplatePane::call()
{
    m_reports.append(ReportBoxes::Findings, withoutTrailingWhitespace(fromEditText(m_description->toPlainText())));
    m_reports.append(ReportBoxes::Conclusion, withoutTrailingWhitespace(fromEditText(m_conclusion->toPlainText())));
}

// Names are checked with their blanks removed, which is also the form the file stores. The checks
// run in order and the first failure ends the save with one message, before the file is touched.
void TemplatePane::save()
{
    const QString organ = withoutBlanks(m_organ->text());
    const QString disease = withoutBlanks(m_disease->text());
    if (organ.isEmpty()) {
        tell(QStringLiteral("器官名称不能为空！"));
        return;
    }
    if (disease.isEmpty()) {
        tell(QStringLiteral("疾病名称不能为空！"));
        return;
    }
    if (!templates::isStorableDiseaseName(disease)) {
        tell(kBadDiseaseName);
        return;
    }
    const TemplateChange result = m_file.saveTemplate(organ, disease, fromEditText(m_description->toPlainText()),
                                                      fromEditText(m_conclusion->toPlainText()));
    if (result != TemplateChange::Done) {
        tell(kNotSaved);
        return;
    }
    // Remembered only after the file has taken the template, so restore goes back to the saved
    // version and never to a refused one.
    m_rememberedOrgan = organ;
    m_rememberedDisease = disease;
    loadTemplateTree();
    changed();
    if (QTreeWidgetItem* item = m_tree->organItem(organ))
        item->setExpanded(true);
    // The boxes now show the names as stored: an organ typed as "A B" was saved as "AB" and reads
    // so from here on.
    m_organ->setText(organ);
    m_disease->setText(disease);
}

// Throws away what was typed and reads the last remembered template from the file again, names
// included. If that template is no longer there, the two text boxes come back empty.
void TemplatePane::restore()
{
    m_organ->setText(m_rememberedOrgan);
    m_disease->setText(m_rememberedDisease);
    const templates::TemplateText text = m_file.readTemplate(m_rememberedOrgan, m_rememberedDisease);
    m_description->setPlainText(toEditText(text.description));
    m_conclusion->setPlainText(toEditText(text.conclusion));
}

// Only starts the edit; the file changes in renameEnded. Tree items are editable just for the time
// of a rename, so the flag is set here and taken off there. The old name is kept in m_renamedFrom
// because the edit overwrites the item's text.
void TemplatePane::rename()
{
    m_cut.reset();
    QTreeWidgetItem* item = m_tree->selectedItem();
    if (!item)
        return;
    m_renaming = item;
    m_renamedFrom = TemplateTree::itemOf(item);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_tree->editItem(item);
}

void TemplatePane::renameEnded()
{
    // Taking the pointer out makes the handler work once per rename; a further closeEditor finds
    // null and returns.
    QTreeWidgetItem* item = std::exchange(m_renaming, nullptr);
    if (!item)
        return;
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    const TemplateItem from = m_renamedFrom;
    const QString oldName = from.isOrgan() ? from.organ : from.disease;
    // The editor has committed by now, so the item holds the typed text, or still the old name
    // after Escape.
    const QString newName = withoutBlanks(item->text(0));
    const TemplateChange result = from.isOrgan() ? m_file.renameOrgan(from.organ, newName)
                                                 : m_file.renameDisease(from.organ, from.disease, newName);
    if (result != TemplateChange::Done) {
        // The label goes back to the name the file still holds.
        item->setText(0, oldName);
        const QString refusal = renameRefusal(result);
        if (!refusal.isEmpty())
            tell(refusal);
        return;
    }
    item->setText(0, newName);
    // The tree is not reloaded after a rename, so every copy of the old name in this pane is
    // replaced by hand: the organ list, the box if it still shows that name, and the remembered
    // name.
    if (from.isOrgan()) {
        for (QString& organ : m_organs)
            if (organ == from.organ)
                organ = newName;
        if (withoutBlanks(m_organ->text()) == from.organ)
            m_organ->setText(newName);
        if (m_rememberedOrgan == from.organ)
            m_rememberedOrgan = newName;
    } else {
        // Organ and disease are compared together, since two organs may each have a disease of the
        // same name and only one of them was renamed.
        if (withoutBlanks(m_organ->text()) == from.organ && withoutBlanks(m_disease->text()) == from.disease)
            m_disease->setText(newName);
        if (m_rememberedOrgan == from.organ && m_rememberedDisease == from.disease)
            m_rememberedDisease = newName;
    }
    changed();
}

void TemplatePane::cut()
{
    m_cut.reset();
    if (const QTreeWidgetItem* item = m_tree->selectedItem())
        m_cut = TemplateTree::itemOf(item);
}

void TemplatePane::move(Placement placement)
{
    if (!m_cut)
        return;
    // The cut is used up whatever follows. After a refused move, or with nothing selected, the
    // user has to cut the item again.
    const TemplateItem cut = *std::exchange(m_cut, std::nullopt);
    const QTreeWidgetItem* selected = m_tree->selectedItem();
    if (!selected)
        return;
    const TemplateItem target = TemplateTree::itemOf(selected);
    switch (m_file.move(cut, target, placement)) {
    case TemplateChange::Done:
        break;
    case TemplateChange::DiseaseOntoOrgan:
        tell(QStringLiteral("疾病项不能移动到器官项，本次平移取消。"));
        return;
    case TemplateChange::OrganOntoDisease:
        tell(QStringLiteral("器官项不能移动到疾病项，本次平移取消。"));
        return;
    case TemplateChange::DuplicateDisease:
        tell(QStringLiteral("同一器官项内不许有两个同名疾病，本次平移取消。"));
        return;
    case TemplateChange::NotSaved:
        tell(kNotSaved);
        return;
    default: // a move that changes nothing is dropped without a word
        return;
    }

    // The rebuild replaces the items, so `selected` must not be used after it; the target is
    // looked up again by name. It is the target that becomes current, not the item that was moved.
    loadTemplateTree();
    changed();
    if (target.isOrgan()) {
        if (QTreeWidgetItem* item = m_tree->organItem(target.organ))
            m_tree->setCurrentItem(item);
        m_organ->setText(m_rememberedOrgan);
    } else if (QTreeWidgetItem* item = m_tree->diseaseItem(target.organ, target.disease)) {
        item->parent()->setExpanded(true);
        m_tree->setCurrentItem(item);
    }
}

void TemplatePane::deleteItem()
{
    m_cut.reset();
    QTreeWidgetItem* item = m_tree->selectedItem();
    if (!item)
        return;
    const TemplateItem chosen = TemplateTree::itemOf(item);
    const TemplateChange result = chosen.isOrgan() ? m_file.deleteOrgan(chosen.organ)
                                                   : m_file.deleteDisease(chosen.organ, chosen.disease);
    if (result == TemplateChange::NotSaved)
        tell(kNotSaved);
    // Nothing in the pane is touched unless the file has dropped the item; outcomes other than
    // NotSaved pass without a message.
    if (result != TemplateChange::Done)
        return;
    // The item is freed just below, so a rename still open on it must not reach it later.
    if (item == m_renaming)
        m_renaming = nullptr;
    {
        // The removed item's neighbour is not shown in its stead: the fields
        // keep or lose what they show by the rule below.
        const QSignalBlocker quiet(m_tree);
        delete item;
        m_tree->setCurrentItem(nullptr);
        m_tree->clearSelection();
    }
    // The boxes are emptied only if they name what was deleted. Deleting an organ clears all four,
    // deleting a disease leaves the organ name, and a template of another organ stays on show.
    if (chosen.isOrgan()) {
        m_organs.removeAll(chosen.organ);
        if (withoutBlanks(m_organ->text()) == chosen.organ) {
            clearNameBoxes();
            m_description->clear();
            m_conclusion->clear();
        }
    } else if (withoutBlanks(m_organ->text()) == chosen.organ && withoutBlanks(m_disease->text()) == chosen.disease) {
        m_disease->clear();
        m_description->clear();
        m_conclusion->clear();
    }
    changed();
}

void TemplatePane::openTreeMenu(const QPoint& viewportPos)
{
    const QPoint global = m_tree->viewport()->mapToGlobal(viewportPos);
    const int top = m_tree->mapToGlobal(QPoint(0, 0)).y();
    // Integer division rounds the click down to its row. With the tree's top at 200 and a click at
    // 275, 75 / 30 * 30 gives 60, so the menu opens at 200 + 60 + 25 = 285.
    const int y = top + (global.y() - top) / kMenuRow * kMenuRow + kMenuOffset;
    m_treeMenu->popup(QPoint(global.x(), y));
}

void TemplatePane::openFieldMenu(QPlainTextEdit* box, const QPoint& globalPos)
{
    m_clearDescription->setVisible(box == m_description);
    m_clearConclusion->setVisible(box == m_conclusion);
    m_fieldMenu->popup(globalPos);
}

bool TemplatePane::eventFilter(QObject* watched, QEvent* event)
{
    // Maps the watched object back to its box: a line edit is watched itself, a text box through
    // its viewport. Other objects go to the base class.
    QWidget* box = nullptr;
    if (watched == m_organ || watched == m_disease)
        box = static_cast<QWidget*>(watched);
    else if (watched == m_description->viewport())
        box = m_description;
    else if (watched == m_conclusion->viewport())
        box = m_conclusion;
    if (!box)
        return QObject::eventFilter(watched, event);

    // A double click empties the box. Returning true keeps the event from the widget, which would
    // otherwise select a word.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (auto* line = qobject_cast<QLineEdit*>(box))
            line->clear();
        else
            static_cast<QPlainTextEdit*>(box)->clear();
        return true;
    }
    // Line edits are left out and keep their standard context menu, so the cast below always meets
    // one of the two text boxes.
    if (event->type() == QEvent::MouseButtonPress && box != m_organ && box != m_disease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            openFieldMenu(static_cast<QPlainTextEdit*>(box), mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TemplatePane::tell(const QString& text)
{
    UserDialogs::current().message(m_tree->window(), QStringLiteral("提示"), text, UserDialogs::Icon::None);
}

// Callers update this pane's tree first, so a receiver that reloads from the file ends up with the
// same names as are shown here.
void TemplatePane::changed()
{
    emit templatesChanged();
}

} // namespace wolan
