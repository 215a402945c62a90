// Copying an examination database while it is held: SQLite's online backup
// over one read snapshot, into a temporary file renamed into place.
#include "platform/database_backup.h"

#include "platform/record_store_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

namespace wolan {

namespace {

// How long the reader waits for SQLite's own locks: only the moments a
// writer recovers or restarts the log, never a whole save.
constexpr int kBusyMilliseconds = 10000;

QString sqliteReason(sqlite3* db, int rc)
{
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("the disk is full");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("the file is held by a program that lets no reader in");
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("damaged or not a database: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    case SQLITE_CANTOPEN:
        return QStringLiteral("cannot open the file");
    default:
        break;
    }
    // No room left for the file: the disk, a quota or the file size limit.
    if ((rc & 0xff) == SQLITE_IOERR && db) {
        const int system = sqlite3_system_errno(db);
        if (system == ENOSPC || system == EDQUOT || system == EFBIG)
            return QStringLiteral("the disk is full");
    }
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
    int open(const QString& path, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
        if (db) {
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_timeout(db, kBusyMilliseconds);
        }
        return rc;
    }
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

// True when `db` holds the three tables of an examination database.
bool looksLikeOurs(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                           "AND name IN ('field_list', 'records', 'record_large')",
                           -1, &statement, nullptr)
        != SQLITE_OK)
        return false;
    const bool ours = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 3;
    sqlite3_finalize(statement);
    return ours;
}

} // namespace

// ".<name>.<process>-<n>.tmp": hidden, never taken for a finished backup,
// and the process number tells a dead copier's leftover (see pruning).
QString temporaryDatabaseNameBeside(const QString& path)
{
    static std::atomic<int> counter {0};
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.%1.%2-%3.tmp")
        .arg(info.fileName()).arg(::getpid()).arg(counter.fetch_add(1));
}

void removeTemporaryDatabase(const QString& temporary)
{
    QFile::remove(temporary);
    detail::removeCompanions(temporary);
}

bool copyDatabaseInto(const QString& source, const QString& temporary, QString* error)
{
    QString reason;
    QString* why = error ? error : &reason;
    if (!QFileInfo(source).isFile()) {
        *why = QStringLiteral("no such file: %1").arg(source);
        return false;
    }
    if (!QFileInfo(temporary).absoluteDir().exists()) {
        *why = QStringLiteral("the folder %1 does not exist").arg(QFileInfo(temporary).absolutePath());
        return false;
    }
    removeTemporaryDatabase(temporary);

    // Read-write only so that SQLite may recover a log a crashed writer
    // left; nothing here writes to the source. No advisory lock: the
    // holder keeps the file.
    Connection from;
    int rc = from.open(source, SQLITE_OPEN_READWRITE);
    if (rc != SQLITE_OK) {
        *why = sqliteReason(from.db, rc);
        return false;
    }
    // Pages read through a memory map rather than one read each.
    from.exec("PRAGMA mmap_size=1073741824");
    Connection to;
    rc = to.open(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The temporary file needs no journal (it is thrown away whole on
    // failure) and no lock but its own.
    if (rc == SQLITE_OK)
        rc = to.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE");
    if (rc != SQLITE_OK) {
        *why = sqliteReason(to.db, rc);
        removeTemporaryDatabase(temporary);
        return false;
    }

    // One step over all pages keeps one read transaction, so the copy is
    // one snapshot; steps in pieces would start over at each commit of
    // another process.
    sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup) {
        *why = sqliteReason(to.db, sqlite3_errcode(to.db));
        removeTemporaryDatabase(temporary);
        return false;
    }
    rc = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        const int code = rc != SQLITE_DONE ? rc : finished;
        // SQLite reports the errors of both sides on the destination.
        *why = sqliteReason(to.db, code);
        sqlite3_close_v2(to.db);
        to.db = nullptr;
        removeTemporaryDatabase(temporary);
        return false;
    }
    sqlite3_close_v2(from.db);
    from.db = nullptr;
    sqlite3_close_v2(to.db);
    to.db = nullptr;

    // The copy's header still says write-ahead log; made a rollback file it
    // stands alone, and whoever opens it makes its own log.
    Connection check;
    rc = check.open(temporary, SQLITE_OPEN_READWRITE);
    if (rc == SQLITE_OK)
        rc = check.exec("PRAGMA journal_mode=DELETE");
    if (rc != SQLITE_OK || !looksLikeOurs(check.db)) {
        *why = rc != SQLITE_OK ? sqliteReason(check.db, rc) : QStringLiteral("not an examination database");
        sqlite3_close_v2(check.db);
        check.db = nullptr;
        removeTemporaryDatabase(temporary);
        return false;
    }
    rc = sqlite3_close(check.db);
    check.db = nullptr;
    if (rc != SQLITE_OK) {
        *why = QStringLiteral("cannot finish the copy");
        removeTemporaryDatabase(temporary);
        return false;
    }
    return true;
}

bool replaceUnheldDatabase(const QString& temporary, const QString& destination, QString* error)
{
    QString reason;
    QString* why = error ? error : &reason;
    if (detail::isOpenHere(destination)) {
        *why = QStringLiteral("%1 is open in this program").arg(destination);
        removeTemporaryDatabase(temporary);
        return false;
    }
    // Hold the old file's advisory lock over the rename: a workstation
    // opening it meanwhile is refused and then finds the new file.
    int fd = ::open(QFile::encodeName(destination).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        *why = QStringLiteral("%1 is held by another program").arg(destination);
        removeTemporaryDatabase(temporary);
        return false;
    }
    const bool ok = detail::replaceWith(temporary, destination, why);
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        removeTemporaryDatabase(temporary);
    return ok;
}

bool namesOneFile(const QString& first, const QString& second)
{
    const QFileInfo a(first), b(second);
    return a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath();
}

bool backupDatabaseFile(const QString& source, const QString& destination, QString* error)
{
    QString reason;
    QString* why = error ? error : &reason;
    if (namesOneFile(source, destination)) {
        *why = QStringLiteral("the backup cannot replace its own source");
        return false;
    }
    const QFileInfo to(destination);
    if (!to.absoluteDir().exists()) {
        *why = QStringLiteral("the folder %1 does not exist").arg(to.absolutePath());
        return false;
    }
    const QString temporary = temporaryDatabaseNameBeside(destination);
    return copyDatabaseInto(source, temporary, why) && replaceUnheldDatabase(temporary, destination, why);
}

} // namespace wolan
