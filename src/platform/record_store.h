#pragma once
// The record-table facility on SQLite. One file ".edb" holds one table of
// named fields; the order of records is the order in which they were
// appended. Operations act on a current record, as the record pages and the
// saving code expect, and the bulk scans of the record layer run SQL over
// the same tables directly (see tableNames below).
//
// Storage: small fields live in table `records` (hidden key `id`, increasing
// in append order); memo and byte fields live in `record_large`, keyed by
// `rid` = records.id, so renumbering the tree after a deletion rewrites only
// the small rows. `record_view` joins both. The field list in creation order
// is kept in `field_list`. Texts are stored as UTF-8, date-times as ISO text
// "YYYY-MM-DDTHH:MM:SS". Every multi-row change runs in one transaction.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

struct sqlite3;

namespace wolan {

enum class FieldKind { Integer, Boolean, Text, Memo, DateTime, Bytes };

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Integer;
    int width = 0; // greatest GBK byte length of a text field; informative only
};

// A condition over the fields: an SQL expression over the quoted field
// names with "?" placeholders, and the values bound to them. An empty
// expression matches every record. Values are always bound, never pasted.
struct Condition {
    QString sql;
    QVariantList values;
};

class RecordStore {
public:
    enum class Sharing { Shared, Exclusive };

    static constexpr const char* kMainTable = "records";
    static constexpr const char* kLargeTable = "record_large";
    static constexpr const char* kView = "record_view";

    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Makes a new empty database at `path`, replacing any file there (and
    // its journal). False when the file cannot be written.
    static bool create(const QString& path, const QList<FieldDef>& fields, QString* error = nullptr);

    // Opens an existing database under `name`. Exclusive sharing holds the
    // file against every other process (SQLite exclusive locking plus an
    // advisory lock). Null, with a reason in `error`, when the file is
    // missing, is not one of our databases, is damaged or truncated, or is
    // held by another process.
    static std::unique_ptr<RecordStore> open(const QString& path, const QString& name,
                                             Sharing sharing, QString* error = nullptr);

    const QString& name() const { return m_name; }
    const QString& path() const { return m_path; }
    const QList<FieldDef>& fields() const { return m_fields; }
    sqlite3* handle() const { return m_db; }

    // Live records and the current record number (from 1; 0 when empty).
    int recordCount() const;
    int currentRecord() const;
    bool goTo(int recordNumber);
    bool goFirst();
    bool goLast();

    // Appends a record with every field at its default (0, false, empty)
    // and makes it current.
    bool addBlankRecord();
    // Appends a record with the given field values, the rest at their
    // defaults, and makes it current. One statement per table.
    bool addRecord(const QList<QPair<QString, QVariant>>& values);

    QVariant read(const QString& field) const;
    bool write(const QString& field, const QVariant& value);
    // Several fields of the current record in one statement per table.
    bool write(const QList<QPair<QString, QVariant>>& values);

    // From the current record onward, the first record satisfying the
    // condition becomes current (true); otherwise the current record stays.
    bool find(const Condition& condition);
    // Greatest / smallest value of `expression` over the matching records,
    // 0 when none match. The current record moves to the first record
    // holding that value, and stays where it was when none match.
    QVariant maximum(const QString& expression, const Condition& condition = {});
    QVariant minimum(const QString& expression, const Condition& condition = {});
    int count(const Condition& condition = {}) const;

    // Removes the matching records; later records move up at once (record
    // numbers are positions). Returns how many went, -1 on failure.
    int deleteWhere(const Condition& condition);
    // Gives the space of deleted records back to the file system.
    bool purge();

    // The field's name as stored when a field of that name exists (letter
    // case ignored), else empty.
    QString fieldName(const QString& name) const;
    bool renameField(const QString& oldName, const QString& newName);

    // Appends every record of `other`, fields matched by name (case
    // ignored) and kind; unmatched fields get their defaults.
    bool appendFrom(const RecordStore& other);
    // Writes this database, structure and records, as a new file at `path`
    // (replaced atomically).
    bool copyToFile(const QString& path) const;

    // One transaction; nested calls join the outer one.
    bool begin();
    bool commit();
    void rollback();

    class Transaction {
    public:
        explicit Transaction(RecordStore& store) : m_store(store), m_active(store.begin()) {}
        ~Transaction() { if (m_active) m_store.rollback(); }
        bool commit() { bool ok = m_active && m_store.commit(); m_active = false; return ok; }
        bool active() const { return m_active; }
    private:
        RecordStore& m_store;
        bool m_active;
    };

    // Runs a statement with bound values; for each result row `row` gets the
    // column values. False on an SQL error.
    bool exec(const QString& sql, const QVariantList& values = {},
              const std::function<void(const QVariantList& row)>& row = {}) const;
    QString lastError() const;

private:
    RecordStore() = default;
    bool loadFieldList();
    qint64 currentId() const { return m_currentId; }

    sqlite3* m_db = nullptr;
    int m_lockFd = -1;
    QString m_path;
    QString m_name;
    QList<FieldDef> m_fields;
    qint64 m_currentId = 0; // records.id of the current record, 0 when none
    int m_transactionDepth = 0;
    bool m_transactionFailed = false;
};

// SQL spelling of a field name: double-quoted, quotes doubled.
QString quoteField(const QString& name);

} // namespace wolan
