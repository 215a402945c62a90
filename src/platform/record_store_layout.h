#pragma once
// How the record store lays its fields out in SQL tables: the kinds' stored
// names, which fields go to the long-field table, the column and view
// definitions, and the statements appending a row.
#include "platform/record_store.h"

namespace wolan::detail {

const char* kindName(FieldKind kind);
bool kindFromName(const QString& name, FieldKind* kind);

// Memo and byte fields live in the long-field table.
inline bool isLarge(FieldKind kind)
{
    return kind == FieldKind::Memo || kind == FieldKind::Bytes;
}

QString columnDefinition(const FieldDef& field);
// The names of the key columns, which no field may take.
bool isReservedName(const QString& name);
// The statement making the view that joins both tables.
QString viewSql(const QList<FieldDef>& fields, const QHash<QString, QString>& expressions = {});
// The statement appending one row to `table`, with a placeholder for the
// key column `key` (none when null) and for each of the quoted columns.
QString insertSql(const char* table, const char* key, QStringList quotedNames);

// The position of the field named `name` (letter case ignored), -1 when
// there is none.
int indexOfField(const QList<FieldDef>& fields, const QString& name);

} // namespace wolan::detail
