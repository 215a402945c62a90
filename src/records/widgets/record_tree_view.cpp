#include "records/widgets/record_tree_view.h"

#include "records/table_upkeep.h"

#include "records/exam_table.h"
#include "records/schema.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <cmath>

namespace wolan {

namespace {

// The wait cursor for as long as the guard lives.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

QPoint treeMenuPosition(const QPoint& pointer, int treeTop)
{
    const int row = int(std::floor((pointer.y() - treeTop) / 30.0));
    return QPoint(pointer.x(), treeTop + 30 * row + 22);
}

RecordTreeView::RecordTreeView(const QString& prefix, std::function<ExamTable*()> database, QWidget* parent)
    : QTreeView(parent), m_database(std::move(database)), m_model(new RecordTreeModel(this)),
      m_upkeep(new TableUpkeep(m_database, this))
{
    setObjectName(prefix + QStringLiteral("记录树型框"));
    setModel(m_model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::DefaultContextMenu);

    m_menu = new QMenu(this);
    m_menu->setObjectName(prefix + QStringLiteral("树形框右键"));
    m_dayCount = m_menu->addAction(QStringLiteral("统计此日人数"));
    m_monthCount = m_menu->addAction(QStringLiteral("统计此月人数"));
    m_yearCount = m_menu->addAction(QStringLiteral("统计此年人数"));
    m_separator = m_menu->addSeparator();
    m_deletePatient = m_menu->addAction(QStringLiteral("删除此项"));
    m_deleteMonth = m_menu->addAction(QStringLiteral("删除此月全部记录"));
    m_deleteYear = m_menu->addAction(QStringLiteral("删除此年全部记录"));
    for (QAction* count : {m_dayCount, m_monthCount, m_yearCount})
        connect(count, &QAction::triggered, this, &RecordTreeView::countCurrent);
    for (QAction* deletion : {m_deletePatient, m_deleteMonth, m_deleteYear})
        connect(deletion, &QAction::triggered, this, &RecordTreeView::deleteCurrent);

    // A month's rows are read when it opens, often while the view lays
    // itself out: the doctor is told once that is over.
    connect(m_model, &RecordTreeModel::readFailed, this, [this] { warn(kTreeReadFailed); }, Qt::QueuedConnection);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { onExpansion(index, true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) { onExpansion(index, false); });
}

void RecordTreeView::build()
{
    m_building = true;
    setUpdatesEnabled(false);
    bool read = true;
    if (ExamTable* table = m_database())
        read = m_model->build(*table);
    else
        m_model->clear();
    collapseAll();
    setUpdatesEnabled(true);
    // What an earlier session left to give back goes once the doctor pauses.
    if (m_database())
        m_upkeep->schedule();
    m_building = false;
    if (!read)
        warn(kTreeReadFailed);
}

void RecordTreeView::warn(const QString& text)
{
    if (m_dialogs.warn)
        m_dialogs.warn(QStringLiteral("提示"), text);
}

void RecordTreeView::clear()
{
    m_model->clear();
}

int RecordTreeView::currentItem() const
{
    return m_model->itemIndexOf(currentIndex());
}

void RecordTreeView::setCurrentItem(int itemIndex)
{
    const QModelIndex index = m_model->indexOfItem(itemIndex);
    if (index.isValid()) {
        setCurrentIndex(index);
    } else {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

void RecordTreeView::mousePressEvent(QMouseEvent* event)
{
    m_mouseDriven = true;
    QTreeView::mousePressEvent(event);
    m_mouseDriven = false;
}

void RecordTreeView::mouseMoveEvent(QMouseEvent* event)
{
    m_mouseDriven = event->buttons() != Qt::NoButton;
    QTreeView::mouseMoveEvent(event);
    m_mouseDriven = false;
}

void RecordTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    m_mouseDriven = true;
    QTreeView::mouseReleaseEvent(event);
    m_mouseDriven = false;
}

void RecordTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    // Keyboard moves and selections made by the program leave the record
    // page as it is.
    if (m_building || !m_mouseDriven || !current.isValid())
        return;
    emit showRecordRequested(m_model->itemIndexOf(current));
}

void RecordTreeView::onExpansion(const QModelIndex& index, bool expanded)
{
    if (m_building)
        return;
    ExamTable* table = m_database();
    const int item = m_model->itemIndexOf(index);
    if (!table || item < 0)
        return;
    const NodeImages images = table->writeExpanded(item, expanded, m_model->imageOf(item));
    if (images.changed)
        m_model->setImages(item, images.image, images.selectedImage);
    if (expanded)
        return;
    // Collapsing the folder that holds the current item empties the page.
    const int current = currentItem();
    if (current >= 0 && isAncestorOrSelf(item, current)) {
        if (current != item)
            setCurrentItem(item);
        emit showRecordRequested(item);
    }
}

bool RecordTreeView::isAncestorOrSelf(int ancestor, int item) const
{
    for (int at = item; at >= 0; at = m_model->parentItemOf(at)) {
        if (at == ancestor)
            return true;
    }
    return false;
}

NodeKind RecordTreeView::kindOf(int itemIndex) const
{
    if (itemIndex < 0 || itemIndex >= m_model->nodeCount())
        return NodeKind::None;
    if (m_model->imageOf(itemIndex) < schema::FolderImage)
        return NodeKind::Patient;
    return m_model->parentItemOf(itemIndex) >= 0 ? NodeKind::Month : NodeKind::Year;
}

void RecordTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    const int item = currentItem();
    if (item < 0)
        return;
    emit showRecordRequested(item);
    const NodeKind kind = kindOf(item);
    m_dayCount->setVisible(kind == NodeKind::Patient);
    m_deletePatient->setVisible(kind == NodeKind::Patient);
    m_monthCount->setVisible(kind == NodeKind::Month);
    m_deleteMonth->setVisible(kind == NodeKind::Month);
    m_yearCount->setVisible(kind == NodeKind::Year);
    m_deleteYear->setVisible(kind == NodeKind::Year);
    m_menu->exec(treeMenuPosition(event->globalPos(), mapToGlobal(QPoint(0, 0)).y()));
}

void RecordTreeView::deleteCurrent()
{
    const int item = currentItem();
    ExamTable* table = m_database();
    if (item < 0 || !table)
        return;
    const NodeKind kind = kindOf(item);
    if (kind == NodeKind::Month || kind == NodeKind::Year) {
        const QString text = kind == NodeKind::Month ? QStringLiteral("此操作将会删除此月全部记录，请问是否继续？")
                                                     : QStringLiteral("此操作将会删除此年全部记录，请问是否继续？");
        if (!m_dialogs.ask || !m_dialogs.ask(QStringLiteral("询问"), text))
            return;
    }

    int next = -1;
    SubtreeDeletion deletion;
    {
        WaitCursor wait;
        deletion = table->deleteSubtree(item);
        if (deletion.ok) {
            m_model->removeSubtree(deletion.first, deletion.last);
            next = deletion.nextCurrent;
            setCurrentItem(next);
        }
    }
    // Told once the wait cursor is gone; the deletion rolled back whole.
    if (!deletion.ok) {
        warn(kDeletionFailed);
        return;
    }
    m_upkeep->schedule();
    emit rowsDeleted(deletion.first, deletion.last);
    emit showRecordRequested(next);
}

void RecordTreeView::countCurrent()
{
    const int item = currentItem();
    ExamTable* table = m_database();
    if (item < 0 || !table)
        return;
    const QString text = table->countMessage(item);
    if (!text.isEmpty() && m_dialogs.inform)
        m_dialogs.inform(QStringLiteral("提示"), text);
}

} // namespace wolan
