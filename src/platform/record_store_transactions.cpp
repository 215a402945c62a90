// A record store's transactions: one outer transaction, with a savepoint
// for each nested one.
#include "platform/record_store.h"

#include <sqlite3.h>

namespace wolan {

namespace {

// One name serves all depths, because SQLite applies RELEASE and ROLLBACK TO to the most recent
// savepoint of that name.
constexpr const char* kNestedSavepoint = "wolan_nested";

} // namespace

// The first call opens the real transaction and further ones set savepoints inside it. The depth
// rises only on success, so a failed begin must not be paired with a commit or rollback.
bool RecordStore::begin()
{
    if (!m_db)
        return fail(QStringLiteral("the database is not open"));
    if (m_transactionDepth == 0) {
        // IMMEDIATE takes the write lock now, so a competing writer is met here and not halfway
        // through the changes.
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
    // Autocommit being on again shows that SQLite has already rolled everything back. One level is
    // closed per call, so at depth 3 each of the three commits reports the failure.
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
    // A COMMIT that fails, for instance because the database is busy, can leave the transaction
    // open. It is ended here to agree with the depth, already 0.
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
        // ROLLBACK TO undoes the changes but leaves the savepoint in place; RELEASE then removes
        // it, so the outer level finds its own on top.
        const QByteArray undo = QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(QLatin1String(kNestedSavepoint)).toUtf8();
        sqlite3_exec(m_db, undo.constData(), nullptr, nullptr, nullptr);
    }
}

} // namespace wolan
