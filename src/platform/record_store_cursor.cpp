// The record store's cursor: the current record, its record number and the
// record count, worked out again after anything that may move records.
#include "platform/record_store.h"

#include <sqlite3.h>

#include <climits>
#include <cstdlib>

namespace wolan {

// Only the cached numbers go; m_currentId stays, so settleCursor() can test whether that record
// still exists and pick a neighbour if not.
void RecordStore::forgetPositions() const
{
    m_count = -1;
    m_currentPosition = -1;
    m_cursorSettled = false;
}

// data_version changes only when another connection has committed to the file, so this store's own
// writes do not trip it. m_dataVersion starts at -1, so the first successful check also forgets
// the positions.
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

// With ids 3, 5 and 8 and 5 current, losing 5 makes 8 current; losing 5 and 8 leaves 3, the last
// one. A cursor that stood on no record takes the first. An id that still exists is kept, and its
// number is left for currentRecord() to work out.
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
        // 0 means known to be on no record, unlike -1, which asks for the number to be counted.
        m_currentPosition = 0;
    }
}

// Nothing is checked here: the caller must pass an id together with its true rank.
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
        // A failed count returns 0 but leaves m_count at -1, so the next call counts again.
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
    // The rank is the number of ids up to and including the current one: with ids 3, 5 and 8,
    // record 8 is number 3.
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
    // OFFSET steps over rows one by one, so the shortest walk is chosen. With 100 records and 40
    // current, goTo(45) compares 44, 55 and 5 steps, then takes ids above the current one with
    // OFFSET 4. INT_MAX rules out an unknown current number.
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
    // An empty table gives goTo(0), which fails and leaves the cursor alone.
    return goTo(recordCount());
}

} // namespace wolan
