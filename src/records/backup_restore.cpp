// Restoring a backup: copy, check, move into place.
#include "records/backup_restore.h"

#include "platform/database_backup.h"
#include "platform/server_address.h"
#include "records/exam_table.h"


namespace wolan {

// Works only on the copy until the last line; each earlier failure returns false with its reason
// in `why`.
bool restoreBackup(const QString& backup, const QString& destination, QString* error)
{
    QString reason;
    // `error` may be null. The helpers still get a place for their reason, and the text they leave
    // is read back below to be wrapped in a longer message.
    QString* why = error ? error : &reason;
    if (serveraddress::isServerAddress(backup) || serveraddress::isServerAddress(destination)) {
        *why = QStringLiteral("a backup and its destination are \".edb\" files");
        return false;
    }
    if (namesOneFile(backup, destination)) {
        *why = QStringLiteral("the backup cannot replace itself");
        return false;
    }
    const QString temporary = temporaryDatabaseNameBeside(destination);
    if (!copyDatabaseInto(backup, temporary, why)) {
        *why = QStringLiteral("the backup cannot be read: %1").arg(*why);
        return false;
    }
    {
        // The check runs on the copy, so the backup file stays as it was.
        QString openError;
        // The table lives only inside this block, so it is closed again before the copy is moved
        // over the destination.
        const auto table = ExamTable::open(temporary, &openError);
        if (!table) {
            removeTemporaryDatabase(temporary);
            *why = QStringLiteral("the backup is damaged: %1").arg(openError);
            return false;
        }
        const CheckResult result = table->check();
        if (!result.ok) {
            removeTemporaryDatabase(temporary);
            *why = QStringLiteral("the backup is damaged: %1").arg(result.problem);
            return false;
        }
    }
    // Reached only with a copy that passed every rule of the check; a refusal here reports its own
    // reason through `why`.
    return replaceUnheldDatabase(temporary, destination, why);
}

} // namespace wolan
