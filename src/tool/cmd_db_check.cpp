// wolanws-tool db-check FILE.edb|ADDRESS: proves the tree-in-table
// invariants of an examination database, its fields and its schema
// version, and prints "rows R patients P", then the version on a line of
// its own, "schema N".
#include "records/exam_table.h"
#include "tool/command.h"

namespace wolan::tool {

namespace {

int runDbCheck(const QStringList& args)
{
    const QString usage = QStringLiteral("usage: wolanws-tool db-check FILE.edb|ADDRESS");
    QStringList paths;
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1String("--")))
            return fail(usage, 2);
        else
            paths << arg;
    }
    if (paths.size() != 1)
        return fail(usage, 2);
    QString error;
    // Held exclusively while it is read, so no one changes it half-way.
    const auto table = ExamTable::open(paths[0], &error);
    if (!table)
        return fail(QStringLiteral("cannot open %1: %2").arg(shownPath(paths[0]), error));
    const CheckResult result = table->check();
    if (!result.ok)
        return fail(result.problem);
    print(QStringLiteral("rows %1 patients %2\n").arg(result.rows).arg(result.patients));
    print(QStringLiteral("schema %1\n").arg(result.schemaVersion));
    return 0;
}

const bool registered = registerCommand({"db-check", "FILE.edb|ADDRESS", runDbCheck});

} // namespace

} // namespace wolan::tool
