// wolanws-tool backup FILE.edb DEST.edb: a consistent copy of an
// examination database, also while a workstation holds it and saves. DEST
// appears whole or not at all; FILE is only read.
#include "platform/database_backup.h"
#include "platform/server_address.h"
#include "tool/command.h"

#include <QFileInfo>

namespace wolan::tool {

namespace {

int runBackup(const QStringList& args)
{
    if (args.size() != 2)
        return fail(QStringLiteral("usage: wolanws-tool backup FILE.edb DEST.edb"), 2);
    if (serveraddress::isServerAddress(args[0]))
        return fail(QStringLiteral("a department database is backed up with scripts/department-backup.sh"), 2);
    // Said before the copy starts, for scripts and the crash tests.
    print(QStringLiteral("backing up\n"));
    QString error;
    if (!backupDatabaseFile(args[0], args[1], &error))
        return fail(QStringLiteral("cannot back up %1 into %2: %3").arg(args[0], args[1], error));
    print(QStringLiteral("bytes %1\n").arg(QFileInfo(args[1]).size()));
    return 0;
}

const bool registered = registerCommand({"backup", "FILE.edb DEST.edb", runBackup});

} // namespace

} // namespace wolan::tool
