#include "records/widgets/record_tree_view.h"

#include "records/table_upkeep.h"

#include "platform/change_watch.h"
#include "platform/server_store.h"
#include "records/exam_table.h"
#include "records/schema.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QTimer>

#include "records/table_job.h"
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

// Other workstations' changes arriving together (a colleague saving one
// examination after another) make one rebuild.
constexpr int kRefreshDelayMs = 100;

} // namespace

// What a rebuild keeps of the tree the doctor looks at. Folders are kept by
// their path of texts ("2023年\3月"): reading a closed folder's key would
// read its rows. The current and the top row by key.
struct RecordTreeView::OpenState {
    QSet<QString> openFolders;
    qint64 currentKey = 0;
    qint64 topKey = 0;
};

RecordTreeView::RefreshHold::RefreshHold(RecordTreeView& view) : m_view(view)
{
    ++m_view.m_holds;
}

RecordTreeView::RefreshHold::~RefreshHold()
{
    if (--m_view.m_holds == 0 && std::exchange(m_view.m_refreshHeld, false))
        m_view.refreshSoon();
}

QPoint treeMenuPosition(const QPoint& pointer, int treeTop)
{
    const int row = int(std::floor((pointer.y() - treeTop) / 30.0));
    return QPoint(pointer.x(), treeTop + 30 * row + 22);
}

RecordTreeView::RecordTreeView(const QString& prefix, std::function<ExamTable*()> database, QWidget* parent)
    : QTreeView(parent), m_database(std::move(database)), m_model(new RecordTreeModel(this)),
      // The upkeep passes its turn while a job on a worker holds the table.
      m_upkeep(new TableUpkeep([this]() -> ExamTable* { return TableJob::running() ? nullptr : m_database(); }, this)),
      m_refreshTimer(new QTimer(this))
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
    connect(m_model, &RecordTreeModel::readFailed, this, [this] { warnFailure(kTreeReadFailed, true); });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { onExpansion(index, true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) { onExpansion(index, false); });

    // A month opened on a department database is read on a worker.
    m_model->setReader([this](const std::function<void(const ExamTable&)>& work) {
        return runOnTable([&work](ExamTable& table) { work(table); });
    });

    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(kRefreshDelayMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &RecordTreeView::onRefreshDue);
}

RecordTreeView::~RecordTreeView() = default;

void RecordTreeView::build()
{
    watchTable();
    m_building = true;
    setUpdatesEnabled(false);
    bool read = true;
    if (ExamTable* table = m_database()) {
        RecordTreeModel::TreeRows rows;
        // Refused only while another job holds the table: the tree stays
        // empty and says the read failed.
        if (!readTreeRows(table, false, &rows))
            rows.read = false;
        read = m_model->build(*table, std::move(rows));
    } else {
        m_model->clear();
    }
    collapseAll();
    setUpdatesEnabled(true);
    // What an earlier session left to give back goes once the doctor pauses.
    if (m_database())
        m_upkeep->schedule();
    m_building = false;
    if (!read)
        warnFailure(kTreeReadFailed);
}

void RecordTreeView::watchTable()
{
    const ExamTable* table = m_database();
    if (table == m_watched)
        return;
    m_watch.reset();
    m_watched = table;
    if (!table || !table->shared())
        return;
    m_watch = table->watchChanges();
    if (m_watch)
        connect(m_watch.get(), &ChangeWatch::changed, this, &RecordTreeView::refreshSoon);
}

void RecordTreeView::refreshSoon()
{
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

void RecordTreeView::onRefreshDue()
{
    // Not under code that holds item indexes it read; it runs once that
    // code is done.
    if (m_holds > 0 || m_building)
        m_refreshHeld = true;
    else if (TableJob::running())
        m_refreshTimer->start(); // the worker has the table: again a moment later
    else
        rebuild(false);
}

bool RecordTreeView::refresh()
{
    return rebuild(true);
}

bool RecordTreeView::rebuild(bool tellUnreachable)
{
    m_refreshTimer->stop();
    m_refreshHeld = false;
    ExamTable* table = m_database();
    if (!table)
        return false;
    // A table out of reach leaves the tree as it was, which a rebuild would
    // empty. Unasked, the doctor is not told: the watch asks again once the
    // server is back, and an action meanwhile tells. A connection the server
    // dropped while nothing was asked fails once, and is made again by the
    // next read: hence the second try.
    RecordTreeModel::TreeRows rows;
    if (!readTreeRows(table, true, &rows)) {
        if (TableJob::running()) {
            m_refreshTimer->start(); // a job has the table: again a moment later
            return false;
        }
        if (tellUnreachable)
            warnFailure(kTreeReadFailed);
        return false;
    }
    const OpenState state = openState();
    m_building = true;
    setUpdatesEnabled(false);
    const bool read = m_model->build(*table, std::move(rows));
    collapseAll();
    restoreOpenState(state);
    setUpdatesEnabled(true);
    m_building = false;
    if (!read) {
        warnFailure(kTreeReadFailed);
        return false;
    }
    emit refreshed();
    return true;
}

bool RecordTreeView::readTreeRows(ExamTable* table, bool probe, RecordTreeModel::TreeRows* rows)
{
    bool reachable = true;
    const auto read = [&](const ExamTable& from) {
        if (probe) {
            const auto answers = [&] { return from.readItemRange(0, 0, RowFields::Tree, [](const TableRow&) {}); };
            reachable = answers() || answers();
        }
        if (reachable)
            *rows = RecordTreeModel::readTree(from);
    };
    // A department database is read on a worker, the window painting
    // meanwhile; the model is built from the rows back on this thread.
    const std::shared_ptr<ExamTable> shared = m_sharedDatabase ? m_sharedDatabase() : nullptr;
    if (shared && shared.get() == table && table->shared()) {
        if (!TableJob::run(shared, [&](ExamTable& from) { read(from); }))
            return false;
    } else {
        read(*table);
    }
    return reachable;
}

bool RecordTreeView::runOnTable(const std::function<void(ExamTable&)>& work) const
{
    ExamTable* table = m_database();
    if (!table)
        return false;
    const std::shared_ptr<ExamTable> shared = m_sharedDatabase ? m_sharedDatabase() : nullptr;
    if (shared && shared.get() == table && table->shared())
        return TableJob::run(shared, work);
    work(*table);
    return true;
}

RecordTreeView::OpenState RecordTreeView::openState() const
{
    OpenState state;
    // Folders only have folders and patients below them; the walk goes
    // through the nodes made so far and reads nothing.
    const std::function<void(const QModelIndex&, const QString&)> walk = [&](const QModelIndex& parent,
                                                                             const QString& path) {
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            if (m_model->rowCount(index) == 0 && !isExpanded(index))
                continue;
            const QString nodePath = path + index.data(Qt::DisplayRole).toString() + QLatin1Char('\\');
            if (isExpanded(index))
                state.openFolders.insert(nodePath);
            walk(index, nodePath);
        }
    };
    walk(QModelIndex(), QString());
    state.currentKey = m_model->keyOf(currentItem());
    state.topKey = m_model->keyOf(m_model->itemIndexOf(indexAt(QPoint(1, 1))));
    return state;
}

void RecordTreeView::restoreOpenState(const OpenState& state)
{
    const std::function<void(const QModelIndex&, const QString&)> walk = [&](const QModelIndex& parent,
                                                                             const QString& path) {
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            const QString nodePath = path + index.data(Qt::DisplayRole).toString() + QLatin1Char('\\');
            if (state.openFolders.contains(nodePath))
                expand(index);
            // A closed year may hold months left open.
            if (m_model->rowCount(index) > 0)
                walk(index, nodePath);
        }
    };
    if (!state.openFolders.isEmpty())
        walk(QModelIndex(), QString());

    // A row's place by its key; -1 when it went (or the node no longer
    // stands for it).
    const auto placeOf = [&](qint64 key) {
        int item = -1;
        if (key > 0)
            runOnTable([&](const ExamTable& from) { item = from.placeOfRow(key).itemIndex; });
        return item >= 0 && m_model->keyOf(item) == key ? item : -1;
    };
    setCurrentItem(placeOf(state.currentKey));
    const int top = placeOf(state.topKey);
    if (top >= 0)
        scrollTo(m_model->indexOfItem(top), QAbstractItemView::PositionAtTop);
}

QString RecordTreeView::failureText(const QString& text) const
{
    const ExamTable* table = m_database();
    if (table && table->lastError() == kConnectionLost)
        return text + QLatin1Char('\n') + kConnectionLost;
    return text;
}

void RecordTreeView::warnFailure(const QString& text, bool later)
{
    const QString told = failureText(text);
    if (!later) {
        warn(told);
        return;
    }
    // Failures while one is waiting to be told make one message.
    if (!m_failureToTell.isEmpty())
        return;
    m_failureToTell = told;
    QTimer::singleShot(0, this, &RecordTreeView::tellWaitingFailure);
}

void RecordTreeView::tellWaitingFailure()
{
    if (!m_failureToTell.isEmpty())
        warn(std::exchange(m_failureToTell, QString()));
}

void RecordTreeView::warn(const QString& text)
{
    if (m_dialogs.warn)
        m_dialogs.warn(QStringLiteral("提示"), text);
}

void RecordTreeView::clear()
{
    m_watch.reset();
    m_watched = nullptr;
    m_refreshTimer->stop();
    m_refreshHeld = false;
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
    // The state is written by 项目索引: on a department database only while
    // the folder's row is still there, else once the tree caught up.
    const NodeRow row = nodeRow(item);
    if (row == NodeRow::Same) {
        const int image = m_model->imageOf(item);
        NodeImages images;
        runOnTable([&](ExamTable& written) { images = written.writeExpanded(item, expanded, image); });
        if (images.changed)
            m_model->setImages(item, images.image, images.selectedImage);
    } else if (row == NodeRow::Moved) {
        refreshSoon();
    }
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

QAction* RecordTreeView::addPatientAction(const QString& text, std::function<bool()> offered)
{
    QAction* action = m_menu->addAction(text);
    m_patientActions.append({action, std::move(offered)});
    return action;
}

void RecordTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu acts on the item it opened for: the tree stays as it is
    // until the menu closes.
    RefreshHold hold(*this);
    if (currentItem() < 0)
        return;
    emit showRecordRequested(currentItem());
    // A record that could not be read: the database is out of reach, and
    // the menu would offer nothing that works.
    if (!m_failureToTell.isEmpty()) {
        tellWaitingFailure();
        return;
    }
    // Showing the record may have found the tree behind the table: it
    // catches up before the menu offers anything, the item being wherever
    // its row went.
    if (m_refreshTimer->isActive())
        refresh();
    const int item = currentItem();
    if (item < 0)
        return;
    const NodeKind kind = kindOf(item);
    m_dayCount->setVisible(kind == NodeKind::Patient);
    m_deletePatient->setVisible(kind == NodeKind::Patient);
    m_monthCount->setVisible(kind == NodeKind::Month);
    m_deleteMonth->setVisible(kind == NodeKind::Month);
    m_yearCount->setVisible(kind == NodeKind::Year);
    m_deleteYear->setVisible(kind == NodeKind::Year);
    for (const auto& [action, offered] : m_patientActions)
        action->setVisible(kind == NodeKind::Patient && offered());
    m_menu->exec(treeMenuPosition(event->globalPos(), mapToGlobal(QPoint(0, 0)).y()));
}

void RecordTreeView::deleteCurrent()
{
    RefreshHold hold(*this);
    const int item = currentItem();
    ExamTable* table = m_database();
    if (item < 0 || !table)
        return;
    // The deletion goes ahead only if the row at `item` is still the node's
    // row when it runs: another workstation may have moved it meanwhile.
    const qint64 key = m_model->keyOf(item);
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
        // On a department database the deletion waits for the server on a
        // worker while the window goes on painting.
        if (const std::shared_ptr<ExamTable> shared = m_sharedDatabase ? m_sharedDatabase() : nullptr;
            shared && shared.get() == table && shared->shared()) {
            if (!TableJob::run(shared, [&](ExamTable& worked) { deletion = worked.deleteSubtree(item, key); }))
                return;
        } else {
            deletion = table->deleteSubtree(item, key);
        }
        if (deletion.ok) {
            m_model->removeSubtree(deletion.first, deletion.last);
            next = deletion.nextCurrent;
            setCurrentItem(next);
        }
    }
    // Told once the wait cursor is gone; the deletion rolled back whole.
    if (deletion.stale) {
        refresh();
        if (m_dialogs.inform)
            m_dialogs.inform(QStringLiteral("提示"), kChangedElsewhere);
        return;
    }
    if (!deletion.ok) {
        // Refused by the rules (a signed examination in the range and the
        // doctor no reviewer): why, and nothing changed.
        if (!deletion.refusal.isEmpty()) {
            if (m_dialogs.inform)
                m_dialogs.inform(QStringLiteral("提示"), deletion.refusal);
            return;
        }
        warnFailure(kDeletionFailed);
        return;
    }
    m_upkeep->schedule();
    emit rowsDeleted(deletion.first, deletion.last);
    emit showRecordRequested(next);
}

void RecordTreeView::countCurrent()
{
    RefreshHold hold(*this);
    const int item = currentItem();
    ExamTable* table = m_database();
    if (item < 0 || !table || !nodeStillThere(item))
        return;
    QString text;
    runOnTable([&](const ExamTable& counted) { text = counted.countMessage(item); });
    if (!text.isEmpty() && m_dialogs.inform)
        m_dialogs.inform(QStringLiteral("提示"), text);
}

RecordTreeView::NodeRow RecordTreeView::nodeRow(int itemIndex) const
{
    const ExamTable* table = m_database();
    if (!table || !table->shared())
        return NodeRow::Same;
    qint64 key = 0;
    bool read = false;
    runOnTable([&](const ExamTable& from) {
        read = from.readItemRange(itemIndex, itemIndex, RowFields::Tree, [&](const TableRow& row) { key = row.key; });
    });
    if (!read)
        return NodeRow::Unread;
    return key > 0 && key == m_model->keyOf(itemIndex) ? NodeRow::Same : NodeRow::Moved;
}

bool RecordTreeView::nodeStillThere(int itemIndex)
{
    switch (nodeRow(itemIndex)) {
    case NodeRow::Same:
        return true;
    case NodeRow::Unread:
        warnFailure(kTreeReadFailed);
        return false;
    case NodeRow::Moved:
        break;
    }
    refresh();
    if (m_dialogs.inform)
        m_dialogs.inform(QStringLiteral("提示"), kChangedElsewhere);
    return false;
}

} // namespace wolan
