// Changes to the date tree inside the examination table: the expanded mark
// of a folder, and deleting a node with its subtree with the renumbering of
// the rows after it; and the day, month and year counts of the tree's menu.
#include "records/exam_table.h"

#include "platform/record_store.h"
#include "records/exam_table_sql.h"
#include "records/schema.h"

namespace wolan {

using namespace schema;
using tablesql::mainTable;

namespace {

struct RowHead {
    bool found = false;
    qint64 id = 0;
    int parent = -1;
    int image = -1;
    QString text;
};

RowHead rowHead(const RecordStore& store, int itemIndex)
{
    RowHead head;
    store.exec(QStringLiteral("SELECT id, %1, %2, %3 FROM %4 WHERE %5 = ? ORDER BY id LIMIT 1")
                   .arg(quoteField(kParentIndex), quoteField(kImageIndex), quoteField(kItemName), mainTable(),
                        quoteField(kItemIndex)),
               {itemIndex}, [&](const QVariantList& row) {
                   head.found = true;
                   head.id = row[0].toLongLong();
                   head.parent = row[1].toInt();
                   head.image = row[2].toInt();
                   head.text = row[3].toString();
               });
    return head;
}

int countRows(const RecordStore& store, const QString& where, const QVariantList& values)
{
    int n = 0;
    store.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(mainTable(), where), values,
               [&](const QVariantList& row) { n = row[0].toInt(); });
    return n;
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

SubtreeDeletion ExamTable::deleteSubtree(int itemIndex)
{
    RecordStore& store = m_store;
    SubtreeDeletion result;
    const RowHead head = rowHead(store, itemIndex);
    if (!head.found)
        return result;

    const int a = itemIndex;
    const int p = head.parent;
    const int d = lastOfSubtree(a, p);
    const int n = d - a + 1;

    RecordStore::Transaction transaction(store);
    if (!transaction.active())
        return result;
    if (store.deleteWhere({QStringLiteral("%1 BETWEEN ? AND ?").arg(quoteField(kItemIndex)), {a, d}}) < 0)
        return result;
    // Purged inside the transaction, so the space goes with the rows, all or
    // nothing; moving the pages here costs a fraction of a purge of its own.
    if (!store.purge())
        return result;
    // The rows after the subtree move up by n; parents inside the moved part
    // move with them, the ancestors before it stay.
    const bool renumbered = store.exec(
        QStringLiteral("UPDATE %1 SET %2 = %2 - ?, %3 = CASE WHEN %3 > ? THEN %3 - ? ELSE %3 END WHERE %2 > ?")
            .arg(mainTable(), quoteField(kItemIndex), quoteField(kParentIndex)),
        {n, p, n, d});
    if (!renumbered)
        return result;

    if (p >= 0 && rowHead(store, p).image == FolderOpenImage) {
        if (!store.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = 0 WHERE %5 = ?")
                            .arg(mainTable(), quoteField(kImageIndex), quoteField(kSelectedImageIndex),
                                 quoteField(kExpanded), quoteField(kItemIndex)),
                        {int(FolderImage), int(FolderSelectedImage), p}))
            return result;
        result.parentClosed = true;
    }
    if (!transaction.commit())
        return result;
    // Outside the transaction the purge folds the log back into the file,
    // which shrinks now.
    store.purge();

    result.ok = true;
    result.first = a;
    result.last = d;
    result.parent = p;
    result.removed = n;
    const RowHead next = rowHead(store, a);
    if (next.found && next.parent == p)
        result.nextCurrent = a;
    else if (next.found || p >= 0)
        result.nextCurrent = a - 1;
    else
        result.nextCurrent = -1;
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
    const RowHead head = rowHead(m_store, monthIndex);
    if (!head.found)
        return -1;
    return lastOfSubtree(monthIndex, head.parent) - monthIndex;
}

int ExamTable::yearCount(int yearIndex) const
{
    const RowHead head = rowHead(m_store, yearIndex);
    if (!head.found)
        return -1;
    const int months = countRows(m_store, QStringLiteral("%1 = ?").arg(quoteField(kParentIndex)), {yearIndex});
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
