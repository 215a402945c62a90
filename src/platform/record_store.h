#pragma once
// The record-table facility on SQLite. One file ".edb" holds one table of
// named fields; the order of records is the order in which they were
// appended. Operations act on a current record, as the record pages and the
// saving code expect, and the bulk scans of the record layer run SQL over
// the same tables directly (see the table names below).
//
// Storage: small fields live in table `records` (hidden key `id`, increasing
// in append order); memo and byte fields live in `record_large`, keyed by
// `rid` = records.id, so renumbering the tree after a deletion rewrites only
// the small rows. `record_view` joins both (column `id` plus every field in
// creation order). The field list in creation order is kept in
// `field_list`. Texts are stored as UTF-8, date-times as ISO text
// "YYYY-MM-DDTHH:MM:SS" (NULL when empty). Every multi-row change runs in
// one transaction.
//
// Record numbers are positions (from 1) in `id` order, so deleting records
// moves the later ones up at once; there is no separate "deleted" mark.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/sql_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace wolan {

// A condition over the fields: an SQL expression over the quoted field
// names with "?" placeholders, and the values bound to them. An empty
// expression matches every record. Values are always bound, never pasted.
struct Condition {
    QString sql;
    QVariantList values;
};

class RecordStore final : public SqlStore {
public:
    enum class Sharing { Shared, Exclusive };

    ~RecordStore() override;

    // Makes a new empty database at `path`, replacing any file there (and
    // its journal). The file is built under a temporary name beside it and
    // renamed into place, so `path` holds either the old or the complete new
    // database. `setupSql` runs on the new file before the rename (indexes).
    // False when the file cannot be written, the field list is unusable, or
    // the file at `path` is open in this program or held by another one.
    static bool create(const QString& path, const QList<FieldDef>& fields, QString* error = nullptr,
                       const QStringList& setupSql = {});

    // Opens an existing database under `name`. Exclusive sharing holds the
    // file against every other process (SQLite exclusive locking plus an
    // advisory lock); Shared keeps out only exclusive holders. A file is
    // open at most once in this program. Null, with a reason in `error`,
    // when the file is missing, is not one of our databases, is damaged or
    // truncated, or is held elsewhere.
    static std::unique_ptr<RecordStore> open(const QString& path, const QString& name,
                                             Sharing sharing, QString* error = nullptr);

    Sharing sharing() const { return m_sharing; }
    sqlite3* handle() const { return m_db; }

    // Live records.
    int recordCount() const override;

    // Appends a record with the given field values, the rest at their
    // defaults, and makes it current. One statement per table.
    bool addRecord(const QList<QPair<QString, QVariant>>& values) override;
    QString columnDefinition(const FieldDef& field) const override;
    void fieldsChanged() override;

    // Field values come back by kind: qlonglong, bool, QString, QDateTime
    // (null when empty), QByteArray. Invalid for an unknown field or when
    // there is no current record.
    QVariant read(const QString& field) const;
    bool write(const QString& field, const QVariant& value);
    // Several fields of the current record in one statement per table.
    bool write(const QList<QPair<QString, QVariant>>& values);

    // From the current record onward, the first record satisfying the
    // condition becomes current (true); otherwise the current record stays.
    bool find(const Condition& condition);
    // Greatest / smallest value of `expression` over the matching records,
    // 0 when none match. The current record moves to the first matching
    // record holding that value, and stays where it was when none match.
    QVariant maximum(const QString& expression, const Condition& condition = {});
    QVariant minimum(const QString& expression, const Condition& condition = {});
    int count(const Condition& condition = {}) const;

    // Gives the space of deleted records back to the file system.
    bool purge();
    // One step of a purge spread over idle moments: gives back at most
    // `pages` free pages; once none are left the log is folded back so the
    // file shrinks. True while free pages remain (false also on an error).
    bool purgeStep(int pages) override;
    // One file has one writer: nothing to wait for, nobody to tell.
    bool lockChanges() override { return inTransaction() || fail(QStringLiteral("no transaction")); }
    bool announceChange() override { return true; }

    bool tableExists(const QString& name, bool* exists) const override;
    // A JSON array of the keys, read by json_each.
    QString keySetCondition(const QString& column) const override;
    QVariant keySetValue(const qint64* first, const qint64* last) const override;
    QString withLongFields() const override;
    // Shared sharing lets other programs read; only one ever writes.
    bool sharedByWorkstations() const override { return false; }
    FullText fullText() const override { return FullText::Fts5; }
    // In the file's user_version.
    bool storedSchemaVersion(int* version) const override;
    bool writeSchemaVersion(int version) override;
    // The statement keeping `version` in a new file.
    static QStringList schemaVersionStatements(int version);
    RecordStore* fileStore() override { return this; }

    bool renameField(const QString& oldName, const QString& newName) override;

    // The statements that make the view again with some fields given by
    // SQL expressions over the tables (r: the small fields, l: the long
    // ones) instead of their columns: the record layer keeps stored values
    // that readers should see otherwise.
    static QStringList viewStatements(const QList<FieldDef>& fields, const QHash<QString, QString>& expressions);

    // Appends every record of `other`, fields matched by name (case
    // ignored) and kind; unmatched fields get their defaults. One
    // transaction; the last appended record becomes current.
    bool appendFrom(const RecordStore& other);
    // Writes this database, structure and records, as a new file at `path`
    // (replaced atomically). Not inside a transaction.
    bool copyToFile(const QString& path) const;

    // One transaction. Nested calls open a savepoint inside it, so a nested
    // rollback undoes only the nested part.
    bool begin() override;
    bool commit() override;
    void rollback() override;

    // Runs one or more statements with bound values (each statement takes
    // as many values as it has placeholders); for each result row `row`
    // gets the column values (qlonglong, double, QString, QByteArray or
    // null). False on an SQL error.
    bool exec(const QString& sql, const QVariantList& values = {},
              const std::function<void(const QVariantList& row)>& row = {}) const override;

    bool query(const QString& sql, const QVariantList& values,
               const std::function<void(const RowReader& row)>& row) const override;

    // How date-times are spelled in the tables, for SQL written by the
    // record layer.
    static QVariant dateTimeToSql(const QDateTime& time);
    static QDateTime dateTimeFromSql(const QVariant& value);

protected:
    // A page cache of 128 MiB while bulk work lasts, the store's own size
    // back afterwards.
    void beginBulkWork() override;
    void endBulkWork() override;

private:
    RecordStore();
    bool loadFieldList();
    int fieldIndex(const QString& name) const;
    QString sourceFor(const QString& sqlText) const;
    sqlite3_stmt* prepare(const QString& sql, bool* cached) const;
    void release(sqlite3_stmt* statement, bool cached) const;
    void dropStatements() const;
    bool run(const QString& sql, const QVariantList& values = {}) const;
    bool queryId(const QString& sql, const QVariantList& values, qint64* id) const;
    bool writeFields(qint64 id, const QList<QPair<QString, QVariant>>& values);
    void setCurrent(qint64 id) const;
    void forgetPositions() const;
    void syncWithFile() const;
    void settleCursor() const;
    QVariant extreme(const char* function, const QString& expression, const Condition& condition);

    sqlite3* m_db = nullptr;
    int m_lockFd = -1;
    quint64 m_fileDevice = 0;
    quint64 m_fileInode = 0;
    Sharing m_sharing = Sharing::Exclusive;

    // The current record and the cached record count; any change that may
    // move records (deletion, rollback, SQL through exec, another process
    // in shared mode) makes them be worked out again.
    mutable qint64 m_currentId = 0; // records.id of the current record, 0 when none
    mutable int m_count = -1;       // record count, -1 when not yet known
    mutable bool m_cursorSettled = true;
    mutable qint64 m_dataVersion = -1;
    int m_bulkDepth = 0;
    QVariant m_cacheBeforeBulk; // the cache size to restore, when read
    struct StatementCache;
    std::unique_ptr<StatementCache> m_statements;
};

} // namespace wolan
