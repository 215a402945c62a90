// wolanws-tool upgrade FILE.edb|ADDRESS: brings a database written by an older
// version up to the current schema without asking, as the login does after
// the doctor agrees: the same list of migrations, all or nothing, the old
// file replaced in one rename where it is rebuilt. A department database is
// upgraded under the change lock; a database newer than the program is
// refused and left as it is.
// How far it has got goes to stderr as "progress DONE/TOTAL (P%)" lines.
#include "records/database_open.h"
#include "tool/command.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace wolan::tool {

namespace {

int runUpgrade(const QStringList& args)
{
    if (args.size() != 1)
        return fail(QStringLiteral("usage: wolanws-tool upgrade FILE.edb|ADDRESS"), 2);
    QTemporaryDir work;
    if (!work.isValid())
        return fail(QStringLiteral("cannot make a working folder: %1").arg(work.errorString()));
    bool upgraded = false;
    OpenCallbacks callbacks;
    callbacks.confirmUpgrade = [] { return true; };
    callbacks.upgradeDepartment = true;
    callbacks.upgrading = [&](bool starting) {
        if (starting)
            print(QStringLiteral("upgrading %1\n").arg(shownPath(args[0])));
        else
            upgraded = true;
    };
    // A line on stderr each time another hundredth is done, so that a long
    // upgrade shows it is moving while stdout keeps its two lines.
    int shownPercent = -1;
    callbacks.progress = [&](int done, int total) {
        if (total <= 0)
            return;
        const int percent = int(qint64(std::clamp(done, 0, total)) * 100 / total);
        if (percent == shownPercent)
            return;
        shownPercent = percent;
        const QByteArray line = QStringLiteral("progress %1/%2 (%3%)\n").arg(done).arg(total).arg(percent).toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
    };
    const OpenOutcome outcome = openExaminationDatabase(args[0], work.filePath(QStringLiteral("排序库.edb")), callbacks);
    if (outcome.status != OpenOutcome::Opened)
        return fail(QStringLiteral("cannot open %1: %2").arg(shownPath(args[0]), outcome.error));
    print(upgraded ? QStringLiteral("upgraded, rows %1\n").arg(outcome.table->rowCount())
                   : QStringLiteral("already current, rows %1\n").arg(outcome.table->rowCount()));
    return 0;
}

const bool registered = registerCommand({"upgrade", "FILE.edb|ADDRESS   (to the current schema, without asking)", runUpgrade});

} // namespace

} // namespace wolan::tool
