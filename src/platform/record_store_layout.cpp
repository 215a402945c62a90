// The SQL layout of a record store: field kinds as stored in the field
// list, the column, view and append statements, and the spelling of field
// names and date-times in SQL.
#include "platform/record_store_layout.h"

namespace wolan::detail {

// These words are what the field list holds on disk, and kindFromName recognises a kind by
// comparing against them. Changing a word here would leave the fields of existing stores
// unrecognised.
const char* kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer: return "integer";
    case FieldKind::Boolean: return "boolean";
    case FieldKind::Text: return "text";
    case FieldKind::Memo: return "memo";
    case FieldKind::DateTime: return "datetime";
    case FieldKind::Bytes: return "bytes";
    }
    // Reached only by a value outside the enumeration; the switch has no default so that a
    // compiler can warn about a kind left out.
    return "";
}

// Matches the name against kindName itself, so both directions share one spelling. The comparison
// is exact: "memo" is found, "Memo" is not. When nothing matches, `kind` is left untouched. A new
// kind must be added to this list as well as to kindName.
bool kindFromName(const QString& name, FieldKind* kind)
{
    for (FieldKind candidate : {FieldKind::Integer, FieldKind::Boolean, FieldKind::Text,
                                FieldKind::Memo, FieldKind::DateTime, FieldKind::Bytes}) {
        if (name == QLatin1String(kindName(candidate))) {
            *kind = candidate;
            return true;
        }
    }
    return false;
}

// The NOT NULL defaults make a row inserted without a value read as zero or empty. Date-time
// columns alone admit NULL, because an invalid date-time is stored that way.
QString columnDefinition(const FieldDef& field)
{
    switch (field.kind) {
    case FieldKind::Integer:
    case FieldKind::Boolean: return quoteField(field.name) + QStringLiteral(" INTEGER NOT NULL DEFAULT 0");
    case FieldKind::Text:
    case FieldKind::Memo: return quoteField(field.name) + QStringLiteral(" TEXT NOT NULL DEFAULT ''");
    case FieldKind::DateTime: return quoteField(field.name) + QStringLiteral(" TEXT DEFAULT NULL");
    case FieldKind::Bytes: return quoteField(field.name) + QStringLiteral(" BLOB NOT NULL DEFAULT x''");
    }
    return {};
}

// SQLite ignores letter case in column names, so "ID" or "Rid" would collide with a key column
// just as the lower-case form does.
bool isReservedName(const QString& name)
{
    return name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("rid"), Qt::CaseInsensitive) == 0;
}

// Each field becomes one view column under its own name: from `expressions` when it has an entry
// there (looked up with exact letter case), otherwise from the table its kind belongs to. An
// integer age gives r."age" AS "age", a memo note gives l."note" AS "note".
QString viewSql(const QList<FieldDef>& fields, const QHash<QString, QString>& expressions)
{
    QString columns = QStringLiteral("r.id AS id");
    for (const FieldDef& field : fields) {
        const auto expression = expressions.constFind(field.name);
        if (expression != expressions.constEnd())
            columns += QStringLiteral(", %1 AS %2").arg(*expression, quoteField(field.name));
        else
            columns += QStringLiteral(", %1.%2 AS %2").arg(isLarge(field.kind) ? "l" : "r", quoteField(field.name));
    }
    // The left join keeps a record that has no row in the long-field table; its memo and byte
    // fields then read as NULL.
    return QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %3 AS r LEFT JOIN %4 AS l ON l.rid = r.id")
        .arg(RecordStore::kView, columns, RecordStore::kMainTable, RecordStore::kLargeTable);
}

// The key goes in front, unquoted, so it is always parameter 1 and the fields follow from 2. With
// key rid and names "a", "b" the text ends in (rid, "a", "b") VALUES(?, ?, ?).
QString insertSql(const char* table, const char* key, QStringList names)
{
    if (key)
        names.prepend(QLatin1String(key));
    // Counted after the key is prepended, so there are as many placeholders as columns.
    const QStringList marks(names.size(), QStringLiteral("?"));
    // SQLite has no syntax for an empty column list, so a row made wholly of defaults needs its
    // own form.
    if (names.isEmpty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QLatin1String(table));
    return QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
        .arg(QLatin1String(table), names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
}

// SQLite folds only ASCII letters, while this comparison folds others too, so names differing only
// in the case of an accented letter count as the same field here.
int indexOfField(const QList<FieldDef>& fields, const QString& name)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace wolan::detail

namespace wolan {

// The two statements must run in this order: SQLite cannot replace a view in place, and IF EXISTS
// lets the first succeed in a store that has no view yet.
QStringList RecordStore::viewStatements(const QList<FieldDef>& fields, const QHash<QString, QString>& expressions)
{
    return {QStringLiteral("DROP VIEW IF EXISTS %1").arg(QLatin1String(kView)), detail::viewSql(fields, expressions)};
}

// Doubling inner quotes keeps them part of the name: a"b becomes "a""b". Pass the raw name, since
// quoting twice would name another column.
QString quoteField(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The widest unit comes first and the widths are fixed, so for four-digit years comparing the
// texts in SQL also compares the times. Milliseconds and the time zone are not written:
// 07:08:09.250 is stored as 07:08:09.
QVariant RecordStore::dateTimeToSql(const QDateTime& time)
{
    if (!time.isValid())
        return QVariant();
    return QVariant(time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
}

QDateTime RecordStore::dateTimeFromSql(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QDateTime();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    // Text that is not an ISO date-time gives an invalid QDateTime, the same result as NULL. Text
    // without an offset is read as local time.
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

} // namespace wolan
