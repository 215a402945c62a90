// Making, opening and closing a record store: the new file built beside
// its name, the locks and checks of an open, and the field list read back.
#include "platform/record_store.h"

#include "platform/record_store_files.h"
#include "platform/record_store_header.h"
#include "platform/record_store_layout.h"
#include "platform/record_store_statements.h"
#include "platform/record_store_values.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace wolan {

using namespace detail;

RecordStore::RecordStore() : m_statements(std::make_unique<StatementCache>()) {}

RecordStore::~RecordStore()
{
    // The order matters: an unfinished transaction is rolled back, the statements go before the
    // connection they belong to, and the file lock is given up last, so no other program gets in
    // while SQLite is still finishing. Closing any descriptor of a file also drops the process's
    // POSIX locks on it, a second reason to close m_lockFd after m_db.
    if (m_db) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        dropStatements();
        sqlite3_close_v2(m_db);
    }
    // A store that never got its descriptor must not unregister here: when registration was
    // refused, the entry belongs to another store in this program.
    if (m_lockFd >= 0) {
        ::flock(m_lockFd, LOCK_UN);
        ::close(m_lockFd);
        unregisterOpenFile(m_fileDevice, m_fileInode);
    }
}

// ---------------------------------------------------------------- create

bool RecordStore::create(const QString& path, const QList<FieldDef>& fields, QString* error,
                         const QStringList& setupSql)
{
    QString reason;
    QString* why = error ? error : &reason;
    if (fields.isEmpty()) {
        *why = QStringLiteral("no fields");
        return false;
    }
    for (int i = 0; i < fields.size(); ++i) {
        const QString& name = fields[i].name;
        if (name.isEmpty() || name.contains(QChar(0)) || isReservedName(name)) {
            *why = QStringLiteral("unusable field name \"%1\"").arg(name);
            return false;
        }
        for (int j = 0; j < i; ++j) {
            if (fields[j].name.compare(name, Qt::CaseInsensitive) == 0) {
                *why = QStringLiteral("field \"%1\" given twice").arg(name);
                return false;
            }
        }
    }
    if (isOpenHere(path)) {
        *why = QStringLiteral("the file is open in this program");
        return false;
    }
    if (isHeldElsewhere(path)) {
        *why = QStringLiteral("the file is held by another program");
        return false;
    }

    const QString temporary = atomicfile::temporaryName(path);
    QFile::remove(temporary);
    removeCompanions(temporary);

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(temporary).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto execute = [&](const QString& sql) {
        if (rc != SQLITE_OK)
            return false;
        char* message = nullptr;
        rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            *why = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
            sqlite3_free(message);
        }
        return rc == SQLITE_OK;
    };
    if (rc != SQLITE_OK)
        *why = QString::fromUtf8(db ? sqlite3_errmsg(db) : "cannot create the file");

    QString smallColumns = QStringLiteral("id INTEGER PRIMARY KEY");
    QString largeColumns = QStringLiteral("rid INTEGER PRIMARY KEY");
    for (const FieldDef& field : fields)
        (isLarge(field.kind) ? largeColumns : smallColumns) += QStringLiteral(", ") + detail::columnDefinition(field);

    bool ok = execute(QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"))
        && execute(QStringLiteral("PRAGMA journal_mode=MEMORY"))
        && execute(QStringLiteral("BEGIN"))
        && execute(QStringLiteral("CREATE TABLE field_list(pos INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                                  "kind TEXT NOT NULL, width INTEGER NOT NULL DEFAULT 0)"))
        && execute(QStringLiteral("CREATE TABLE %1(%2)").arg(kMainTable, smallColumns))
        && execute(QStringLiteral("CREATE TABLE %1(%2)").arg(kLargeTable, largeColumns))
        && execute(viewSql(fields));
    if (ok) {
        sqlite3_stmt* insert = nullptr;
        rc = sqlite3_prepare_v2(db, "INSERT INTO field_list(pos, name, kind, width) VALUES(?, ?, ?, ?)",
                                -1, &insert, nullptr);
        for (int i = 0; rc == SQLITE_OK && i < fields.size(); ++i) {
            sqlite3_bind_int(insert, 1, i + 1);
            bindText(insert, 2, fields[i].name);
            sqlite3_bind_text(insert, 3, kindName(fields[i].kind), -1, SQLITE_STATIC);
            sqlite3_bind_int(insert, 4, fields[i].width);
            rc = sqlite3_step(insert) == SQLITE_DONE ? sqlite3_reset(insert) : SQLITE_ERROR;
        }
        if (rc != SQLITE_OK)
            *why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(insert);
        ok = rc == SQLITE_OK;
    }
    for (const QString& sql : setupSql)
        ok = ok && execute(sql);
    ok = ok && execute(QStringLiteral("COMMIT"));
    if (db && sqlite3_close(db) != SQLITE_OK)
        ok = false;

    ok = ok && replaceWith(temporary, path, why);
    if (!ok) {
        QFile::remove(temporary);
        removeCompanions(temporary);
    }
    return ok;
}

// ---------------------------------------------------------------- open

std::unique_ptr<RecordStore> RecordStore::open(const QString& path, const QString& name,
                                               Sharing sharing, QString* error)
{
    QString reason;
    QString* why = error ? error : &reason;
    const QByteArray nativePath = QFile::encodeName(path);

    std::unique_ptr<RecordStore> store(new RecordStore);
    store->m_path = path;
    store->m_name = name;
    store->m_sharing = sharing;

    if (!fileIdentity(path, &store->m_fileDevice, &store->m_fileInode)) {
        *why = QStringLiteral("no such file");
        return nullptr;
    }
    if (!registerOpenFile(store->m_fileDevice, store->m_fileInode)) {
        *why = QStringLiteral("the file is already open in this program");
        return nullptr;
    }
    // From here the destructor unregisters the file and releases the lock.
    store->m_lockFd = ::open(nativePath.constData(), O_RDWR | O_CLOEXEC);
    if (store->m_lockFd < 0) {
        *why = errno == ENOENT ? QStringLiteral("no such file")
                               : QStringLiteral("cannot open the file for writing: %1")
                                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        unregisterOpenFile(store->m_fileDevice, store->m_fileInode);
        return nullptr;
    }
    const int lockKind = sharing == Sharing::Exclusive ? LOCK_EX : LOCK_SH;
    if (::flock(store->m_lockFd, lockKind | LOCK_NB) != 0) {
        *why = QStringLiteral("the file is held by another program");
        return nullptr;
    }
    if (!checkHeader(store->m_lockFd, path, why))
        return nullptr;

    // A store is used by one thread (the one that opened it): without the
    // connection's mutex every row a search reads costs less.
    if (sqlite3_open_v2(nativePath.constData(), &store->m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        *why = QString::fromUtf8(store->m_db ? sqlite3_errmsg(store->m_db) : "cannot open the database");
        return nullptr;
    }
    sqlite3_extended_result_codes(store->m_db, 1);
    // While it opens, a backup reader may hold SQLite's locks for a moment
    // (building the log index as the first opener, folding the log as the
    // last one to close): wait that out. A program that holds the file
    // for good is still refused, after the wait. Once open, no wait: the
    // advisory lock leaves no one to wait for, and a fold of the log that
    // meets a reader gives up rather than hold the window.
    constexpr int kOpenBusyMilliseconds = 2000;
    sqlite3_busy_timeout(store->m_db, kOpenBusyMilliseconds);

    auto refuse = [&](const QString& message) {
        const int code = sqlite3_errcode(store->m_db) & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            *why = QStringLiteral("the file is held by another program");
        else if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
            *why = QStringLiteral("damaged or not a database: %1").arg(QString::fromUtf8(sqlite3_errmsg(store->m_db)));
        else
            *why = message;
        return nullptr;
    };

    // SQLite's locking stays NORMAL even for an exclusive holder: the log
    // index then lives in the "-shm" file, so a backup reader in another
    // process (which takes no advisory lock) can read a consistent snapshot
    // while this connection goes on writing. One writer is still all there
    // is: every writing opener takes the advisory lock above first.

    // Look before changing anything: a foreign database is left as it was.
    QStringList tables, views;
    if (!store->exec(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view')"), {},
                     [&](const QVariantList& row) {
                         (row[0].toString() == QLatin1String("view") ? views : tables) << row[1].toString();
                     }))
        return refuse(store->m_error);
    for (const char* table : {"field_list", kMainTable, kLargeTable}) {
        if (!tables.contains(QLatin1String(table))) {
            *why = QStringLiteral("not an examination database (no table %1)").arg(QLatin1String(table));
            return nullptr;
        }
    }
    if (!views.contains(QLatin1String(kView))) {
        *why = QStringLiteral("damaged database (no view %1)").arg(QLatin1String(kView));
        return nullptr;
    }

    // WAL with synchronous=FULL makes every commit durable at the cost of one
    // log sync. Shared opens use WAL too: all openers are programs on this
    // computer using a local file, which is what WAL's shared index needs.
    QString journalMode;
    if (!store->exec(QStringLiteral("PRAGMA journal_mode=WAL"), {},
                     [&](const QVariantList& row) { journalMode = row.value(0).toString(); }))
        return refuse(store->m_error);
    if (journalMode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        *why = QStringLiteral("cannot switch the database to write-ahead logging");
        return nullptr;
    }
    if (!store->run(QStringLiteral("PRAGMA synchronous=FULL"))
        || !store->run(QStringLiteral("PRAGMA temp_store=MEMORY"))
        // SQLite's usual 2 MB page cache: a larger one only makes the
        // one-pass scans at login touch more fresh memory.
        || !store->run(QStringLiteral("PRAGMA cache_size=-2048")))
        return refuse(store->m_error);
    // A program writing through SQLite's own exclusive lock without the
    // advisory one is found now rather than at the first save.
    if (sharing == Sharing::Exclusive
        && (!store->run(QStringLiteral("BEGIN EXCLUSIVE")) || !store->run(QStringLiteral("COMMIT"))))
        return refuse(store->m_error);

    if (!store->loadFieldList()) {
        *why = store->m_error;
        return nullptr;
    }
    sqlite3_busy_timeout(store->m_db, 0);
    store->m_cursorSettled = false;
    store->m_error.clear();
    return store;
}

// Reads the fields into a local list, compares it with the real columns of both tables, and sets
// m_fields only when everything agrees; a failure leaves m_fields as it was.
bool RecordStore::loadFieldList()
{
    QList<FieldDef> fields;
    bool kindsKnown = true;
    if (!exec(QStringLiteral("SELECT name, kind, width FROM field_list ORDER BY pos"), {},
              [&](const QVariantList& row) {
                  FieldDef field;
                  field.name = row[0].toString();
                  field.width = row[2].toInt();
                  // kindFromName() stands left of && so that it runs for every row, even after an
                  // unknown kind. One unknown kind keeps kindsKnown false, and it is judged after
                  // the query because the callback returns nothing.
                  kindsKnown = kindFromName(row[1].toString(), &field.kind) && kindsKnown;
                  fields << field;
              }))
        return fail(QStringLiteral("damaged field list: %1").arg(m_error));
    if (!kindsKnown)
        return fail(QStringLiteral("damaged field list: unknown field kind"));

    // The tables must hold exactly the listed fields.
    for (const char* table : {kMainTable, kLargeTable}) {
        // Rebuilds the column order create() used: the key column first, then the fields of this
        // table's size class by pos.
        const bool large = std::strcmp(table, kLargeTable) == 0;
        QStringList expected {QLatin1String(large ? "rid" : "id")};
        for (const FieldDef& field : fields) {
            if (isLarge(field.kind) == large)
                expected << field.name;
        }
        QStringList actual;
        if (!exec(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {QLatin1String(table)},
                  [&](const QVariantList& row) { actual << row[0].toString(); }))
            return false;
        // Compares count, order and letter case, so an added, missing, renamed or moved column is
        // refused.
        if (actual != expected)
            return fail(QStringLiteral("damaged database: the field list does not match table %1").arg(QLatin1String(table)));
    }
    m_fields = fields;
    return true;
}

} // namespace wolan
