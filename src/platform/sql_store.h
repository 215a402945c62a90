#pragma once
// What the record layer needs of a database holding the record table,
// whichever engine stands behind it: the ".edb" file on SQLite
// (RecordStore) or a department database on a PostgreSQL server
// (ServerStore). Both keep the same tables: `records` (small fields, key
// `id` increasing in append order), `record_large` (memo and byte fields,
// keyed by `rid`), `field_list`, and the record layer's own tables, so the
// record layer's SQL runs on either. SQL is written with "?" or "?N"
// placeholders; values are always bound, never pasted.
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace wolan {

class ChangeWatch;
class RecordStore;

enum class FieldKind { Integer, Boolean, Text, Memo, DateTime, Bytes };

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Integer;
    int width = 0; // greatest GBK byte length of a text field; informative only
};

class SqlStore {
public:
    static constexpr const char* kMainTable = "records";
    static constexpr const char* kLargeTable = "record_large";
    static constexpr const char* kView = "record_view";

    virtual ~SqlStore() = default;
    SqlStore(const SqlStore&) = delete;
    SqlStore& operator=(const SqlStore&) = delete;

    const QString& name() const { return m_name; }
    // The file, or the server's address without a password.
    const QString& path() const { return m_path; }
    const QList<FieldDef>& fields() const { return m_fields; }
    // The field's name as stored when a field of that name exists (letter
    // case ignored), else empty.
    QString fieldName(const QString& name) const;

    virtual int recordCount() const = 0;
    // Appends a record with the given field values, the rest at their
    // defaults. One statement per table.
    virtual bool addRecord(const QList<QPair<QString, QVariant>>& values) = 0;

    // Runs one or more statements with bound values (each statement takes
    // as many values as it has placeholders); for each result row `row`
    // gets the column values (qlonglong, double, QString, QByteArray or
    // null). False on an SQL error.
    virtual bool exec(const QString& sql, const QVariantList& values = {},
                      const std::function<void(const QVariantList& row)>& row = {}) const = 0;

    // One result row of a streaming query, read in place: a scan of a
    // hundred thousand rows makes no variant per value.
    class RowReader {
    public:
        virtual ~RowReader() = default;
        virtual qint64 integer(int column) const = 0;
        virtual QString text(int column) const = 0; // empty for NULL
        virtual QByteArray bytes(int column) const = 0;
        virtual bool isNull(int column) const = 0;
    };
    // Runs one read-only statement with bound values and hands each result
    // row over as it is read. False on an SQL error (see lastError) or a
    // read that stopped before the end.
    virtual bool query(const QString& sql, const QVariantList& values,
                       const std::function<void(const RowReader& row)>& row) const = 0;

    // Appends many records in field-list order: `next` fills the values of
    // the next record (one per field of fields(), in that order, converted
    // as addRecord converts them) and returns false after the last. Inside
    // the caller's transaction. By default one addRecord each; the server
    // streams them in bulk.
    virtual bool addRecords(const std::function<bool(QVariantList& values)>& next);
    // Appends rows to `table` (its columns `quotedColumns`, values in that
    // order, null as NULL): `next` fills the next row and returns false
    // after the last. Inside the caller's transaction. By default one
    // INSERT each; the server streams them with COPY.
    virtual bool appendRows(const QString& table, const QStringList& quotedColumns,
                            const std::function<bool(QVariantList& values)>& next);

    // One transaction. Nested calls open a savepoint inside it, so a nested
    // rollback undoes only the nested part.
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;
    bool inTransaction() const { return m_transactionDepth > 0; }

    // Inside a transaction: waits until no other program changes the
    // record table and keeps it so until the transaction ends, so that
    // changes made by several workstations follow one another.
    virtual bool lockChanges() = 0;
    // Inside a transaction: tells the other programs using the table that
    // rows changed, once the transaction is committed.
    virtual bool announceChange() = 0;
    // One step of giving back the space of deleted records; true while
    // more is left.
    virtual bool purgeStep(int pages) = 0;

    // --- Where the engines' SQL differs.
    // Whether a table of that name exists: *exists tells; false (with
    // lastError) when the store cannot be asked, so that a lost connection
    // is not taken for a missing table.
    virtual bool tableExists(const QString& name, bool* exists) const = 0;
    // The same, false also when it cannot be asked.
    bool hasTable(const QString& name) const
    {
        bool exists = false;
        return tableExists(name, &exists) && exists;
    }
    // A condition that `column` is one of a set of keys, with one
    // placeholder bound to keySetValue of the keys: a single statement for
    // thousands of keys.
    virtual QString keySetCondition(const QString& column) const = 0;
    virtual QVariant keySetValue(const qint64* first, const qint64* last) const = 0;
    // A condition for reading a dense run of keys by range: `column`
    // between two bound keys (low, high), and, where the engine tests it
    // cheaply row by row, one of a key set (a third placeholder, bound to
    // keySetValue). The caller still passes over rows outside the set; by
    // default the set is left to it.
    virtual QString keyRunCondition(const QString& column) const;
    // The FROM source joining `records` to its long fields in
    // `record_large` (columns of both, a record without long fields kept),
    // written the way this engine reads it fastest in a scan.
    virtual QString withLongFields() const = 0;
    // Whether several workstations use the store at once, so that another
    // may change it between two of this program's actions.
    virtual bool sharedByWorkstations() const = 0;
    // The full-text machinery the engine gives the search index: FTS5
    // tables (the file) or a tsvector column with a GIN index (the server).
    enum class FullText { Fts5, TsVector };
    virtual FullText fullText() const = 0;
    // The schema version kept in the database; *version 0 when none is.
    virtual bool storedSchemaVersion(int* version) const = 0;
    // Keeps `version` as the schema version, inside the caller's
    // transaction.
    virtual bool writeSchemaVersion(int version) = 0;
    // Renames a field in place, inside the caller's transaction; false
    // where the engine keeps no such upgrade (the older names were only
    // ever in files).
    virtual bool renameField(const QString& oldName, const QString& newName) = 0;
    // The file store behind this store, for the upkeep only a file needs
    // and for the tests that look into the file; null for a server.
    virtual RecordStore* fileStore() { return nullptr; }
    // A watch of the changes other programs make, for a shared store;
    // null where nobody else changes it.
    virtual std::unique_ptr<ChangeWatch> watchChanges() const;

    // Bulk work (generating or copying many rows) for as long as one lives:
    // the store may keep more of its pages in memory meanwhile. Nests.
    class BulkWork {
    public:
        explicit BulkWork(SqlStore& store) : m_store(store) { m_store.beginBulkWork(); }
        ~BulkWork() { m_store.endBulkWork(); }
        BulkWork(const BulkWork&) = delete;
        BulkWork& operator=(const BulkWork&) = delete;
    private:
        SqlStore& m_store;
    };

    // Adds a field at the end of the field list, its column at its
    // defaults in every row; the caller remakes the view over the tables.
    // Run inside the caller's transaction, so an upgrade stays all or
    // nothing.
    bool addField(const FieldDef& field);

    QString lastError() const { return m_error; }

    class Transaction {
    public:
        explicit Transaction(SqlStore& store) : m_store(store), m_active(store.begin()) {}
        ~Transaction() { if (m_active) m_store.rollback(); }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        bool commit() { bool ok = m_active && m_store.commit(); m_active = false; return ok; }
        bool active() const { return m_active; }
    private:
        SqlStore& m_store;
        bool m_active;
    };

protected:
    SqlStore() = default;
    // The column's SQL definition in this engine's types.
    virtual QString columnDefinition(const FieldDef& field) const = 0;
    // Forgets anything prepared against the old columns.
    virtual void fieldsChanged() {}
    // Where BulkWork starts and ends; nothing by default.
    virtual void beginBulkWork() {}
    virtual void endBulkWork() {}
    bool fail(const QString& message) const
    {
        m_error = message;
        return false;
    }

    QString m_path;
    QString m_name;
    QList<FieldDef> m_fields;
    int m_transactionDepth = 0;
    mutable QString m_error;
};

// SQL spelling of a field name: double-quoted, quotes doubled.
QString quoteField(const QString& name);

} // namespace wolan
