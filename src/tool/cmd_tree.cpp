// wolanws-tool tree FILE.edb: the node path of every row ("2023年\3月\13—张三"),
// one per line, in table order.
#include "records/exam_table.h"
#include "tool/command.h"
#include "tool/examination_file.h"

#include <QHash>

namespace wolan::tool {

namespace {

int runTree(const QStringList& args)
{
    if (args.size() != 1)
        return fail(QStringLiteral("usage: wolanws-tool tree FILE.edb"), 2);
    QString error;
    const auto opened = openExaminationFile(args[0], true, &error);
    if (!opened)
        return fail(error);

    // One pass: a parent stands before its children, so its path is known
    // when they come. A row whose parent is not an earlier row (a damaged
    // table) gets its path by walking the table as the search does.
    QHash<int, QString> paths;
    QString out;
    ExamTable& table = *opened;
    bool ok = table.forEachRow(RowFields::Tree, [&](const TableRow& row) {
        const int index = row.itemIndex;
        const int parent = row.parentIndex;
        QString path;
        if (parent == -1) {
            path = row.itemName;
        } else if (const auto found = paths.constFind(parent);
                   found != paths.constEnd() && parent < index) {
            path = *found + QLatin1Char('\\') + row.itemName;
        } else {
            path = table.nodePath(index);
        }
        out += path;
        out += QLatin1Char('\n');
        paths.insert(index, path);
        if (out.size() > 65536) {
            print(out);
            out.clear();
        }
    });
    print(out);
    if (!ok)
        return fail(QStringLiteral("cannot read %1: %2").arg(shownPath(args[0]), table.lastError()));
    return 0;
}

const bool registered = registerCommand({"tree", "FILE.edb", runTree});

} // namespace

} // namespace wolan::tool
