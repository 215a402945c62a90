// Running SQL on a record store: prepared statements kept for reuse, and
// statements with bound values whose rows go to a callback.
#include "platform/record_store.h"

#include "platform/record_store_statements.h"
#include "platform/record_store_values.h"

#include <cctype>

namespace wolan {

using namespace detail;

namespace {

// A result row read in place from the statement.
class SqliteRow final : public SqlStore::RowReader {
public:
    // The statement is borrowed: query finalizes it after the last row, so a reader must not be
    // kept beyond the callback.
    explicit SqliteRow(sqlite3_stmt* statement) : m_statement(statement) {}
    qint64 integer(int column) const override;
    QString text(int column) const override;
    QByteArray bytes(int column) const override;
    bool isNull(int column) const override;
private:
    sqlite3_stmt* m_statement;
};

// The cast matters because isspace is undefined for negative values, and bytes of non-ASCII UTF-8
// are negative where char is signed. An empty range counts as blank.
bool isBlank(const char* at, const char* end)
{
    for (; at < end; ++at) {
        if (!std::isspace(static_cast<unsigned char>(*at)))
            return false;
    }
    return true;
}

// Steps a statement to its end, handing each row to `row`.
bool stepAll(sqlite3* db, sqlite3_stmt* statement, const std::function<void(const QVariantList&)>& row,
             QString* error)
{
    const int columns = sqlite3_column_count(statement);
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            return true;
        // The message is copied at once, because later calls on the connection replace it.
        if (rc != SQLITE_ROW) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        // Without a callback the rows are still stepped through, as the statement has to reach its
        // end to take full effect.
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

// Hands out a statement ready for binding, or null after reporting the error. `cached` must be
// passed on to release with it: it says whether the store keeps the statement or the caller's
// release finalizes it. It is false when a statement for the same SQL is kept but still stepping,
// as the new one then cannot be kept too.
sqlite3_stmt* RecordStore::prepare(const QString& sql, bool* cached) const
{
    *cached = false;
    if (!m_db) {
        fail(QStringLiteral("the database is not open"));
        return nullptr;
    }
    if (sqlite3_stmt* kept = m_statements->reuse(sql)) {
        *cached = true;
        return kept;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, &tail) != SQLITE_OK) {
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return nullptr;
    }
    // SQL that is blank or only a comment yields a null statement, and anything but white space
    // after the first statement means there is more than one. Finalizing null does nothing.
    if (!statement || !isBlank(tail, text.constData() + text.size())) {
        sqlite3_finalize(statement);
        fail(QStringLiteral("expected exactly one statement"));
        return nullptr;
    }
    *cached = m_statements->keep(sql, statement);
    return statement;
}

// Resetting a kept statement ends its hold on the database, and clearing the bindings frees
// SQLite's copies of large values until the next use.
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
    m_statements->drop();
}

// The SQL may hold several statements, which take their values from one list in turn: if the first
// has one placeholder and the second two, they get value 0 and values 1 and 2. A failure stops the
// run but does not undo the statements before it; that takes a transaction around the call.
bool RecordStore::exec(const QString& sql, const QVariantList& values,
                       const std::function<void(const QVariantList& row)>& row) const
{
    if (!m_db)
        return fail(QStringLiteral("the database is not open"));
    syncWithFile();
    // The running total is compared at the end, so changes by any of the statements in the text
    // are noticed.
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
        // A reused statement stands for the whole text, because only single-statement texts are
        // kept. The end is therefore the right tail unless preparing sets another.
        const char* tail = end;
        if (at == text.constData()) {
            // The common case, one statement: prepared once and kept.
            statement = m_statements->reuse(sql);
            cached = statement != nullptr;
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
            // The cache is keyed by the full text, so a statement may be kept only if nothing but
            // white space follows it; otherwise a reuse would skip the rest.
            if (at == text.constData() && isBlank(tail, end))
                cached = m_statements->keep(sql, statement);
        }
        const int parameters = sqlite3_bind_parameter_count(statement);
        // Checked before binding, as reading past the end of the list would be invalid.
        if (used + parameters > values.size()) {
            release(statement, cached);
            ok = fail(QStringLiteral("too few values for the statement"));
            break;
        }
        for (int i = 1; i <= parameters; ++i)
            bindVariant(statement, i, values[used++]);
        // Asked before the release below, which may finalize the statement.
        writes = writes || !sqlite3_stmt_readonly(statement);
        QString error;
        ok = stepAll(m_db, statement, row, &error);
        if (!ok)
            fail(error);
        release(statement, cached);
        at = tail;
    }
    // Surplus values show up only here, after the statements have run, so this error does not mean
    // that nothing was changed.
    if (ok && used != values.size())
        ok = fail(QStringLiteral("more values than placeholders"));
    // Done even after a failure, because an earlier statement may have changed rows. An UPDATE
    // that matches no row keeps the remembered positions.
    if (writes && sqlite3_total_changes64(m_db) != changesBefore)
        forgetPositions();
    return ok;
}

// Unlike exec, this hands the callback a view of the row in place, so a column is converted only
// when asked for. The SQL must read only, and the number of values must match exactly.
bool RecordStore::query(const QString& sql, const QVariantList& values,
                        const std::function<void(const RowReader& row)>& row) const
{
    if (!m_db)
        return fail(QStringLiteral("the database is not open"));
    syncWithFile();
    // Prepared afresh: a caller may run other statements, even this one,
    // from inside `row`.
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK || !statement) {
        sqlite3_finalize(statement);
        return fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    if (!sqlite3_stmt_readonly(statement)) {
        sqlite3_finalize(statement);
        return fail(QStringLiteral("a query only reads"));
    }
    if (sqlite3_bind_parameter_count(statement) != values.size()) {
        sqlite3_finalize(statement);
        return fail(QStringLiteral("the values do not match the placeholders"));
    }
    for (int i = 0; i < values.size(); ++i)
        bindVariant(statement, i + 1, values[i]);
    // The reader refers to the statement and not to one row, so a single object serves them all:
    // after each step it shows the new row.
    const SqliteRow reader(statement);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        row(reader);
    // The message has to be fetched before the statement is finalized.
    const bool ok = rc == SQLITE_DONE || fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    sqlite3_finalize(statement);
    return ok;
}

// SQLite converts what it finds: NULL gives 0 and the text 12abc gives 12. Use isNull to tell NULL
// from a stored zero.
qint64 SqliteRow::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString SqliteRow::text(int column) const
{
    // Asking for the text first makes SQLite convert the value to UTF-8, so that the byte count
    // taken next is the length of that form. NULL gives a null string, empty text an empty one.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column)) : QString();
}

QByteArray SqliteRow::bytes(int column) const
{
    return columnBytes(m_statement, column);
}

bool SqliteRow::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

bool RecordStore::run(const QString& sql, const QVariantList& values) const
{
    return exec(sql, values);
}

// Takes the first row whose first column is not NULL. Later rows are ignored but still stepped
// through, which is why find and extreme add LIMIT 1. False covers both failure and no match, and
// `id` is then not to be used.
bool RecordStore::queryId(const QString& sql, const QVariantList& values, qint64* id) const
{
    bool found = false;
    const bool ok = exec(sql, values, [&](const QVariantList& row) {
        // An aggregate such as max(id) over an empty table returns one row holding NULL, which
        // must count as nothing found.
        if (!found && !row.value(0).isNull()) {
            *id = row.value(0).toLongLong();
            found = true;
        }
    });
    return ok && found;
}

} // namespace wolan
