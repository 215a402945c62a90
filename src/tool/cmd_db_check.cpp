// wolanws-tool db-check FILE.edb: proves the tree-in-table invariants of an
// examination database and prints "rows R patients P".
#include "records/exam_table.h"
#include "tool/command.h"

namespace wolan::tool {

namespace {

int runDbCheck(const QStringList& args)
{
    if (args.size() != 1)
        return fail(QStringLiteral("usage: wolanws-tool db-check FILE.edb"), 2);
    QString error;
    // Held exclusively while it is read, so no one changes it half-way.
    const auto table = ExamTable::open(args[0], &error);
    if (!table)
        return fail(QStringLiteral("cannot open %1: %2").arg(args[0], error));
    const CheckResult result = table->check();
    if (!result.ok)
        return fail(result.problem);
    print(QStringLiteral("rows %1 patients %2\n").arg(result.rows).arg(result.patients));
    return 0;
}

const bool registered = registerCommand({"db-check", "FILE.edb", runDbCheck});

} // namespace

} // namespace wolan::tool
