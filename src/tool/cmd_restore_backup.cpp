// wolanws-tool restore-backup BACKUP.edb DEST.edb: puts a backup back once
// it passes the check of `db-check`; DEST is replaced whole, never while a
// workstation holds it.
#include "records/backup_restore.h"
#include "records/exam_table.h"
#include "tool/command.h"

namespace wolan::tool {

namespace {

int runRestoreBackup(const QStringList& args)
{
    if (args.size() != 2)
        return fail(QStringLiteral("usage: wolanws-tool restore-backup BACKUP.edb DEST.edb"), 2);
    QString error;
    if (!restoreBackup(args[0], args[1], &error))
        return fail(QStringLiteral("cannot restore %1 into %2: %3").arg(args[0], args[1], error));
    const auto table = ExamTable::open(args[1], &error);
    if (!table)
        return fail(QStringLiteral("restored, but cannot open %1: %2").arg(args[1], error));
    const CheckResult result = table->check();
    // As db-check prints it.
    print(QStringLiteral("rows %1 patients %2\nschema %3\n").arg(result.rows).arg(result.patients).arg(result.schemaVersion));
    return 0;
}

const bool registered = registerCommand({"restore-backup", "BACKUP.edb DEST.edb", runRestoreBackup});

} // namespace

} // namespace wolan::tool
