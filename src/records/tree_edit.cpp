// Changes to the date tree inside the examination table: the expanded mark
// of a folder, and deleting a node with its subtree (a gap in the stored
// 项目索引, see item_gaps.h); and the day, month and year counts of the
// tree's menu.
#include "records/exam_table.h"

#include "platform/record_store.h"
#include "records/exam_table_sql.h"
#include "records/exam_trail.h"
#include "records/item_gaps.h"
#include "records/search_index.h"
#include "records/schema.h"
#include "records/server_rights.h"

namespace wolan {

using namespace schema;
using tablesql::mainTable;

namespace {

// A row by its stored 项目索引; `parent` is stored too.
struct RowHead {
    bool found = false;
    qint64 id = 0;
    int parent = -1;
    int image = -1;
    QString text;
};

RowHead storedRowHead(const SqlStore& store, int storedIndex)
{
    RowHead head;
    store.exec(QStringLiteral("SELECT id, %1, %2, %3 FROM %4 WHERE %5 = ? ORDER BY id LIMIT 1")
                   .arg(quoteField(kParentIndex), quoteField(kImageIndex), quoteField(kItemName), mainTable(),
                        quoteField(kItemIndex)),
               {storedIndex}, [&](const QVariantList& row) {
                   head.found = true;
                   head.id = row[0].toLongLong();
                   head.parent = row[1].toInt();
                   head.image = row[2].toInt();
                   head.text = row[3].toString();
               });
    return head;
}

// A row by its shown 项目索引.
RowHead rowHead(const SqlStore& store, int itemIndex)
{
    const auto gaps = itemgaps::GapMap::load(store);
    if (!gaps || itemIndex < 0)
        return {};
    return storedRowHead(store, gaps->stored(itemIndex));
}

int countRows(const SqlStore& store, const QString& where, const QVariantList& values)
{
    int n = 0;
    store.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(mainTable(), where), values,
               [&](const QVariantList& row) { n = row[0].toInt(); });
    return n;
}

// Takes the patient rows of the subtree of `head` (keys head.id..lastKey)
// out of the search index. A whole year takes its part out of use at once;
// a month or a patient takes out its own rows, a cost in proportion to
// what goes.
bool unindexSubtree(SqlStore& store, const searchindex::SearchIndex& index, const RowHead& head, qint64 lastKey)
{
    if (head.parent < 0)
        return index.forgetYear(store, head.id);
    qint64 yearKey = 0;
    if (!store.exec(QStringLiteral("SELECT id FROM %1 WHERE %2 = -1 AND id < ? ORDER BY id DESC LIMIT 1")
                        .arg(mainTable(), quoteField(kParentIndex)),
                    {head.id}, [&](const QVariantList& row) { yearKey = row[0].toLongLong(); }))
        return false;
    QList<TableRow> rows;
    if (!tablesql::selectRows(store, RowFields::Texts,
                              QStringLiteral("id BETWEEN ? AND ? AND %1 < %2").arg(quoteField(kImageIndex)).arg(int(FolderImage)),
                              {head.id, lastKey}, -1, [&](const TableRow& row) { rows.append(row); }))
        return false;
    return rows.isEmpty() || index.removeRows(store, rows, yearKey);
}

// The node to show after the rows from `a` on went: the next sibling now at
// `a`, else the row before it; -1 when nothing is left before or after.
int nextCurrentAfter(const SqlStore& store, int a, int p)
{
    const auto gaps = itemgaps::GapMap::load(store);
    const RowHead next = rowHead(store, a);
    const int nextParent = next.found && gaps ? gaps->shown(next.parent) : -1;
    if (next.found && nextParent == p)
        return a;
    if (next.found || p >= 0)
        return a - 1;
    return -1;
}

// Each patient row of the keys first..last keeps its last content as a
// revision and a deleted event, the 检查医师 standing for who deleted it.
bool keepDeleted(SqlStore& store, qint64 first, qint64 last)
{
    return !trail::exists(store) || trail::keepDeletedRows(store, first, last);
}

// A database shared by the rooms: the rooms may not delete rows
// themselves, so the deletion is the database's own function, run with
// its owner's rights, which does in one statement what the file's path
// below does.
SubtreeDeletion deleteOnServer(SqlStore& store, int itemIndex, qint64 expectedKey)
{
    SubtreeDeletion result;
    RecordStore::Transaction transaction(store);
    if (!transaction.active())
        return result;
    QString outcome;
    if (!store.exec(serverrights::deleteCall(), {itemIndex, expectedKey}, [&](const QVariantList& row) {
            outcome = row.value(0).toString();
            result.first = row.value(1).toInt();
            result.last = row.value(2).toInt();
            result.parent = row.value(3).toInt();
            result.removed = row.value(4).toInt();
            result.parentClosed = row.value(5).toLongLong() != 0;
        }))
        return {};
    if (outcome != QLatin1String("deleted")) {
        SubtreeDeletion refused;
        refused.stale = outcome == QLatin1String("stale");
        if (outcome == QLatin1String("signed"))
            refused.refusal = kSignedSubtreeRefusal;
        return refused;
    }
    if (!transaction.commit())
        return {};
    result.ok = true;
    result.nextCurrent = nextCurrentAfter(store, result.first, result.parent);
    return result;
}

} // namespace

NodeImages ExamTable::writeExpanded(int itemIndex, bool expanded, int shownImage)
{
    NodeImages result;
    const RowHead head = rowHead(m_store, itemIndex);
    if (!head.found)
        return result;
    result.image = shownImage;
    if (expanded && shownImage == FolderImage) {
        result.changed = true;
        result.image = FolderOpenImage;
        result.selectedImage = FolderOpenSelectedImage;
    } else if (!expanded && shownImage == FolderOpenImage) {
        result.changed = true;
        result.image = FolderImage;
        result.selectedImage = FolderSelectedImage;
    }
    const bool ok = result.changed
        ? m_store.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ? WHERE id = ?")
                           .arg(mainTable(), quoteField(kExpanded), quoteField(kImageIndex),
                                quoteField(kSelectedImageIndex)),
                       {expanded ? 1 : 0, result.image, result.selectedImage, head.id})
        : m_store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?").arg(mainTable(), quoteField(kExpanded)),
                       {expanded ? 1 : 0, head.id});
    result.written = ok;
    if (!ok)
        result.changed = false;
    return result;
}

SubtreeDeletion ExamTable::deleteSubtree(int itemIndex, qint64 expectedKey)
{
    SqlStore& store = m_store;
    if (store.sharedByWorkstations())
        return deleteOnServer(store, itemIndex, expectedKey);
    SubtreeDeletion result;
    // Deletions from several workstations follow one another, and what
    // is read below must be what the deletion acts on.
    RecordStore::Transaction transaction(store);
    if (!transaction.active() || !store.lockChanges())
        return result;
    auto gaps = itemgaps::GapMap::load(store);
    if (!gaps || itemIndex < 0)
        return result;
    const RowHead head = storedRowHead(store, gaps->stored(itemIndex));
    if (expectedKey > 0 && (!head.found || head.id != expectedKey)) {
        result.stale = true;
        return result;
    }
    if (!head.found)
        return result;

    // Shown values a..d with parent P, as every caller sees them.
    const int a = itemIndex;
    const int p = gaps->shown(head.parent);
    const int d = lastOfSubtree(a, p);
    const int n = d - a + 1;
    const int storedFirst = gaps->stored(a);
    const int storedLast = gaps->stored(d);

    // The subtree is one run of keys: rows are stored in pre-order by key.
    qint64 lastKey = 0;
    if (!store.exec(QStringLiteral("SELECT id FROM %1 WHERE %2 = ? ORDER BY id LIMIT 1").arg(mainTable(), quoteField(kItemIndex)),
                    {storedLast}, [&](const QVariantList& row) { lastKey = row[0].toLongLong(); })
        || lastKey < head.id)
        return result;
    if (!keepDeleted(store, head.id, lastKey))
        return result;
    const searchindex::SearchIndex& index = searchindex::SearchIndex::of(store);
    if (index.exists(store) && !unindexSubtree(store, index, head, lastKey))
        return result;
    // The rows go by key range; nothing after them is rewritten, the gap
    // moves them up as every reader sees them. The freed pages are given
    // back later (tidy).
    if (!store.exec(QStringLiteral("DELETE FROM %1 WHERE rid BETWEEN ? AND ?").arg(QLatin1String(RecordStore::kLargeTable)),
                    {head.id, lastKey})
        || !store.exec(QStringLiteral("DELETE FROM %1 WHERE id BETWEEN ? AND ?").arg(mainTable()), {head.id, lastKey}))
        return result;
    if (!gaps->recordDeletion(store, storedFirst, storedLast))
        return result;

    if (p >= 0) {
        const RowHead parent = storedRowHead(store, head.parent);
        if (parent.image == FolderOpenImage) {
            if (!store.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = 0 WHERE id = ?")
                                .arg(mainTable(), quoteField(kImageIndex), quoteField(kSelectedImageIndex),
                                     quoteField(kExpanded)),
                            {int(FolderImage), int(FolderSelectedImage), parent.id}))
                return result;
            result.parentClosed = true;
        }
    }
    if (!store.announceChange() || !transaction.commit())
        return result;

    result.ok = true;
    result.first = a;
    result.last = d;
    result.parent = p;
    result.removed = n;
    result.nextCurrent = nextCurrentAfter(store, a, p);
    return result;
}

NodeKind ExamTable::nodeKind(int itemIndex) const
{
    const RowHead head = rowHead(m_store, itemIndex);
    if (!head.found)
        return NodeKind::None;
    if (head.image < FolderImage)
        return NodeKind::Patient;
    return head.parent < 0 ? NodeKind::Year : NodeKind::Month;
}

int ExamTable::dayCount(int patientIndex) const
{
    const RowHead head = rowHead(m_store, patientIndex);
    if (!head.found)
        return -1;
    const QString dash = QStringLiteral("—");
    const int cut = head.text.indexOf(dash);
    const QString prefix = (cut >= 0 ? head.text.left(cut) : head.text) + dash;
    return countRows(m_store,
                     QStringLiteral("%1 = ? AND substr(%2, 1, ?) = ?").arg(quoteField(kParentIndex), quoteField(kItemName)),
                     {head.parent, prefix.size(), prefix});
}

int ExamTable::monthCount(int monthIndex) const
{
    const auto gaps = itemgaps::GapMap::load(m_store);
    if (!gaps || monthIndex < 0)
        return -1;
    const RowHead head = storedRowHead(m_store, gaps->stored(monthIndex));
    if (!head.found)
        return -1;
    return lastOfSubtree(monthIndex, gaps->shown(head.parent)) - monthIndex;
}

int ExamTable::yearCount(int yearIndex) const
{
    const auto gaps = itemgaps::GapMap::load(m_store);
    if (!gaps || yearIndex < 0)
        return -1;
    const RowHead head = storedRowHead(m_store, gaps->stored(yearIndex));
    if (!head.found)
        return -1;
    const int months =
        countRows(m_store, QStringLiteral("%1 = ?").arg(quoteField(kParentIndex)), {gaps->stored(yearIndex)});
    return lastOfSubtree(yearIndex, head.parent) - yearIndex - months;
}

QString ExamTable::countMessage(int itemIndex) const
{
    switch (nodeKind(itemIndex)) {
    case NodeKind::Patient:
        return QStringLiteral("此日人数为：%1").arg(dayCount(itemIndex));
    case NodeKind::Month:
        return QStringLiteral("此月人数为：%1").arg(monthCount(itemIndex));
    case NodeKind::Year:
        return QStringLiteral("此年人数为：%1").arg(yearCount(itemIndex));
    case NodeKind::None:
        break;
    }
    return {};
}

} // namespace wolan

namespace wolan {

bool ExamTable::tidy(int pages)
{
    const searchindex::SearchIndex& index = searchindex::SearchIndex::of(m_store);
    if (index.exists(m_store)) {
        bool dropped = false;
        if (!index.dropOneDeadPart(m_store, &dropped))
            return false;
        if (dropped)
            return true;
    }
    return m_store.purgeStep(pages);
}

} // namespace wolan
