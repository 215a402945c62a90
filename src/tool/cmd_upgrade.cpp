// wolanws-tool upgrade FILE.edb: brings a database written by an older
// version up to the current schema without asking, as the login does after
// the doctor agrees: all or nothing, the old file replaced in one rename.
#include "records/database_open.h"
#include "tool/command.h"

#include <QTemporaryDir>

namespace wolan::tool {

namespace {

int runUpgrade(const QStringList& args)
{
    if (args.size() != 1)
        return fail(QStringLiteral("usage: wolanws-tool upgrade FILE.edb"), 2);
    QTemporaryDir work;
    if (!work.isValid())
        return fail(QStringLiteral("cannot make a working folder: %1").arg(work.errorString()));
    bool upgraded = false;
    OpenCallbacks callbacks;
    callbacks.confirmUpgrade = [] { return true; };
    callbacks.upgrading = [&](bool starting) {
        if (starting)
            print(QStringLiteral("upgrading %1\n").arg(args[0]));
        else
            upgraded = true;
    };
    const OpenOutcome outcome = openExaminationDatabase(args[0], work.filePath(QStringLiteral("排序库.edb")), callbacks);
    if (outcome.status != OpenOutcome::Opened)
        return fail(QStringLiteral("cannot open %1: %2").arg(args[0], outcome.error));
    print(upgraded ? QStringLiteral("upgraded, rows %1\n").arg(outcome.table->rowCount())
                   : QStringLiteral("already current, rows %1\n").arg(outcome.table->rowCount()));
    return 0;
}

const bool registered = registerCommand({"upgrade", "FILE.edb   (to the current schema, without asking)", runUpgrade});

} // namespace

} // namespace wolan::tool
