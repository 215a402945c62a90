// Changes to a record store as a whole: renaming a field, appending the
// records of another store, and copying the store to a new file.
#include "platform/record_store.h"

#include "platform/record_store_files.h"
#include "platform/record_store_layout.h"

#include <QFile>

#include <sqlite3.h>

#include <utility>

namespace wolan {

using namespace detail;

// Renames the column, the field list entry and the view in one transaction. m_fields takes the new
// name only after the commit, so a failure leaves the old names in use.
bool RecordStore::renameField(const QString& oldName, const QString& newName)
{
    const int index = fieldIndex(oldName);
    if (index < 0)
        return fail(QStringLiteral("no field \"%1\"").arg(oldName));
    // Lookup ignores letter case, so changing "name" to "Name" finds the field itself. That is
    // allowed, and only a clash with a different field is refused.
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
    // The view names the old column, so it is dropped before the rename and built again from the
    // renamed list.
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

// Fields are matched by name and kind, and those without a partner are left out on either side.
// Records arrive in the other store's id order but get new ids here.
bool RecordStore::appendFrom(const RecordStore& other)
{
    if (!m_db || !other.m_db || &other == this)
        return fail(QStringLiteral("cannot append from that database"));

    // Matched fields: ours by index -> the column of theirs in the select.
    QStringList selected;
    // Each pair holds our field index and the place in `selected`. If small A, long B and small C
    // all match, the small pairs are (0,0) and (2,2) and the long pair is (1,1).
    QList<QPair<int, int>> smallPairs, largePairs;
    for (int i = 0; i < m_fields.size(); ++i) {
        const int j = other.fieldIndex(m_fields[i].name);
        if (j < 0 || other.m_fields[j].kind != m_fields[i].kind)
            continue;
        (isLarge(m_fields[i].kind) ? largePairs : smallPairs) << qMakePair(i, int(selected.size()));
        selected << quoteField(other.m_fields[j].name);
    }
    // The id comes first, so the SELECT stays valid when no field matches. It also shifts the
    // fields by one, hence the + 1 when they are read.
    const QString select = QStringLiteral("SELECT id%1 FROM %2 ORDER BY id")
        .arg(selected.isEmpty() ? QString() : QStringLiteral(", ") + selected.join(QLatin1String(", ")),
             QLatin1String(kView));
    auto insertInto = [&](const char* table, const char* key, const QList<QPair<int, int>>& pairs) {
        QStringList names;
        for (const auto& pair : pairs)
            names << quoteField(m_fields[pair.first].name);
        return insertSql(table, key, std::move(names));
    };

    sqlite3_stmt* reader = nullptr;
    if (sqlite3_prepare_v2(other.m_db, select.toUtf8().constData(), -1, &reader, nullptr) != SQLITE_OK)
        return fail(QString::fromUtf8(sqlite3_errmsg(other.m_db)));
    Transaction transaction(*this);
    bool smallCached = false, largeCached = false;
    sqlite3_stmt* smallInsert = transaction.active() ? prepare(insertInto(kMainTable, nullptr, smallPairs), &smallCached) : nullptr;
    sqlite3_stmt* largeInsert = smallInsert ? prepare(insertInto(kLargeTable, "rid", largePairs), &largeCached) : nullptr;
    // The second insert is prepared only after the transaction and the first insert succeeded, so
    // this one test covers all three.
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
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        sqlite3_reset(smallInsert);
        for (int k = 0; k < smallPairs.size(); ++k)
            sqlite3_bind_value(smallInsert, k + 1, sqlite3_column_value(reader, smallPairs[k].second + 1));
        if (sqlite3_step(smallInsert) != SQLITE_DONE) {
            ok = fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
            break;
        }
        // Becomes the rid of the long row and, after the last round, the record made current.
        lastId = sqlite3_last_insert_rowid(m_db);
        sqlite3_reset(largeInsert);
        sqlite3_bind_int64(largeInsert, 1, lastId);
        for (int k = 0; k < largePairs.size(); ++k)
            sqlite3_bind_value(largeInsert, k + 2, sqlite3_column_value(reader, largePairs[k].second + 1));
        if (sqlite3_step(largeInsert) != SQLITE_DONE)
            ok = fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    // Reached on success and failure alike, so the read on the other store ends before the commit
    // here.
    sqlite3_finalize(reader);
    release(smallInsert, smallCached);
    release(largeInsert, largeCached);
    if (!ok || !transaction.commit()) {
        forgetPositions();
        return false;
    }
    forgetPositions();
    // Still 0 when the other store had no records, and then the current record stays as it was.
    if (lastId != 0)
        setCurrent(lastId);
    return true;
}

// Builds the copy beside the target and moves it into place only when complete, so a failed VACUUM
// leaves the target as it was.
bool RecordStore::copyToFile(const QString& path) const
{
    if (!m_db)
        return fail(QStringLiteral("the database is not open"));
    // SQLite does not run VACUUM inside a transaction.
    if (m_transactionDepth > 0)
        return fail(QStringLiteral("cannot copy inside a transaction"));
    // Must come before isHeldElsewhere(), which opens and closes the file. For a file open here,
    // that would drop the POSIX locks SQLite holds on it.
    if (isOpenHere(path))
        return fail(QStringLiteral("the target file is open in this program"));
    if (isHeldElsewhere(path))
        return fail(QStringLiteral("the target file is held by another program"));
    const QString temporary = atomicfile::temporaryName(path);
    // VACUUM INTO fails when its target exists and is not empty, so leftovers of an interrupted
    // copy are cleared first.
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

} // namespace wolan
