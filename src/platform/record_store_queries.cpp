// Queries over a record store's records by condition: finding the next
// match, extremes and counts, deletion, and giving deleted space back; and
// the file's spelling of what the engines write differently (table
// existence, key sets, the long-field join, the cache for bulk work).
#include "platform/record_store.h"

#include <sqlite3.h>

namespace wolan {

namespace {

// " WHERE (condition)", or nothing when the condition matches every record.
QString whereClause(const Condition& condition)
{
    // SQL made of blanks alone counts as no condition, since empty parentheses would be a syntax
    // error.
    return condition.sql.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE (%1)").arg(condition.sql);
}

} // namespace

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
        setCurrent(id);
    return true;
}

QVariant RecordStore::extreme(const char* function, const QString& expression, const Condition& condition)
{
    settleCursor();
    const QString source = sourceFor(expression + QLatin1Char(' ') + condition.sql);
    const bool filtered = !condition.sql.trimmed().isEmpty();
    const QString where = whereClause(condition);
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
        setCurrent(id);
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

// A failed query also gives 0, so a caller who must tell failure from no match cannot do it by the
// result.
int RecordStore::count(const Condition& condition) const
{
    const QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(sourceFor(condition.sql)) + whereClause(condition);
    qint64 count = 0;
    return queryId(sql, condition.values, &count) ? int(count) : 0;
}

bool RecordStore::purge()
{
    if (!run(QStringLiteral("PRAGMA incremental_vacuum")))
        return false;
    // Outside a transaction the log can be folded back so the file shrinks now.
    if (m_transactionDepth == 0)
        run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // The outcome of folding back the log is ignored: the pages have been released either way.
    return true;
}

// True means free pages remain and another call is worthwhile; false means either done or failed.
// With 250 free pages and steps of 100 the calls give true, true, false, and the third one also
// folds the log back.
bool RecordStore::purgeStep(int pages)
{
    // SQLite takes a count below 1 as no limit, which would turn a small step into a full purge;
    // hence the lower bound.
    if (!run(QStringLiteral("PRAGMA incremental_vacuum(%1)").arg(qMax(1, pages))))
        return false;
    qint64 left = 0;
    if (!exec(QStringLiteral("PRAGMA freelist_count"), {}, [&](const QVariantList& row) { left = row.value(0).toLongLong(); }))
        return false;
    if (left == 0 && m_transactionDepth == 0)
        run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return left > 0;
}

bool RecordStore::tableExists(const QString& name, bool* exists) const
{
    *exists = false;
    return exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {name},
                [&](const QVariantList&) { *exists = true; });
}

QString RecordStore::keySetCondition(const QString& column) const
{
    return QStringLiteral("%1 IN (SELECT value FROM json_each(?))").arg(column);
}

QVariant RecordStore::keySetValue(const qint64* first, const qint64* last) const
{
    QString text;
    text.reserve((last - first) * 8 + 2);
    text += QLatin1Char('[');
    for (const qint64* key = first; key != last; ++key) {
        if (key != first)
            text += QLatin1Char(',');
        text += QString::number(*key);
    }
    text += QLatin1Char(']');
    return text;
}

QString RecordStore::withLongFields() const
{
    return QStringLiteral("%1 LEFT JOIN %2 ON rid = id").arg(QLatin1String(kMainTable), QLatin1String(kLargeTable));
}

void RecordStore::beginBulkWork()
{
    // A batch touches the ends of every index: with the workstation's small
    // page cache a million rows spend most of their time reading those
    // pages again from the file.
    if (m_bulkDepth++ > 0)
        return;
    m_cacheBeforeBulk = QVariant();
    exec(QStringLiteral("PRAGMA cache_size"), {}, [&](const QVariantList& row) { m_cacheBeforeBulk = row.value(0); });
    exec(QStringLiteral("PRAGMA cache_size=-131072"));
}

void RecordStore::endBulkWork()
{
    if (m_bulkDepth == 0 || --m_bulkDepth > 0)
        return;
    if (m_cacheBeforeBulk.isValid())
        exec(QStringLiteral("PRAGMA cache_size=%1").arg(m_cacheBeforeBulk.toLongLong()));
    m_cacheBeforeBulk = QVariant();
}

} // namespace wolan
