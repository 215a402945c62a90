#include "records/tree_edit.h"

#include "records/schema.h"

namespace wolan {

using namespace schema;

namespace {

struct RowHead {
    bool found = false;
    int parent = -1;
    int image = -1;
    QString text;
};

RowHead rowHead(const RecordStore& store, int itemIndex)
{
    RowHead head;
    store.exec(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ? ORDER BY id LIMIT 1")
                   .arg(quoteField(kParentIndex), quoteField(kImageIndex), quoteField(kItemName),
                        QLatin1String(RecordStore::kMainTable), quoteField(kItemIndex)),
               {itemIndex}, [&](const QVariantList& row) {
                   head.found = true;
                   head.parent = row[0].toInt();
                   head.image = row[1].toInt();
                   head.text = row[2].toString();
               });
    return head;
}

int countRows(const RecordStore& store, const QString& where, const QVariantList& values)
{
    int n = 0;
    store.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(RecordStore::kMainTable), where),
               values, [&](const QVariantList& row) { n = row[0].toInt(); });
    return n;
}

} // namespace

SubtreeDeletion deleteSubtree(RecordStore& store, int itemIndex)
{
    SubtreeDeletion result;
    const RowHead head = rowHead(store, itemIndex);
    if (!head.found)
        return result;

    const int a = itemIndex;
    const int p = head.parent;
    const int d = lastNodeOfSubtree(store, a, p);
    const int n = d - a + 1;
    const QString table = QLatin1String(RecordStore::kMainTable);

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
            .arg(table, quoteField(kItemIndex), quoteField(kParentIndex)),
        {n, p, n, d});
    if (!renumbered)
        return result;

    if (p >= 0 && rowHead(store, p).image == FolderOpenImage) {
        if (!store.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = 0 WHERE %5 = ?")
                            .arg(table, quoteField(kImageIndex), quoteField(kSelectedImageIndex),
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

NodeKind nodeKind(const RecordStore& store, int itemIndex)
{
    const RowHead head = rowHead(store, itemIndex);
    if (!head.found)
        return NodeKind::None;
    if (head.image < FolderImage)
        return NodeKind::Patient;
    return head.parent < 0 ? NodeKind::Year : NodeKind::Month;
}

int dayCount(const RecordStore& store, int patientIndex)
{
    const RowHead head = rowHead(store, patientIndex);
    if (!head.found)
        return -1;
    const QString dash = QStringLiteral("—");
    const int cut = head.text.indexOf(dash);
    const QString prefix = (cut >= 0 ? head.text.left(cut) : head.text) + dash;
    return countRows(store,
                     QStringLiteral("%1 = ? AND substr(%2, 1, ?) = ?").arg(quoteField(kParentIndex), quoteField(kItemName)),
                     {head.parent, prefix.size(), prefix});
}

int monthCount(const RecordStore& store, int monthIndex)
{
    const RowHead head = rowHead(store, monthIndex);
    if (!head.found)
        return -1;
    return lastNodeOfSubtree(store, monthIndex, head.parent) - monthIndex;
}

int yearCount(const RecordStore& store, int yearIndex)
{
    const RowHead head = rowHead(store, yearIndex);
    if (!head.found)
        return -1;
    const int months = countRows(store, QStringLiteral("%1 = ?").arg(quoteField(kParentIndex)), {yearIndex});
    return lastNodeOfSubtree(store, yearIndex, head.parent) - yearIndex - months;
}

QString countMessage(const RecordStore& store, int itemIndex)
{
    switch (nodeKind(store, itemIndex)) {
    case NodeKind::Patient:
        return QStringLiteral("此日人数为：%1").arg(dayCount(store, itemIndex));
    case NodeKind::Month:
        return QStringLiteral("此月人数为：%1").arg(monthCount(store, itemIndex));
    case NodeKind::Year:
        return QStringLiteral("此年人数为：%1").arg(yearCount(store, itemIndex));
    case NodeKind::None:
        break;
    }
    return {};
}

} // namespace wolan
