// wolanws-tool delete FILE.edb INDEX: deletes the row whose 项目索引 is INDEX
// with its whole subtree and renumbers the rows after it, as the record
// tree's menu does, without asking. Prints the rows it is about to delete
// before it starts, then what went and which row the tree shows next.
#include "records/exam_table.h"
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
    const auto opened = openExaminationFile(args[0], false, &error);
    if (!opened)
        return fail(error);

    ExamTable& table = *opened;
    const std::optional<TableRow> row = table.row(index, RowFields::Tree);
    if (!row)
        return fail(QStringLiteral("no row has 项目索引 %1").arg(index));
    print(QStringLiteral("deleting 项目索引 %1 to %2\n").arg(index).arg(table.lastOfSubtree(index, row->parentIndex)));

    const SubtreeDeletion deletion = table.deleteSubtree(index);
    if (!deletion.refusal.isEmpty())
        return fail(deletion.refusal);
    if (!deletion.ok)
        return fail(QStringLiteral("cannot delete from %1, nothing was changed: %2").arg(shownPath(args[0]), table.lastError()));
    // Nobody waits on the tool between two steps: the space goes back now.
    for (int steps = 0; steps < 1000000 && table.tidy(8192); ++steps) {
    }
    print(QStringLiteral("deleted %1 rows, next %2\n")
              .arg(deletion.removed)
              .arg(deletion.nextCurrent < 0 ? QStringLiteral("none") : QString::number(deletion.nextCurrent)));
    return 0;
}

const bool registered = registerCommand({"delete", "FILE.edb INDEX", runDelete});

} // namespace

} // namespace wolan::tool
