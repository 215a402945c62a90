#pragma once
// The record table in a department database on a PostgreSQL server,
// through libpq: the same tables as the ".edb" file, shared by every
// workstation logged in to it. Changes are serialised by a transaction
// lock and announced with NOTIFY on kChangeChannel. A connection lost
// between actions is made again at the next one; an action that finds the
// server gone fails with kConnectionLost.
#include "platform/sql_store.h"

#include <QStringList>
#include <memory>

struct pg_conn;

namespace wolan {

// What every database action says while the server cannot be reached.
inline const QString kConnectionLost = QStringLiteral("数据库连接中断…");
// What a change says that found another workstation holding the change
// lock for longer than kChangeLockWaitMs: nothing was changed.
inline const QString kChangesBusy = QStringLiteral("其他工作站正在记录，请稍后再试");

class ServerStore final : public SqlStore {
public:
    static constexpr const char* kChangeChannel = "wolan_records";
    // Any fixed number: the key of the transaction lock that serialises
    // changes (the deletion function in the database takes it too).
    static constexpr qint64 kChangeLockKey = 0x776f6c616e;
    // The limits every connection sets on the server, so that no room
    // waits on another without end and the server ends the transaction of
    // a room whose network stalls (its change lock going with it).
    static constexpr int kChangeLockWaitMs = 10000;        // lock_timeout
    static constexpr int kStatementLimitMs = 30000;        // statement_timeout
    static constexpr int kIdleTransactionLimitMs = 15000;  // idle_in_transaction_session_timeout

    ~ServerStore() override;

    // Connects to the database at `address` (a libpq URI; the password
    // comes from the password file or the password kept for this run) and
    // reads its field list. Null, with the reason in `error`, when the
    // server cannot be reached or the database holds no record table.
    static std::unique_ptr<ServerStore> open(const QString& address, const QString& name, QString* error = nullptr);
    // Makes the record table with `fields` in the database at `address`,
    // which must hold none yet, then runs `setupSql` (indexes, the record
    // layer's tables), all in one transaction.
    static bool create(const QString& address, const QList<FieldDef>& fields, QString* error = nullptr,
                       const QStringList& setupSql = {});
    // Connects to a database that holds no record table yet, for
    // createTables(). Null with the reason in `error`.
    static std::unique_ptr<ServerStore> openForCreation(const QString& address, const QString& name,
                                                        QString* error = nullptr);
    // Makes the record table with `fields` and runs `setupSql` inside the
    // caller's transaction, so that whatever fills it can be part of the
    // same transaction; the store then serves the new table. False when
    // the database already holds one.
    bool createTables(const QList<FieldDef>& fields, const QStringList& setupSql = {});
    // Whether the database at `address` holds a record table; false with
    // `error` set when it cannot be asked.
    static bool hasRecordTable(const QString& address, bool* has, QString* error = nullptr);

    int recordCount() const override;
    bool addRecord(const QList<QPair<QString, QVariant>>& values) override;
    QString columnDefinition(const FieldDef& field) const override;
    bool exec(const QString& sql, const QVariantList& values = {},
              const std::function<void(const QVariantList& row)>& row = {}) const override;
    bool query(const QString& sql, const QVariantList& values,
               const std::function<void(const RowReader& row)>& row) const override;
    // Streamed with COPY, a few thousand records a time, their keys drawn
    // from the table's own sequence.
    bool addRecords(const std::function<bool(QVariantList& values)>& next) override;
    // One COPY: `next` must run no statement on this store meanwhile.
    bool appendRows(const QString& table, const QStringList& quotedColumns,
                    const std::function<bool(QVariantList& values)>& next) override;
    bool begin() override;
    bool commit() override;
    void rollback() override;
    bool lockChanges() override;
    bool announceChange() override;
    bool tableExists(const QString& name, bool* exists) const override;
    // A server array literal "{1,2,3}" of the keys.
    QString keySetCondition(const QString& column) const override;
    QVariant keySetValue(const qint64* first, const qint64* last) const override;
    // The set tested through a hash of it on the server ("+id" is no way
    // into an index), so that only the rows of the set travel.
    QString keyRunCondition(const QString& column) const override;
    // The long fields looked up row by row (LIMIT keeps the planner from
    // flattening it): a merge join would read the long table from its
    // start for every batch of a scan.
    QString withLongFields() const override;
    bool sharedByWorkstations() const override { return true; }
    FullText fullText() const override { return FullText::TsVector; }
    // In a one-row table of its own, schema_version.
    bool storedSchemaVersion(int* version) const override;
    bool writeSchemaVersion(int version) override;
    // The statements making that table with `version` in a new database.
    static QStringList schemaVersionStatements(int version);
    // A department database never held the older names.
    bool renameField(const QString&, const QString&) override
    {
        return fail(QStringLiteral("a department database renames no field"));
    }
    std::unique_ptr<ChangeWatch> watchChanges() const override;
    // The server keeps its own cache: bulk work changes nothing.

    // The server's own upkeep (autovacuum) gives space back.
    bool purgeStep(int) override { return false; }

    // The server process serving this connection, to tell this program's
    // own announcements from other workstations'; 0 when not connected.
    int backendPid() const;
    // The address as given, for a second connection (the change watch).
    const QString& address() const { return m_address; }

    // SQL with "?" and "?N" placeholders spelled "$N" for the server, and
    // how many values it takes. Quoted texts and names are left alone.
    static QString serverPlaceholders(const QString& sql, int* count);
    // The statements of an SQL text with several, split at the semicolons
    // outside quotes.
    static QStringList splitStatements(const QString& sql);

private:
    ServerStore() = default;
    bool connected() const;
    bool loadFieldList();
    bool runOne(const QString& sql, const QVariantList& values, int* used,
                const std::function<void(const QVariantList&)>& row) const;
    bool failFromServer(const QString& what) const;

    QString m_address;
    mutable pg_conn* m_conn = nullptr;
};

// What the window calls a database of another application.
inline const QString kNotWorkstationDatabase = QStringLiteral("这不是超声工作站的数据库");

// A failed connection's reason on one line, as the window shows it after
// "无法连接部门数据库：": what went wrong in Chinese (服务器未响应, 密码错误,
// 没有访问权限, 数据库不存在), then libpq's or the server's own text; a
// connection that wanted a password it was not given, the way to give one.
// `message` is libpq's error text.
QString connectionFailureReason(const QString& message, bool needsPassword);

// Opens a libpq connection to `address` with this program's settings
// (connect and keep-alive timeouts, the server-side limits above, UTF-8,
// the password kept for this run when there is one). Null with the reason
// in `error`.
pg_conn* connectToServer(const QString& address, QString* error);

} // namespace wolan
