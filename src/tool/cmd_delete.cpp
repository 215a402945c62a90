// wolanws-tool delete FILE.edb INDEX: deletes the row whose 项目索引 is INDEX
// with its whole subtree and renumbers the rows after it, as the record
// tree's menu does, without asking. Prints the rows it is about to delete
// before it starts, then what went and which row the tree shows next.
#include "records/schema.h"
#include "records/tree_edit.h"
#include "tool/command.h"
#include "tool/examination_file.h"

namespace wolan::tool {

namespace {

int runDelete(const QStringList& args)
{
    int index = -1;
    if (args.size() != 2 || !parseItemIndex(args[1], &index))
        return fail(QStringLiteral("usage: wolanws-tool delete FILE.edb INDEX"), 2);
    QString error;
    const auto store = openExaminationFile(args[0], false, &error);
    if (!store)
        return fail(error);

    int parent = 0;
    bool found = false;
    store->exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY id LIMIT 1")
                    .arg(quoteField(schema::kParentIndex), QLatin1String(RecordStore::kMainTable),
                         quoteField(schema::kItemIndex)),
                {index}, [&](const QVariantList& row) {
                    parent = row[0].toInt();
                    found = true;
                });
    if (!found)
        return fail(QStringLiteral("no row has 项目索引 %1").arg(index));
    print(QStringLiteral("deleting 项目索引 %1 to %2\n").arg(index).arg(schema::lastNodeOfSubtree(*store, index, parent)));

    const SubtreeDeletion deletion = deleteSubtree(*store, index);
    if (!deletion.ok)
        return fail(QStringLiteral("cannot delete from %1, nothing was changed: %2").arg(args[0], store->lastError()));
    print(QStringLiteral("deleted %1 rows, next %2\n")
              .arg(deletion.removed)
              .arg(deletion.nextCurrent < 0 ? QStringLiteral("none") : QString::number(deletion.nextCurrent)));
    return 0;
}

const bool registered = registerCommand({"delete", "FILE.edb INDEX", runDelete});

} // namespace

} // namespace wolan::tool
