// The record store's current record and its record count, worked out again
// after anything that may move records.
#include "platform/record_store.h"

#include <sqlite3.h>

namespace wolan {

// Marks both cached values as unknown, -1 for the count and false for the cursor. m_currentId
// stays, because settleCursor() looks for the nearest record from it.
void RecordStore::forgetPositions() const
{
    m_count = -1;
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
        // SQLite changes this number for commits made by other connections, not for this one's
        // own, so code here that moves records has to call forgetPositions() itself.
        const qint64 version = sqlite3_column_int64(statement, 0);
        if (version != m_dataVersion) {
            m_dataVersion = version;
            forgetPositions();
        }
    }
    sqlite3_finalize(statement);
}

// Keeps the current record if it still exists, else takes the next higher id, else the last one.
// With ids 3, 5 and 9, losing 5 moves to 9 and losing 9 moves to 5. Starting from 0 takes the
// first record, and 0 remains when there are none.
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
    if (m_currentId != 0
        && queryId(QStringLiteral("SELECT id FROM %1 WHERE id > ? ORDER BY id LIMIT 1").arg(table), {m_currentId}, &id)) {
        m_currentId = id;
    } else if (m_currentId != 0
               && queryId(QStringLiteral("SELECT id FROM %1 ORDER BY id DESC LIMIT 1").arg(table), {}, &id)) {
        m_currentId = id;
    } else if (m_currentId == 0
               && queryId(QStringLiteral("SELECT id FROM %1 ORDER BY id LIMIT 1").arg(table), {}, &id)) {
        m_currentId = id;
    } else {
        m_currentId = 0;
    }
}

// Leaves m_cursorSettled alone, so an id set after forgetPositions() is still checked at the next
// settling.
void RecordStore::setCurrent(qint64 id) const
{
    m_currentId = id;
}

int RecordStore::recordCount() const
{
    syncWithFile();
    // A failed count returns 0 but leaves -1 in place, so the next call asks again.
    if (m_count < 0) {
        qint64 count = 0;
        if (queryId(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(kMainTable)), {}, &count))
            m_count = int(count);
        else
            return 0;
    }
    return m_count;
}

} // namespace wolan
