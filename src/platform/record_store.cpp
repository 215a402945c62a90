#include "platform/record_store.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace wolan {

struct RecordStore::StatementCache {
    // Prepared statements by SQL text. Bounded: SQL built from conditions
    // varies, and a statement is cheap to prepare again.
    static constexpr int kLimit = 128;
    QHash<QString, sqlite3_stmt*> statements;
};

namespace {

constexpr const char* kNestedSavepoint = "wolan_nested";

// ---------------------------------------------------------------- files

// Files open in this program, by device and inode. A second open of a file
// already open here is refused before any descriptor is opened on it:
// closing any descriptor of a file drops every POSIX lock the process holds
// on it, SQLite's own included.
struct OpenFiles {
    QMutex mutex;
    std::set<std::pair<quint64, quint64>> files;
};

OpenFiles& openFiles()
{
    static OpenFiles files;
    return files;
}

bool fileIdentity(const QString& path, quint64* device, quint64* inode)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    *device = quint64(info.st_dev);
    *inode = quint64(info.st_ino);
    return true;
}

bool isOpenHere(const QString& path)
{
    quint64 device = 0, inode = 0;
    if (!fileIdentity(path, &device, &inode))
        return false;
    QMutexLocker lock(&openFiles().mutex);
    return openFiles().files.count({device, inode}) > 0;
}

// True when another process holds an advisory lock on the file. Only
// called for files not open in this program (see OpenFiles).
bool isHeldElsewhere(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool syncPath(const QString& path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A name beside `path` for building a file that then replaces it.
QString temporaryNameBeside(const QString& path)
{
    static std::atomic<int> counter {0};
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.%1.%2-%3.tmp")
        .arg(info.fileName()).arg(::getpid()).arg(counter.fetch_add(1));
}

void removeCompanions(const QString& path)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// Moves a finished database file over `path`. The companions of the old
// file go first: a stale write-ahead log beside the new file would be
// replayed into it.
bool replaceWith(const QString& temporary, const QString& path, QString* error)
{
    if (!syncPath(temporary, false)) {
        *error = QStringLiteral("cannot flush the new file");
        return false;
    }
    removeCompanions(path);
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        *error = QStringLiteral("cannot move the new file into place: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    syncPath(QFileInfo(path).absolutePath(), true);
    return true;
}

// ---------------------------------------------------------------- kinds

const char* kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer: return "integer";
    case FieldKind::Boolean: return "boolean";
    case FieldKind::Text: return "text";
    case FieldKind::Memo: return "memo";
    case FieldKind::DateTime: return "datetime";
    case FieldKind::Bytes: return "bytes";
    }
    return "";
}

bool kindFromName(const QString& name, FieldKind* kind)
{
    for (FieldKind candidate : {FieldKind::Integer, FieldKind::Boolean, FieldKind::Text,
                                FieldKind::Memo, FieldKind::DateTime, FieldKind::Bytes}) {
        if (name == QLatin1String(kindName(candidate))) {
            *kind = candidate;
            return true;
        }
    }
    return false;
}

bool isLarge(FieldKind kind)
{
    return kind == FieldKind::Memo || kind == FieldKind::Bytes;
}

QString columnDefinition(const FieldDef& field)
{
    switch (field.kind) {
    case FieldKind::Integer:
    case FieldKind::Boolean: return quoteField(field.name) + QStringLiteral(" INTEGER NOT NULL DEFAULT 0");
    case FieldKind::Text:
    case FieldKind::Memo: return quoteField(field.name) + QStringLiteral(" TEXT NOT NULL DEFAULT ''");
    case FieldKind::DateTime: return quoteField(field.name) + QStringLiteral(" TEXT DEFAULT NULL");
    case FieldKind::Bytes: return quoteField(field.name) + QStringLiteral(" BLOB NOT NULL DEFAULT x''");
    }
    return {};
}

bool isReservedName(const QString& name)
{
    return name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("rid"), Qt::CaseInsensitive) == 0;
}

QString viewSql(const QList<FieldDef>& fields)
{
    QString columns = QStringLiteral("r.id AS id");
    for (const FieldDef& field : fields)
        columns += QStringLiteral(", %1.%2 AS %2").arg(isLarge(field.kind) ? "l" : "r", quoteField(field.name));
    return QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %3 AS r LEFT JOIN %4 AS l ON l.rid = r.id")
        .arg(RecordStore::kView, columns, RecordStore::kMainTable, RecordStore::kLargeTable);
}

// ---------------------------------------------------------------- values

bool bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return sqlite3_bind_text64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                               SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

bool bindBytes(sqlite3_stmt* statement, int index, const QByteArray& bytes)
{
    // A null pointer would bind NULL; an empty byte field is a zero-length blob.
    if (bytes.isEmpty())
        return sqlite3_bind_zeroblob(statement, index, 0) == SQLITE_OK;
    return sqlite3_bind_blob64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                               SQLITE_TRANSIENT) == SQLITE_OK;
}

bool bindVariant(sqlite3_stmt* statement, int index, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return sqlite3_bind_null(statement, index) == SQLITE_OK;
    case QMetaType::Bool:
        return sqlite3_bind_int64(statement, index, value.toBool() ? 1 : 0) == SQLITE_OK;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray:
        return bindBytes(statement, index, value.toByteArray());
    case QMetaType::QDateTime: {
        const QVariant text = RecordStore::dateTimeToSql(value.toDateTime());
        return text.isNull() ? sqlite3_bind_null(statement, index) == SQLITE_OK
                             : bindText(statement, index, text.toString());
    }
    case QMetaType::QDate:
        return bindText(statement, index, value.toDate().toString(Qt::ISODate));
    default:
        return bindText(statement, index, value.toString());
    }
}

// Binds a value as the field's kind stores it; a null value gives the
// field's default.
bool bindField(sqlite3_stmt* statement, int index, FieldKind kind, const QVariant& value)
{
    switch (kind) {
    case FieldKind::Integer:
        return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    case FieldKind::Boolean:
        return sqlite3_bind_int64(statement, index, value.toBool() ? 1 : 0) == SQLITE_OK;
    case FieldKind::Text:
    case FieldKind::Memo:
        return bindText(statement, index, value.toString());
    case FieldKind::DateTime: {
        const QVariant text = RecordStore::dateTimeToSql(value.toDateTime());
        return text.isNull() ? sqlite3_bind_null(statement, index) == SQLITE_OK
                             : bindText(statement, index, text.toString());
    }
    case FieldKind::Bytes:
        return bindBytes(statement, index, value.toByteArray());
    }
    return false;
}

QString columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

QByteArray columnBytes(sqlite3_stmt* statement, int column)
{
    const void* data = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    return data ? QByteArray(static_cast<const char*>(data), size) : QByteArray();
}

QVariant columnVariant(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: return QVariant(columnText(statement, column));
    case SQLITE_BLOB: return QVariant(columnBytes(statement, column));
    default: return QVariant();
    }
}

QVariant fieldDefault(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer: return QVariant(qlonglong(0));
    case FieldKind::Boolean: return QVariant(false);
    case FieldKind::Text:
    case FieldKind::Memo: return QVariant(QString());
    case FieldKind::DateTime: return QVariant(QDateTime());
    case FieldKind::Bytes: return QVariant(QByteArray());
    }
    return {};
}

QVariant columnField(sqlite3_stmt* statement, int column, FieldKind kind)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return fieldDefault(kind);
    switch (kind) {
    case FieldKind::Integer: return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case FieldKind::Boolean: return QVariant(sqlite3_column_int64(statement, column) != 0);
    case FieldKind::Text:
    case FieldKind::Memo: return QVariant(columnText(statement, column));
    case FieldKind::DateTime: return QVariant(RecordStore::dateTimeFromSql(columnText(statement, column)));
    case FieldKind::Bytes: return QVariant(columnBytes(statement, column));
    }
    return {};
}

bool isBlank(const char* at, const char* end)
{
    for (; at < end; ++at) {
        if (!std::isspace(static_cast<unsigned char>(*at)))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- header

quint32 bigEndian32(const unsigned char* bytes)
{
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
}

// Checks the SQLite file header before SQLite sees the file, so that an
// empty or foreign file is never turned into a database by the open, and a
// file cut short is refused instead of failing later on a missing page.
bool checkHeader(int fd, const QString& path, QString* error)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = QStringLiteral("not a regular file");
        return false;
    }
    if (info.st_size == 0) {
        *error = QStringLiteral("empty file, not a database");
        return false;
    }
    unsigned char header[100];
    if (info.st_size < qint64(sizeof header)
        || ::pread(fd, header, sizeof header, 0) != ssize_t(sizeof header)
        || std::memcmp(header, "SQLite format 3", 16) != 0) {
        *error = QStringLiteral("not a database file");
        return false;
    }
    const quint32 pageSize = header[16] == 0 && header[17] == 1 ? 65536u : (quint32(header[16]) << 8 | header[17]);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
        *error = QStringLiteral("damaged database header");
        return false;
    }
    // The page count is trustworthy only when written by the same change as
    // the change counter, and the file may legitimately lag behind it while
    // a write-ahead log holds the newer pages.
    const quint32 pageCount = bigEndian32(header + 28);
    const bool countValid = bigEndian32(header + 92) == bigEndian32(header + 24);
    const QFileInfo log(path + QStringLiteral("-wal"));
    const bool logHasPages = log.exists() && log.size() > 0;
    if (countValid && !logHasPages && qint64(pageCount) * pageSize > qint64(info.st_size)) {
        *error = QStringLiteral("truncated file: %1 bytes where the header promises %2")
            .arg(qint64(info.st_size)).arg(qint64(pageCount) * pageSize);
        return false;
    }
    return true;
}

} // namespace

// ================================================================ store

QString quoteField(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QVariant RecordStore::dateTimeToSql(const QDateTime& time)
{
    if (!time.isValid())
        return QVariant();
    return QVariant(time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
}

QDateTime RecordStore::dateTimeFromSql(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QDateTime();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

RecordStore::RecordStore() : m_statements(std::make_unique<StatementCache>()) {}

RecordStore::~RecordStore()
{
    if (m_db) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        dropStatements();
        sqlite3_close_v2(m_db);
    }
    if (m_lockFd >= 0) {
        ::flock(m_lockFd, LOCK_UN);
        ::close(m_lockFd);
        QMutexLocker lock(&openFiles().mutex);
        openFiles().files.erase({m_fileDevice, m_fileInode});
    }
}

bool RecordStore::fail(const QString& message) const
{
    m_error = message;
    return false;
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

    const QString temporary = temporaryNameBeside(path);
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
        (isLarge(field.kind) ? largeColumns : smallColumns) += QStringLiteral(", ") + columnDefinition(field);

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
    {
        QMutexLocker lock(&openFiles().mutex);
        if (!openFiles().files.insert({store->m_fileDevice, store->m_fileInode}).second) {
            *why = QStringLiteral("the file is already open in this program");
            return nullptr;
        }
    }
    // From here the destructor unregisters the file and releases the lock.
    store->m_lockFd = ::open(nativePath.constData(), O_RDWR | O_CLOEXEC);
    if (store->m_lockFd < 0) {
        *why = errno == ENOENT ? QStringLiteral("no such file")
                               : QStringLiteral("cannot open the file for writing: %1")
                                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        QMutexLocker lock(&openFiles().mutex);
        openFiles().files.erase({store->m_fileDevice, store->m_fileInode});
        return nullptr;
    }
    const int lockKind = sharing == Sharing::Exclusive ? LOCK_EX : LOCK_SH;
    if (::flock(store->m_lockFd, lockKind | LOCK_NB) != 0) {
        *why = QStringLiteral("the file is held by another program");
        return nullptr;
    }
    if (!checkHeader(store->m_lockFd, path, why))
        return nullptr;

    if (sqlite3_open_v2(nativePath.constData(), &store->m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *why = QString::fromUtf8(store->m_db ? sqlite3_errmsg(store->m_db) : "cannot open the database");
        return nullptr;
    }
    sqlite3_extended_result_codes(store->m_db, 1);
    sqlite3_busy_timeout(store->m_db, 0);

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

    // Exclusive locking must be chosen before the first read. In WAL mode it
    // also keeps the log index in private memory: no "-shm" file is made.
    if (sharing == Sharing::Exclusive && !store->run(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")))
        return refuse(store->m_error);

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
        || !store->run(QStringLiteral("PRAGMA cache_size=-2048"))
        || !store->run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS doomed(id INTEGER PRIMARY KEY)")))
        return refuse(store->m_error);
    // Take the write lock now rather than at the first save.
    if (sharing == Sharing::Exclusive
        && (!store->run(QStringLiteral("BEGIN EXCLUSIVE")) || !store->run(QStringLiteral("COMMIT"))))
        return refuse(store->m_error);

    if (!store->loadFieldList()) {
        *why = store->m_error;
        return nullptr;
    }
    store->m_cursorSettled = false;
    store->m_error.clear();
    return store;
}

bool RecordStore::loadFieldList()
{
    QList<FieldDef> fields;
    bool kindsKnown = true;
    if (!exec(QStringLiteral("SELECT name, kind, width FROM field_list ORDER BY pos"), {},
              [&](const QVariantList& row) {
                  FieldDef field;
                  field.name = row[0].toString();
                  field.width = row[2].toInt();
                  kindsKnown = kindFromName(row[1].toString(), &field.kind) && kindsKnown;
                  fields << field;
              }))
        return fail(QStringLiteral("damaged field list: %1").arg(m_error));
    if (!kindsKnown)
        return fail(QStringLiteral("damaged field list: unknown field kind"));

    // The tables must hold exactly the listed fields.
    for (const char* table : {kMainTable, kLargeTable}) {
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
        if (actual != expected)
            return fail(QStringLiteral("damaged database: the field list does not match table %1").arg(QLatin1String(table)));
    }
    m_fields = fields;
    return true;
}

// ---------------------------------------------------------------- statements

sqlite3_stmt* RecordStore::prepare(const QString& sql, bool* cached) const
{
    *cached = false;
    if (!m_db) {
        fail(QStringLiteral("the database is not open"));
        return nullptr;
    }
    auto found = m_statements->statements.constFind(sql);
    if (found != m_statements->statements.constEnd() && !sqlite3_stmt_busy(*found)) {
        sqlite3_reset(*found);
        sqlite3_clear_bindings(*found);
        *cached = true;
        return *found;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, &tail) != SQLITE_OK) {
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return nullptr;
    }
    if (!statement || !isBlank(tail, text.constData() + text.size())) {
        sqlite3_finalize(statement);
        fail(QStringLiteral("expected exactly one statement"));
        return nullptr;
    }
    if (found == m_statements->statements.constEnd()) {
        if (m_statements->statements.size() >= StatementCache::kLimit)
            dropStatements();
        m_statements->statements.insert(sql, statement);
        *cached = true;
    }
    return statement;
}

void RecordStore::release(sqlite3_stmt* statement, bool cached) const
{
    if (!statement)
        return;
    if (cached) {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    } else {
        sqlite3_finalize(statement);
    }
}

void RecordStore::dropStatements() const
{
    // A statement still stepping (a row callback is running) stays.
    for (auto it = m_statements->statements.begin(); it != m_statements->statements.end();) {
        if (sqlite3_stmt_busy(it.value())) {
            ++it;
        } else {
            sqlite3_finalize(it.value());
            it = m_statements->statements.erase(it);
        }
    }
}

namespace {

// Steps a statement to its end, handing each row to `row`.
bool stepAll(sqlite3* db, sqlite3_stmt* statement, const std::function<void(const QVariantList&)>& row,
             QString* error)
{
    const int columns = sqlite3_column_count(statement);
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            return true;
        if (rc != SQLITE_ROW) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        if (row) {
            QVariantList values;
            values.reserve(columns);
            for (int c = 0; c < columns; ++c)
                values << columnVariant(statement, c);
            row(values);
        }
    }
}

} // namespace

bool RecordStore::exec(const QString& sql, const QVariantList& values,
                       const std::function<void(const QVariantList& row)>& row) const
{
    if (!m_db)
        return fail(QStringLiteral("the database is not open"));
    syncWithFile();
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(m_db);
    bool writes = false;
    bool ok = true;
    int used = 0;

    const QByteArray text = sql.toUtf8();
    const char* at = text.constData();
    const char* const end = at + text.size();
    while (ok && !isBlank(at, end)) {
        sqlite3_stmt* statement = nullptr;
        bool cached = false;
        const char* tail = end;
        if (at == text.constData()) {
            // The common case, one statement: prepared once and kept.
            auto found = m_statements->statements.constFind(sql);
            if (found != m_statements->statements.constEnd() && !sqlite3_stmt_busy(*found)) {
                statement = *found;
                sqlite3_reset(statement);
                sqlite3_clear_bindings(statement);
                cached = true;
            }
        }
        if (!statement) {
            if (sqlite3_prepare_v2(m_db, at, int(end - at), &statement, &tail) != SQLITE_OK) {
                ok = fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
                break;
            }
            if (!statement) { // only a comment
                at = tail;
                continue;
            }
            if (at == text.constData() && isBlank(tail, end)
                && !m_statements->statements.contains(sql)) {
                if (m_statements->statements.size() >= StatementCache::kLimit)
                    dropStatements();
                m_statements->statements.insert(sql, statement);
                cached = true;
            }
        }
        const int parameters = sqlite3_bind_parameter_count(statement);
        if (used + parameters > values.size()) {
            release(statement, cached);
            ok = fail(QStringLiteral("too few values for the statement"));
            break;
        }
        for (int i = 1; i <= parameters; ++i)
            bindVariant(statement, i, values[used++]);
        writes = writes || !sqlite3_stmt_readonly(statement);
        QString error;
        ok = stepAll(m_db, statement, row, &error);
        if (!ok)
            fail(error);
        release(statement, cached);
        at = tail;
    }
    if (ok && used != values.size())
        ok = fail(QStringLiteral("more values than placeholders"));
    if (writes && sqlite3_total_changes64(m_db) != changesBefore)
        forgetPositions();
    return ok;
}

bool RecordStore::run(const QString& sql, const QVariantList& values) const
{
    return exec(sql, values);
}

bool RecordStore::queryId(const QString& sql, const QVariantList& values, qint64* id) const
{
    bool found = false;
    const bool ok = exec(sql, values, [&](const QVariantList& row) {
        if (!found && !row.value(0).isNull()) {
            *id = row.value(0).toLongLong();
            found = true;
        }
    });
    return ok && found;
}

// ---------------------------------------------------------------- cursor

void RecordStore::forgetPositions() const
{
    m_count = -1;
    m_currentPosition = -1;
    m_cursorSettled = false;
}

void RecordStore::syncWithFile() const
{
    // Another program may have changed a shared database since we looked.
    if (!m_db || m_sharing != Sharing::Shared)
        return;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA data_version", -1, &statement, nullptr) != SQLITE_OK)
        return;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const qint64 version = sqlite3_column_int64(statement, 0);
        if (version != m_dataVersion) {
            m_dataVersion = version;
            forgetPositions();
        }
    }
    sqlite3_finalize(statement);
}

void RecordStore::settleCursor() const
{
    syncWithFile();
    if (m_cursorSettled || !m_db)
        return;
    m_cursorSettled = true;
    qint64 id = 0;
    const QString table = QLatin1String(kMainTable);
    if (m_currentId != 0 && queryId(QStringLiteral("SELECT id FROM %1 WHERE id = ?").arg(table), {m_currentId}, &id))
        return;
    m_currentPosition = -1;
    if (m_currentId != 0
        && queryId(QStringLiteral("SELECT id FROM %1 WHERE id > ? ORDER BY id LIMIT 1").arg(table), {m_currentId}, &id)) {
        m_currentId = id;
    } else if (m_currentId != 0
               && queryId(QStringLiteral("SELECT id FROM %1 ORDER BY id DESC LIMIT 1").arg(table), {}, &id)) {
        m_currentId = id;
    } else if (m_currentId == 0
               && queryId(QStringLiteral("SELECT id FROM %1 ORDER BY id LIMIT 1").arg(table), {}, &id)) {
        m_currentId = id;
        m_currentPosition = 1;
    } else {
        m_currentId = 0;
        m_currentPosition = 0;
    }
}

void RecordStore::setCurrent(qint64 id, int position) const
{
    m_currentId = id;
    m_currentPosition = position;
}

int RecordStore::recordCount() const
{
    syncWithFile();
    if (m_count < 0) {
        qint64 count = 0;
        if (queryId(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(kMainTable)), {}, &count))
            m_count = int(count);
        else
            return 0;
    }
    return m_count;
}

int RecordStore::currentRecord() const
{
    settleCursor();
    if (m_currentId == 0)
        return 0;
    if (m_currentPosition < 0) {
        qint64 rank = 0;
        if (!queryId(QStringLiteral("SELECT count(*) FROM %1 WHERE id <= ?").arg(QLatin1String(kMainTable)),
                     {m_currentId}, &rank))
            return 0;
        m_currentPosition = int(rank);
    }
    return m_currentPosition;
}

bool RecordStore::goTo(int recordNumber)
{
    settleCursor();
    const int count = recordCount();
    if (recordNumber < 1 || recordNumber > count)
        return fail(QStringLiteral("no record %1").arg(recordNumber));
    const QString table = QLatin1String(kMainTable);
    // Step from whichever known place is nearest: the first record, the
    // last one, or the current one when its number is known.
    const int here = m_currentId != 0 ? m_currentPosition : -1;
    int fromStart = recordNumber - 1;
    int fromEnd = count - recordNumber;
    int fromHere = here > 0 ? std::abs(recordNumber - here) : INT_MAX;
    if (fromHere == 0)
        return true;
    qint64 id = 0;
    bool ok;
    if (fromHere <= fromStart && fromHere <= fromEnd) {
        ok = recordNumber > here
            ? queryId(QStringLiteral("SELECT id FROM %1 WHERE id > ? ORDER BY id LIMIT 1 OFFSET ?").arg(table),
                      {m_currentId, fromHere - 1}, &id)
            : queryId(QStringLiteral("SELECT id FROM %1 WHERE id < ? ORDER BY id DESC LIMIT 1 OFFSET ?").arg(table),
                      {m_currentId, fromHere - 1}, &id);
    } else if (fromStart <= fromEnd) {
        ok = queryId(QStringLiteral("SELECT id FROM %1 ORDER BY id LIMIT 1 OFFSET ?").arg(table), {fromStart}, &id);
    } else {
        ok = queryId(QStringLiteral("SELECT id FROM %1 ORDER BY id DESC LIMIT 1 OFFSET ?").arg(table), {fromEnd}, &id);
    }
    if (!ok)
        return fail(m_error.isEmpty() ? QStringLiteral("no record %1").arg(recordNumber) : m_error);
    setCurrent(id, recordNumber);
    return true;
}

bool RecordStore::goFirst()
{
    return goTo(1);
}

bool RecordStore::goLast()
{
    return goTo(recordCount());
}

// ---------------------------------------------------------------- fields

int RecordStore::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString RecordStore::fieldName(const QString& name) const
{
    const int index = fieldIndex(name);
    return index < 0 ? QString() : m_fields[index].name;
}

QString RecordStore::sourceFor(const QString& sqlText) const
{
    // Conditions over small fields stay on the small table, where the
    // indexes are; a long field needs the joined view.
    for (const FieldDef& field : m_fields) {
        if (isLarge(field.kind) && sqlText.contains(field.name, Qt::CaseInsensitive))
            return QLatin1String(kView);
    }
    return QLatin1String(kMainTable);
}

bool RecordStore::insertRecord(const QList<QPair<QString, QVariant>>& values)
{
    if (!m_db)
        return fail(QStringLiteral("the database is not open"));
    // The last value given for a field wins.
    QList<int> order;
    QHash<int, QVariant> byField;
    for (const auto& [name, value] : values) {
        const int index = fieldIndex(name);
        if (index < 0)
            return fail(QStringLiteral("no field \"%1\"").arg(name));
        if (!byField.contains(index))
            order << index;
        byField[index] = value;
    }
    std::sort(order.begin(), order.end());
    QStringList smallNames, largeNames;
    QList<int> smallFields, largeFields;
    for (int index : order) {
        const bool large = isLarge(m_fields[index].kind);
        (large ? largeNames : smallNames) << quoteField(m_fields[index].name);
        (large ? largeFields : smallFields) << index;
    }
    auto placeholders = [](qsizetype n) {
        QStringList marks;
        for (qsizetype i = 0; i < n; ++i)
            marks << QStringLiteral("?");
        return marks.join(QLatin1String(", "));
    };
    const QString smallSql = smallNames.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QLatin1String(kMainTable))
        : QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
              .arg(QLatin1String(kMainTable), smallNames.join(QLatin1String(", ")), placeholders(smallNames.size()));
    const QString largeSql = QStringLiteral("INSERT INTO %1(rid%2) VALUES(?%3)")
        .arg(QLatin1String(kLargeTable),
             largeNames.isEmpty() ? QString() : QStringLiteral(", ") + largeNames.join(QLatin1String(", ")),
             largeNames.isEmpty() ? QString() : QStringLiteral(", ") + placeholders(largeNames.size()));

    Transaction transaction(*this);
    if (!transaction.active())
        return false;
    const int countBefore = recordCount();
    bool cached = false;
    sqlite3_stmt* statement = prepare(smallSql, &cached);
    if (!statement)
        return false;
    bool ok = true;
    for (int i = 0; i < smallFields.size(); ++i)
        ok = ok && bindField(statement, i + 1, m_fields[smallFields[i]].kind, byField[smallFields[i]]);
    ok = ok && sqlite3_step(statement) == SQLITE_DONE;
    if (!ok)
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    release(statement, cached);
    if (!ok)
        return false;
    const qint64 id = sqlite3_last_insert_rowid(m_db);

    statement = prepare(largeSql, &cached);
    if (!statement)
        return false;
    ok = sqlite3_bind_int64(statement, 1, id) == SQLITE_OK;
    for (int i = 0; i < largeFields.size(); ++i)
        ok = ok && bindField(statement, i + 2, m_fields[largeFields[i]].kind, byField[largeFields[i]]);
    ok = ok && sqlite3_step(statement) == SQLITE_DONE;
    if (!ok)
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    release(statement, cached);
    if (!ok || !transaction.commit())
        return false;
    m_count = countBefore + 1;
    m_cursorSettled = true;
    setCurrent(id, m_count);
    return true;
}

bool RecordStore::addBlankRecord()
{
    return insertRecord({});
}

bool RecordStore::addRecord(const QList<QPair<QString, QVariant>>& values)
{
    return insertRecord(values);
}

QVariant RecordStore::read(const QString& field) const
{
    const int index = fieldIndex(field);
    if (index < 0) {
        fail(QStringLiteral("no field \"%1\"").arg(field));
        return QVariant();
    }
    settleCursor();
    if (m_currentId == 0) {
        fail(QStringLiteral("no current record"));
        return QVariant();
    }
    const FieldDef& def = m_fields[index];
    const QString sql = isLarge(def.kind)
        ? QStringLiteral("SELECT %1 FROM %2 WHERE rid = ?").arg(quoteField(def.name), QLatin1String(kLargeTable))
        : QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(quoteField(def.name), QLatin1String(kMainTable));
    bool cached = false;
    sqlite3_stmt* statement = prepare(sql, &cached);
    if (!statement)
        return QVariant();
    sqlite3_bind_int64(statement, 1, m_currentId);
    QVariant value = fieldDefault(def.kind); // a record without its long row reads as defaults
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        value = columnField(statement, 0, def.kind);
    else if (rc != SQLITE_DONE) {
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
        value = QVariant();
    }
    release(statement, cached);
    return value;
}

bool RecordStore::write(const QString& field, const QVariant& value)
{
    return write(QList<QPair<QString, QVariant>> {{field, value}});
}

bool RecordStore::write(const QList<QPair<QString, QVariant>>& values)
{
    settleCursor();
    if (m_currentId == 0)
        return fail(QStringLiteral("no current record"));
    return writeFields(m_currentId, values);
}

bool RecordStore::writeFields(qint64 id, const QList<QPair<QString, QVariant>>& values)
{
    QList<int> smallFields, largeFields;
    QHash<int, QVariant> byField;
    for (const auto& [name, value] : values) {
        const int index = fieldIndex(name);
        if (index < 0)
            return fail(QStringLiteral("no field \"%1\"").arg(name));
        if (!byField.contains(index))
            (isLarge(m_fields[index].kind) ? largeFields : smallFields) << index;
        byField[index] = value;
    }
    QStringList assignments, largeNames, largeMarks, largeUpdates;
    for (int index : smallFields)
        assignments << quoteField(m_fields[index].name) + QStringLiteral(" = ?");
    for (int index : largeFields) {
        const QString quoted = quoteField(m_fields[index].name);
        largeNames << quoted;
        largeMarks << QStringLiteral("?");
        largeUpdates << QStringLiteral("%1 = excluded.%1").arg(quoted);
    }

    Transaction transaction(*this);
    if (!transaction.active())
        return false;
    auto runBound = [&](const QString& sql, const QList<int>& fields, int firstIndex) {
        bool cached = false;
        sqlite3_stmt* statement = prepare(sql, &cached);
        if (!statement)
            return false;
        bool ok = sqlite3_bind_int64(statement, firstIndex == 1 ? int(fields.size()) + 1 : 1, id) == SQLITE_OK;
        for (int i = 0; i < fields.size(); ++i)
            ok = ok && bindField(statement, firstIndex + i, m_fields[fields[i]].kind, byField[fields[i]]);
        ok = ok && sqlite3_step(statement) == SQLITE_DONE;
        if (!ok)
            fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
        release(statement, cached);
        return ok;
    };
    if (!smallFields.isEmpty()
        && !runBound(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                         .arg(QLatin1String(kMainTable), assignments.join(QLatin1String(", "))),
                     smallFields, 1))
        return false;
    // Upsert: a record appended by plain SQL may lack its long row.
    if (!largeFields.isEmpty()
        && !runBound(QStringLiteral("INSERT INTO %1(rid, %2) VALUES(?, %3) ON CONFLICT(rid) DO UPDATE SET %4")
                         .arg(QLatin1String(kLargeTable), largeNames.join(QLatin1String(", ")),
                              largeMarks.join(QLatin1String(", ")), largeUpdates.join(QLatin1String(", "))),
                     largeFields, 2))
        return false;
    return transaction.commit();
}

// ---------------------------------------------------------------- queries

bool RecordStore::find(const Condition& condition)
{
    settleCursor();
    if (m_currentId == 0)
        return false;
    QString sql = QStringLiteral("SELECT id FROM %1 WHERE id >= ?").arg(sourceFor(condition.sql));
    if (!condition.sql.trimmed().isEmpty())
        sql += QStringLiteral(" AND (%1)").arg(condition.sql);
    sql += QStringLiteral(" ORDER BY id LIMIT 1");
    qint64 id = 0;
    if (!queryId(sql, QVariantList {m_currentId} + condition.values, &id))
        return false;
    if (id != m_currentId)
        setCurrent(id, -1);
    return true;
}

QVariant RecordStore::extreme(const char* function, const QString& expression, const Condition& condition)
{
    settleCursor();
    const QString source = sourceFor(expression + QLatin1Char(' ') + condition.sql);
    const bool filtered = !condition.sql.trimmed().isEmpty();
    const QString where = filtered ? QStringLiteral(" WHERE (%1)").arg(condition.sql) : QString();
    QVariant value;
    if (!exec(QStringLiteral("SELECT %1(%2) FROM %3%4").arg(QLatin1String(function), expression, source, where),
              condition.values, [&](const QVariantList& row) { value = row.value(0); }))
        return QVariant(0);
    if (value.isNull())
        return QVariant(0);
    qint64 id = 0;
    const QString locate = QStringLiteral("SELECT id FROM %1 WHERE %2(%3) = ? ORDER BY id LIMIT 1")
        .arg(source, filtered ? QStringLiteral("(%1) AND ").arg(condition.sql) : QString(), expression);
    if (queryId(locate, condition.values + QVariantList {value}, &id) && id != m_currentId)
        setCurrent(id, -1);
    return value;
}

QVariant RecordStore::maximum(const QString& expression, const Condition& condition)
{
    return extreme("max", expression, condition);
}

QVariant RecordStore::minimum(const QString& expression, const Condition& condition)
{
    return extreme("min", expression, condition);
}

int RecordStore::count(const Condition& condition) const
{
    QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(sourceFor(condition.sql));
    if (!condition.sql.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE (%1)").arg(condition.sql);
    qint64 count = 0;
    return queryId(sql, condition.values, &count) ? int(count) : 0;
}

int RecordStore::deleteWhere(const Condition& condition)
{
    QString select = QStringLiteral("SELECT id FROM %1").arg(sourceFor(condition.sql));
    if (!condition.sql.trimmed().isEmpty())
        select += QStringLiteral(" WHERE (%1)").arg(condition.sql);
    Transaction transaction(*this);
    if (!transaction.active())
        return -1;
    // The doomed ids are gathered first: the condition may read long fields,
    // which go before the records do.
    if (!run(QStringLiteral("DELETE FROM temp.doomed"))
        || !run(QStringLiteral("INSERT INTO temp.doomed(id) ") + select, condition.values))
        return -1;
    const int removed = sqlite3_changes(m_db);
    if (!run(QStringLiteral("DELETE FROM %1 WHERE rid IN (SELECT id FROM temp.doomed)").arg(QLatin1String(kLargeTable)))
        || !run(QStringLiteral("DELETE FROM %1 WHERE id IN (SELECT id FROM temp.doomed)").arg(QLatin1String(kMainTable)))
        || !run(QStringLiteral("DELETE FROM temp.doomed")))
        return -1;
    if (!transaction.commit())
        return -1;
    forgetPositions();
    return removed;
}

bool RecordStore::purge()
{
    if (!run(QStringLiteral("PRAGMA incremental_vacuum")))
        return false;
    // Outside a transaction the log can be folded back so the file shrinks now.
    if (m_transactionDepth == 0)
        run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return true;
}

// ---------------------------------------------------------------- structure

bool RecordStore::renameField(const QString& oldName, const QString& newName)
{
    const int index = fieldIndex(oldName);
    if (index < 0)
        return fail(QStringLiteral("no field \"%1\"").arg(oldName));
    const int clash = fieldIndex(newName);
    if (newName.isEmpty() || newName.contains(QChar(0)) || isReservedName(newName) || (clash >= 0 && clash != index))
        return fail(QStringLiteral("cannot name a field \"%1\"").arg(newName));
    const FieldDef old = m_fields[index];
    QList<FieldDef> renamed = m_fields;
    renamed[index].name = newName;

    dropStatements();
    Transaction transaction(*this);
    if (!transaction.active())
        return false;
    const bool ok = run(QStringLiteral("DROP VIEW IF EXISTS %1").arg(QLatin1String(kView)))
        && run(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                   .arg(QLatin1String(isLarge(old.kind) ? kLargeTable : kMainTable), quoteField(old.name),
                        quoteField(newName)))
        && run(QStringLiteral("UPDATE field_list SET name = ? WHERE name = ?"), {newName, old.name})
        && run(viewSql(renamed));
    if (!ok || !transaction.commit())
        return false;
    m_fields = renamed;
    dropStatements();
    return true;
}

bool RecordStore::appendFrom(const RecordStore& other)
{
    if (!m_db || !other.m_db || &other == this)
        return fail(QStringLiteral("cannot append from that database"));

    // Matched fields: ours by index -> the column of theirs in the select.
    QStringList selected;
    QList<QPair<int, int>> smallPairs, largePairs;
    for (int i = 0; i < m_fields.size(); ++i) {
        const int j = other.fieldIndex(m_fields[i].name);
        if (j < 0 || other.m_fields[j].kind != m_fields[i].kind)
            continue;
        (isLarge(m_fields[i].kind) ? largePairs : smallPairs) << qMakePair(i, int(selected.size()));
        selected << quoteField(other.m_fields[j].name);
    }
    const QString select = QStringLiteral("SELECT id%1 FROM %2 ORDER BY id")
        .arg(selected.isEmpty() ? QString() : QStringLiteral(", ") + selected.join(QLatin1String(", ")),
             QLatin1String(kView));
    auto insertSql = [&](const char* table, const char* key, const QList<QPair<int, int>>& pairs) {
        QStringList names, marks;
        if (key) {
            names << QLatin1String(key);
            marks << QStringLiteral("?");
        }
        for (const auto& pair : pairs) {
            names << quoteField(m_fields[pair.first].name);
            marks << QStringLiteral("?");
        }
        if (names.isEmpty())
            return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QLatin1String(table));
        return QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
            .arg(QLatin1String(table), names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    };

    sqlite3_stmt* reader = nullptr;
    if (sqlite3_prepare_v2(other.m_db, select.toUtf8().constData(), -1, &reader, nullptr) != SQLITE_OK)
        return fail(QString::fromUtf8(sqlite3_errmsg(other.m_db)));
    Transaction transaction(*this);
    bool smallCached = false, largeCached = false;
    sqlite3_stmt* smallInsert = transaction.active() ? prepare(insertSql(kMainTable, nullptr, smallPairs), &smallCached) : nullptr;
    sqlite3_stmt* largeInsert = smallInsert ? prepare(insertSql(kLargeTable, "rid", largePairs), &largeCached) : nullptr;
    bool ok = largeInsert != nullptr;
    qint64 lastId = 0;
    // Values go across as SQLite values, untouched by any conversion.
    while (ok) {
        const int rc = sqlite3_step(reader);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            ok = fail(QString::fromUtf8(sqlite3_errmsg(other.m_db)));
            break;
        }
        sqlite3_reset(smallInsert);
        for (int k = 0; k < smallPairs.size(); ++k)
            sqlite3_bind_value(smallInsert, k + 1, sqlite3_column_value(reader, smallPairs[k].second + 1));
        if (sqlite3_step(smallInsert) != SQLITE_DONE) {
            ok = fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
            break;
        }
        lastId = sqlite3_last_insert_rowid(m_db);
        sqlite3_reset(largeInsert);
        sqlite3_bind_int64(largeInsert, 1, lastId);
        for (int k = 0; k < largePairs.size(); ++k)
            sqlite3_bind_value(largeInsert, k + 2, sqlite3_column_value(reader, largePairs[k].second + 1));
        if (sqlite3_step(largeInsert) != SQLITE_DONE)
            ok = fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    sqlite3_finalize(reader);
    release(smallInsert, smallCached);
    release(largeInsert, largeCached);
    if (!ok || !transaction.commit()) {
        forgetPositions();
        return false;
    }
    forgetPositions();
    if (lastId != 0)
        setCurrent(lastId, -1);
    return true;
}

bool RecordStore::copyToFile(const QString& path) const
{
    if (!m_db)
        return fail(QStringLiteral("the database is not open"));
    if (m_transactionDepth > 0)
        return fail(QStringLiteral("cannot copy inside a transaction"));
    if (isOpenHere(path))
        return fail(QStringLiteral("the target file is open in this program"));
    if (isHeldElsewhere(path))
        return fail(QStringLiteral("the target file is held by another program"));
    const QString temporary = temporaryNameBeside(path);
    QFile::remove(temporary);
    removeCompanions(temporary);
    // The file name is bound like any value.
    if (!run(QStringLiteral("VACUUM INTO ?"), {temporary})) {
        QFile::remove(temporary);
        return false;
    }
    QString error;
    if (!replaceWith(temporary, path, &error)) {
        QFile::remove(temporary);
        return fail(error);
    }
    return true;
}

// ---------------------------------------------------------------- transactions

bool RecordStore::begin()
{
    if (!m_db)
        return fail(QStringLiteral("the database is not open"));
    if (m_transactionDepth == 0) {
        if (!run(QStringLiteral("BEGIN IMMEDIATE")))
            return false;
    } else {
        // SQLite gave up the whole transaction after an error: nothing to nest in.
        if (sqlite3_get_autocommit(m_db))
            return fail(QStringLiteral("the transaction was abandoned"));
        if (!run(QStringLiteral("SAVEPOINT %1").arg(QLatin1String(kNestedSavepoint))))
            return false;
    }
    ++m_transactionDepth;
    return true;
}

bool RecordStore::commit()
{
    if (m_transactionDepth == 0)
        return fail(QStringLiteral("no transaction"));
    if (sqlite3_get_autocommit(m_db)) {
        --m_transactionDepth;
        forgetPositions();
        return fail(QStringLiteral("the transaction was abandoned"));
    }
    if (m_transactionDepth > 1) {
        --m_transactionDepth;
        return run(QStringLiteral("RELEASE %1").arg(QLatin1String(kNestedSavepoint)));
    }
    m_transactionDepth = 0;
    if (run(QStringLiteral("COMMIT")))
        return true;
    const QString error = m_error;
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    forgetPositions();
    return fail(error);
}

void RecordStore::rollback()
{
    if (m_transactionDepth == 0)
        return;
    --m_transactionDepth;
    forgetPositions();
    if (sqlite3_get_autocommit(m_db))
        return;
    if (m_transactionDepth == 0) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        const QByteArray undo = QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(QLatin1String(kNestedSavepoint)).toUtf8();
        sqlite3_exec(m_db, undo.constData(), nullptr, nullptr, nullptr);
    }
}

} // namespace wolan
