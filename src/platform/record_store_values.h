/*
 * Carries values into SQLite parameters and out of SQLite columns along two routes. One goes by
 * the value alone: bindVariant chooses the storage from the variant's type, and columnVariant
 * chooses the result from the type SQLite reports. The other goes by field kind: bindFields passes
 * its values to bindField, and columnField reads them back, replacing NULL with the kind's
 * default. Both routes share the helpers for text, bytes and date-times. Parameters are counted
 * from 1 and columns from 0, and a statement must be freshly prepared or reset before anything is
 * bound.
 */
#pragma once
// Moving values between Qt and SQLite for the record store: binding a value
// as given or as a field's kind stores it, and reading a column back. Inline:
// they run for every bound value and every column of every row.
#include "platform/record_store.h"

#include <QHash>

#include <sqlite3.h>

namespace wolan::detail {

// The explicit length carries zero characters inside the text. SQLITE_TRANSIENT makes SQLite take
// its own copy, which is needed because `bytes` is gone on return. Even a null QString binds empty
// text and not NULL, as the NOT NULL text columns require.
inline bool bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return sqlite3_bind_text64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                               SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

inline bool bindBytes(sqlite3_stmt* statement, int index, const QByteArray& bytes)
{
    // A null pointer would bind NULL; an empty byte field is a zero-length blob.
    if (bytes.isEmpty())
        return sqlite3_bind_zeroblob(statement, index, 0) == SQLITE_OK;
    return sqlite3_bind_blob64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                               SQLITE_TRANSIENT) == SQLITE_OK;
}

// An invalid date-time binds NULL.
inline bool bindDateTime(sqlite3_stmt* statement, int index, const QDateTime& time)
{
    const QVariant text = RecordStore::dateTimeToSql(time);
    return text.isNull() ? sqlite3_bind_null(statement, index) == SQLITE_OK
                         : bindText(statement, index, text.toString());
}

// Only a variant without a type, or one holding a null pointer, becomes NULL directly. A null
// QString inside a variant still has its type and binds as empty text.
inline bool bindVariant(sqlite3_stmt* statement, int index, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return sqlite3_bind_null(statement, index) == SQLITE_OK;
    case QMetaType::Bool:
        return sqlite3_bind_int64(statement, index, value.toBool() ? 1 : 0) == SQLITE_OK;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray:
        return bindBytes(statement, index, value.toByteArray());
    case QMetaType::QDateTime:
        return bindDateTime(statement, index, value.toDateTime());
    case QMetaType::QDate:
        // A date without a time is stored as its ten characters, for example 2024-03-05.
        return bindText(statement, index, value.toDate().toString(Qt::ISODate));
    // Takes strings and the remaining types by their string form; a type that has none binds empty
    // text.
    default:
        return bindText(statement, index, value.toString());
    }
}

// Binds a value as the field's kind stores it; a null value gives the
// field's default.
inline bool bindField(sqlite3_stmt* statement, int index, FieldKind kind, const QVariant& value)
{
    // The kind decides here and not the variant's type, so the text 12 given for an integer field
    // is stored as the number 12, and text that is no number as 0.
    switch (kind) {
    case FieldKind::Integer:
        return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    case FieldKind::Boolean:
        return sqlite3_bind_int64(statement, index, value.toBool() ? 1 : 0) == SQLITE_OK;
    case FieldKind::Text:
    case FieldKind::Memo:
        return bindText(statement, index, value.toString());
    case FieldKind::DateTime:
        return bindDateTime(statement, index, value.toDateTime());
    case FieldKind::Bytes:
        return bindBytes(statement, index, value.toByteArray());
    }
    return false;
}

// Binds the values of the listed fields (positions in `defs`) from
// parameter `firstIndex` on, each as its field's kind stores it.
inline bool bindFields(sqlite3_stmt* statement, int firstIndex, const QList<FieldDef>& defs,
                       const QList<int>& fields, const QHash<int, QVariant>& byField)
{
    // With firstIndex 2 and fields {4, 1}, field 4 goes to parameter 2 and field 1 to parameter 3.
    // `byField` must have an entry for each listed field, since the lookup is not checked. After
    // the first failure the rest are not bound.
    bool ok = true;
    for (int i = 0; i < fields.size(); ++i)
        ok = ok && bindField(statement, firstIndex + i, defs[fields[i]].kind, byField.constFind(fields[i]).value());
    return ok;
}

// The text is fetched before its length, because fetching it may convert the value and change the
// byte count.
inline QString columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

// SQLite returns a null pointer for a zero-length blob as well as for NULL, so both come out as an
// empty array. The bytes are copied, as SQLite's own memory lasts only until the next step.
inline QByteArray columnBytes(sqlite3_stmt* statement, int column)
{
    const void* data = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    return data ? QByteArray(static_cast<const char*>(data), size) : QByteArray();
}

// Follows the type of the stored value and not the field's kind, so booleans come back as integers
// and date-times as text.
inline QVariant columnVariant(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: return QVariant(columnText(statement, column));
    case SQLITE_BLOB: return QVariant(columnBytes(statement, column));
    default: return QVariant();
    }
}

// Agrees with the defaults in columnDefinition, but as typed values, so a caller gets a bool or a
// QDateTime even where the database has nothing.
inline QVariant fieldDefault(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer: return QVariant(qlonglong(0));
    case FieldKind::Boolean: return QVariant(false);
    case FieldKind::Text:
    case FieldKind::Memo: return QVariant(QString());
    case FieldKind::DateTime: return QVariant(QDateTime());
    case FieldKind::Bytes: return QVariant(QByteArray());
    }
    return {};
}

inline QVariant columnField(sqlite3_stmt* statement, int column, FieldKind kind)
{
    // NULL is caught before any conversion. It occurs for a date-time never set, and for the long
    // fields of a record with no row in the long-field table.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return fieldDefault(kind);
    switch (kind) {
    case FieldKind::Integer: return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case FieldKind::Boolean: return QVariant(sqlite3_column_int64(statement, column) != 0);
    case FieldKind::Text:
    case FieldKind::Memo: return QVariant(columnText(statement, column));
    // Stored text that does not parse as a date-time comes back as an invalid one, just like NULL.
    case FieldKind::DateTime: return QVariant(RecordStore::dateTimeFromSql(columnText(statement, column)));
    case FieldKind::Bytes: return QVariant(columnBytes(statement, column));
    }
    return {};
}

} // namespace wolan::detail
