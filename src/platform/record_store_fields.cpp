// Changing a record store's records one at a time: appending a record and
// reading or writing fields of the current one.
#include "platform/record_store.h"

#include "platform/record_store_layout.h"
#include "platform/record_store_statements.h"
#include "platform/record_store_values.h"

#include <algorithm>
#include <utility>

namespace wolan {

using namespace detail;

namespace {

// The given values by field position, the last value given for a field
// winning, and the positions of the main table's and of the long-field
// table's fields in the order first given. False, with the name in
// `unknown`, when a name is not one of the fields.
bool gatherValues(const QList<FieldDef>& fields, const QList<QPair<QString, QVariant>>& values,
                  QList<int>* small, QList<int>* large, QHash<int, QVariant>* byField, QString* unknown)
{
    // With fields a and b at positions 0 and 1, the values b=1, a=2, B=3 give the order 1, 0 and
    // the values 3 for b and 2 for a.
    for (const auto& [name, value] : values) {
        const int index = indexOfField(fields, name);
        // The lists may be partly filled by now, so callers must drop them on false.
        if (index < 0) {
            *unknown = name;
            return false;
        }
        // This test has to come before the assignment below, which makes the position present. A
        // repeated name would otherwise be listed twice and appear twice in the SQL.
        if (!byField->contains(index))
            (isLarge(fields[index].kind) ? *large : *small) << index;
        (*byField)[index] = value;
    }
    return true;
}

// Keeps the order of `positions`. The same list must go to bindFields(), so that each placeholder
// gets the value of its own column.
QStringList quotedNames(const QList<FieldDef>& fields, const QList<int>& positions)
{
    QStringList names;
    for (int index : positions)
        names << quoteField(fields[index].name);
    return names;
}

} // namespace

int RecordStore::fieldIndex(const QString& name) const
{
    return indexOfField(m_fields, name);
}

// Gives the name as the field list spells it, whatever the letter case asked for. An empty result
// means no such field, which works because empty names are refused when fields are added or
// renamed.
QString SqlStore::fieldName(const QString& name) const
{
    for (const FieldDef& field : m_fields) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return field.name;
    }
    return {};
}

bool SqlStore::addField(const FieldDef& field)
{
    if (field.name.isEmpty() || field.name.contains(QChar(0)) || isReservedName(field.name)
        || !fieldName(field.name).isEmpty())
        return fail(QStringLiteral("cannot add a field \"%1\"").arg(field.name));
    const QString table = QLatin1String(isLarge(field.kind) ? kLargeTable : kMainTable);
    // The chain stops at the first failure, so the field list gets its row only once the column
    // exists. Stored positions count from 1: with four fields already there, the new one is stored
    // as 5 and sits at index 4 in m_fields.
    const bool ok = exec(QStringLiteral("DROP VIEW IF EXISTS %1").arg(QLatin1String(kView)))
        && exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, columnDefinition(field)))
        && exec(QStringLiteral("INSERT INTO field_list(pos, name, kind, width) VALUES(?, ?, ?, ?)"),
                {int(m_fields.size()) + 1, field.name, QString::fromLatin1(kindName(field.kind)), field.width});
    if (!ok)
        return false;
    m_fields.append(field);
    fieldsChanged();
    return true;
}

QString RecordStore::columnDefinition(const FieldDef& field) const
{
    return detail::columnDefinition(field);
}

// Kept statements were prepared against the old columns, so they go together with the cached count
// and cursor.
void RecordStore::fieldsChanged()
{
    dropStatements();
    forgetPositions();
}

// The name is looked for as plain text, so a long field Note is also found in a condition on
// Notebook. Such a match merely picks the view where the small table would do.
QString RecordStore::sourceFor(const QString& sqlText) const
{
    // Conditions over small fields stay on the small table, where the
    // indexes are; a long field needs the joined view.
    for (const FieldDef& field : m_fields) {
        if (isLarge(field.kind) && sqlText.contains(field.name, Qt::CaseInsensitive))
            return QLatin1String(kView);
    }
    return QLatin1String(kMainTable);
}

// A record is one row in each table, tied by id = rid and written in one transaction. Count and
// cursor change only after the commit, so a failed append leaves no trace in them.
bool RecordStore::addRecord(const QList<QPair<QString, QVariant>>& values)
{
    if (!m_db)
        return fail(QStringLiteral("the database is not open"));
    QList<int> smallFields, largeFields;
    QHash<int, QVariant> byField;
    QString unknown;
    if (!gatherValues(m_fields, values, &smallFields, &largeFields, &byField, &unknown))
        return fail(QStringLiteral("no field \"%1\"").arg(unknown));
    // Columns in field order.
    std::sort(smallFields.begin(), smallFields.end());
    std::sort(largeFields.begin(), largeFields.end());
    // Since the positions are sorted, the same set of fields gives the same SQL text in whatever
    // order the caller named them, and the kept statement can be used again.
    const QString smallSql = insertSql(kMainTable, nullptr, quotedNames(m_fields, smallFields));
    const QString largeSql = insertSql(kLargeTable, "rid", quotedNames(m_fields, largeFields));

    Transaction transaction(*this);
    if (!transaction.active())
        return false;
    // Has to be taken before the insert: the 1 added after the commit would otherwise count the
    // new row twice.
    const int countBefore = recordCount();
    bool cached = false;
    sqlite3_stmt* statement = prepare(smallSql, &cached);
    if (!statement)
        return false;
    bool ok = bindFields(statement, 1, m_fields, smallFields, byField)
        && sqlite3_step(statement) == SQLITE_DONE;
    // sqlite3_errmsg() describes the latest call on the connection, so the text is taken before
    // the statement is released.
    if (!ok)
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    release(statement, cached);
    if (!ok)
        return false;
    // Read before the second insert, which can set this value anew.
    const qint64 id = sqlite3_last_insert_rowid(m_db);

    // Runs even when no long field was given, and then stores the key alone. Placeholder 1 is rid,
    // so the fields are bound from 2.
    statement = prepare(largeSql, &cached);
    if (!statement)
        return false;
    ok = sqlite3_bind_int64(statement, 1, id) == SQLITE_OK
        && bindFields(statement, 2, m_fields, largeFields, byField)
        && sqlite3_step(statement) == SQLITE_DONE;
    if (!ok)
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    release(statement, cached);
    if (!ok || !transaction.commit())
        return false;
    m_count = countBefore + 1;
    // The new row is known to exist, so settleCursor() need not look for it.
    m_cursorSettled = true;
    setCurrent(id);
    return true;
}

// An invalid QVariant means failure: unknown field, no current record or an SQL error. A missing
// long row is not a failure and gives the default of the field's kind.
QVariant RecordStore::read(const QString& field) const
{
    const int index = fieldIndex(field);
    if (index < 0) {
        fail(QStringLiteral("no field \"%1\"").arg(field));
        return QVariant();
    }
    settleCursor();
    if (m_currentId == 0) {
        fail(QStringLiteral("no current record"));
        return QVariant();
    }
    const FieldDef& def = m_fields[index];
    const QString sql = isLarge(def.kind)
        ? QStringLiteral("SELECT %1 FROM %2 WHERE rid = ?").arg(quoteField(def.name), QLatin1String(kLargeTable))
        : QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(quoteField(def.name), QLatin1String(kMainTable));
    bool cached = false;
    sqlite3_stmt* statement = prepare(sql, &cached);
    if (!statement)
        return QVariant();
    sqlite3_bind_int64(statement, 1, m_currentId);
    QVariant value = fieldDefault(def.kind); // a record without its long row reads as defaults
    const int rc = sqlite3_step(statement);
    // SQLITE_DONE on the first step means that no row matched, and the default set above stands.
    if (rc == SQLITE_ROW)
        value = columnField(statement, 0, def.kind);
    else if (rc != SQLITE_DONE) {
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
        value = QVariant();
    }
    release(statement, cached);
    return value;
}

bool RecordStore::write(const QString& field, const QVariant& value)
{
    return write(QList<QPair<QString, QVariant>> {{field, value}});
}

bool RecordStore::write(const QList<QPair<QString, QVariant>>& values)
{
    // Settling first keeps the write from going to an id that has since been deleted.
    settleCursor();
    if (m_currentId == 0)
        return fail(QStringLiteral("no current record"));
    return writeFields(m_currentId, values);
}

// Changes only the fields given, both tables in one transaction. The id must belong to an existing
// record: an UPDATE matching no row also ends in SQLITE_DONE and would pass for success.
bool RecordStore::writeFields(qint64 id, const QList<QPair<QString, QVariant>>& values)
{
    QList<int> smallFields, largeFields;
    QHash<int, QVariant> byField;
    QString unknown;
    if (!gatherValues(m_fields, values, &smallFields, &largeFields, &byField, &unknown))
        return fail(QStringLiteral("no field \"%1\"").arg(unknown));
    QStringList assignments, largeUpdates;
    for (int index : smallFields)
        assignments << quoteField(m_fields[index].name) + QStringLiteral(" = ?");
    QStringList largeNames = quotedNames(m_fields, largeFields);
    // In an upsert, excluded.x is the value the insert tried to store, so each value is bound once
    // and serves both the insert and the update.
    for (const QString& quoted : largeNames)
        largeUpdates << QStringLiteral("%1 = excluded.%1").arg(quoted);

    Transaction transaction(*this);
    if (!transaction.active())
        return false;
    // Serves two placeholder layouts, told apart by firstIndex: 1 for the UPDATE, with the id
    // last, and 2 for the upsert, with the id first.
    auto runBound = [&](const QString& sql, const QList<int>& fields, int firstIndex) {
        bool cached = false;
        sqlite3_stmt* statement = prepare(sql, &cached);
        if (!statement)
            return false;
        // With three small fields the values take placeholders 1 to 3 and the id takes 4. In the
        // upsert the id takes 1 and the values start at 2.
        const bool ok = sqlite3_bind_int64(statement, firstIndex == 1 ? int(fields.size()) + 1 : 1, id) == SQLITE_OK
            && bindFields(statement, firstIndex, m_fields, fields, byField)
            && sqlite3_step(statement) == SQLITE_DONE;
        if (!ok)
            fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
        release(statement, cached);
        return ok;
    };
    // Without small fields the SET list would be empty, which is not valid SQL, so the statement
    // is skipped.
    if (!smallFields.isEmpty()
        && !runBound(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                         .arg(QLatin1String(kMainTable), assignments.join(QLatin1String(", "))),
                     smallFields, 1))
        return false;
    // Upsert: a record appended by plain SQL may lack its long row.
    if (!largeFields.isEmpty()
        && !runBound(insertSql(kLargeTable, "rid", std::move(largeNames))
                         + QStringLiteral(" ON CONFLICT(rid) DO UPDATE SET %1").arg(largeUpdates.join(QLatin1String(", "))),
                     largeFields, 2))
        return false;
    return transaction.commit();
}

} // namespace wolan
