#pragma once
// Reading and writing one record of a file store by its record number (from
// 1, in append order) through SQL, as the record layer does, for tests that
// look at what a save or an edit stored. Values come back typed as the
// store's field kinds type them: qlonglong, bool, QString, QDateTime (null
// when empty), QByteArray.
#include "platform/record_store.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

namespace wolan::test {

inline const FieldDef* storeField(const RecordStore& store, const QString& name)
{
    for (const FieldDef& field : store.fields()) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

// Invalid when there is no such record or field.
inline QVariant fieldAt(const RecordStore& store, int record, const QString& name)
{
    const FieldDef* field = storeField(store, name);
    if (!field)
        return QVariant();
    QVariant value;
    bool found = false;
    const bool ok = store.exec(QStringLiteral("SELECT %1 FROM record_view ORDER BY id LIMIT 1 OFFSET ?").arg(quoteField(field->name)),
                               {record - 1}, [&](const QVariantList& row) {
                                   value = row.value(0);
                                   found = true;
                               });
    EXPECT_TRUE(ok) << store.lastError().toStdString();
    if (!found)
        return QVariant();
    switch (field->kind) {
    case FieldKind::Integer:
        return QVariant(value.toLongLong());
    case FieldKind::Boolean:
        return QVariant(value.toLongLong() != 0);
    case FieldKind::Text:
    case FieldKind::Memo:
        return QVariant(value.toString());
    case FieldKind::DateTime:
        return QVariant(RecordStore::dateTimeFromSql(value));
    case FieldKind::Bytes:
        return QVariant(value.toByteArray());
    }
    return QVariant();
}

// Sets one field of the record: small fields live in `records`, long ones
// in `record_large`. False when the field is unknown or the SQL fails.
inline bool setFieldAt(RecordStore& store, int record, const QString& name, const QVariant& value)
{
    const FieldDef* field = storeField(store, name);
    if (!field)
        return false;
    const bool large = field->kind == FieldKind::Memo || field->kind == FieldKind::Bytes;
    const QString sql = large
        ? QStringLiteral("UPDATE record_large SET %1 = ? WHERE rid = (SELECT id FROM records ORDER BY id LIMIT 1 OFFSET ?)")
        : QStringLiteral("UPDATE records SET %1 = ? WHERE id = (SELECT id FROM records ORDER BY id LIMIT 1 OFFSET ?)");
    const QVariant bound = field->kind == FieldKind::DateTime ? RecordStore::dateTimeToSql(value.toDateTime()) : value;
    return store.exec(sql.arg(quoteField(field->name)), {bound, record - 1});
}

} // namespace wolan::test
