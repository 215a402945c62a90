// Copying the trail tables a batch at a time through the target's bulk
// append (a COPY stream on the server). The moments are read as
// milliseconds since the epoch on either side and written as the target
// keeps them: milliseconds in a file, a UTC timestamp on the server.
#include "records/trail_copy.h"

#include "records/exam_trail.h"
#include "records/field_table.h"
#include "records/schema.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>

namespace wolan::trail {

namespace {

// Rows per SELECT, which bounds how many trail rows are held in memory at once.
constexpr int kBatch = 1000;

// One trail table as copyOne handles it. exam_key is left out of the columns because it is
// translated and not copied; the moment must be spelled exactly as its entry in the columns, since
// it is found by comparing names.
struct TrailTable {
    QString name;
    QStringList columns; // after exam_key, in order
    QString moment;      // the column holding a moment
};

// Takes milliseconds since the epoch, whichever side they came from. 1500 stays 1500 for a file
// and becomes 1970-01-01T00:00:01.500Z for a shared database. A null moment stays null and does
// not become the epoch.
QVariant momentValue(const SqlStore& target, const QVariant& ms)
{
    if (ms.isNull())
        return QVariant();
    if (!target.sharedByWorkstations())
        return ms.toLongLong();
    return QDateTime::fromMSecsSinceEpoch(ms.toLongLong(), Qt::UTC).toString(Qt::ISODateWithMs);
}

QVariant fieldValue(FieldKind kind, const QVariant& value)
{
    // Null is kept for every kind, unlike in the copy of the examination rows, where most kinds
    // get a default.
    if (value.isNull())
        return value;
    switch (kind) {
    case FieldKind::Integer:
    case FieldKind::Boolean: return value.toLongLong();
    case FieldKind::Text:
    case FieldKind::Memo:
    case FieldKind::DateTime: return value.toString();
    case FieldKind::Bytes: return value.toByteArray();
    }
    return value;
}

// The return value says whether the query ran; the answer is in `holds`. One row is enough to
// know, so nothing is counted.
bool holdsRows(const SqlStore& store, const QString& table, bool* holds)
{
    *holds = false;
    return store.exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table), {},
                      [&](const QVariantList&) { *holds = true; });
}

// `kinds` runs parallel to table.columns and must be as long, as both are read with the same
// index. `keys` leads from a source key to the copy's key.
bool copyOne(SqlStore& source, SqlStore& target, const TrailTable& table, const QList<FieldKind>& kinds,
             const QHash<qint64, qint64>& keys, QString* why)
{
    // exam_key, then the columns; the moment read as milliseconds.
    QStringList selected {QStringLiteral("id"), QStringLiteral("exam_key")};
    // The source's id is read for paging only and is not written: the target numbers its trail
    // rows itself, in the order they arrive.
    QStringList written {QStringLiteral("exam_key")};
    for (const QString& column : table.columns) {
        selected << (column == table.moment ? momentSql(source, column) : column);
        written << column;
    }
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE id > ? ORDER BY id LIMIT %3")
                               .arg(selected.join(QStringLiteral(", ")), table.name)
                               .arg(kBatch);
    qint64 after = 0;
    QList<QVariantList> rows;
    qsizetype next = 0;
    bool readFailed = false;
    const auto nextRow = [&](QVariantList& values) {
        // Refills when the batch is used up, and on the first call. A failed read and the end of
        // the rows both return false; readFailed keeps them apart.
        if (next == rows.size()) {
            rows.clear();
            next = 0;
            if (!source.exec(select, {after}, [&](const QVariantList& row) { rows << row; })) {
                readFailed = true;
                return false;
            }
            if (rows.isEmpty())
                return false;
        }
        const QVariantList& row = rows[next++];
        after = row.value(0).toLongLong();
        const qint64 key = row.value(1).toLongLong();
        values.clear();
        // The key itself is the fallback for an examination no longer in the table. If keys 1, 5
        // and 9 were copied as 1, 2 and 3, a trail row of 5 is written with 2, and one of the
        // deleted 7 keeps 7.
        values << keys.value(key, key);
        for (int i = 0; i < table.columns.size(); ++i) {
            // Columns 0 and 1 are id and exam_key, so the table's own columns start at 2.
            const QVariant value = row.value(2 + i);
            values << (table.columns[i] == table.moment ? momentValue(target, value) : fieldValue(kinds[i], value));
        }
        return true;
    };
    // readFailed is checked even when the append succeeded, since a read that broke off looks to
    // the target like the end of the rows.
    if (!target.appendRows(table.name, written, nextRow) || readFailed) {
        *why = readFailed ? source.lastError() : target.lastError();
        return false;
    }
    return true;
}

} // namespace

bool copyTrail(SqlStore& source, SqlStore& target, QString* why)
{
    if (!exists(source) || !exists(target))
        return true;
    bool any = false;
    for (const QString& table : {kRevisions, kEvents, kSignOffs}) {
        bool holds = false;
        if (!holdsRows(source, table, &holds)) {
            *why = source.lastError();
            return false;
        }
        any = any || holds;
    }
    // With all three tables empty, the reading of every key on both sides is spared.
    if (!any)
        return true;

    // The copy appended the rows in the source's key order.
    QList<qint64> from;
    QList<qint64> to;
    const QString ids = QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(QLatin1String(SqlStore::kMainTable));
    if (!source.exec(ids, {}, [&](const QVariantList& row) { from << row.value(0).toLongLong(); })) {
        *why = source.lastError();
        return false;
    }
    if (!target.exec(ids, {}, [&](const QVariantList& row) { to << row.value(0).toLongLong(); })) {
        *why = target.lastError();
        return false;
    }
    // The keys are paired by position alone, so one row more or less would tie the trail to the
    // wrong examinations from there on.
    if (from.size() != to.size()) {
        *why = QStringLiteral("the copy holds %1 rows, the source %2").arg(to.size()).arg(from.size());
        return false;
    }
    QHash<qint64, qint64> keys;
    keys.reserve(from.size());
    // The first source key goes with the first target key, and so on: 1, 4, 9 against 1, 2, 3
    // gives 4 to 2 and 9 to 3.
    for (qsizetype i = 0; i < from.size(); ++i)
        keys.insert(from[i], to[i]);

    // The columns the two sides' revisions share (a source of the same
    // schema has them all).
    TrailTable revisions {kRevisions,
                          {QStringLiteral("exam_id"), QStringLiteral("revision"), QStringLiteral("replaced_at"),
                           QStringLiteral("replaced_by"), QStringLiteral("reason"), QStringLiteral("kind")},
                          QStringLiteral("replaced_at")};
    // In the order of the columns above. The entry for replaced_at only holds its place, since a
    // moment is converted by momentValue and not by kind.
    QList<FieldKind> revisionKinds {FieldKind::Text, FieldKind::Integer, FieldKind::Integer,
                                    FieldKind::Text, FieldKind::Text,    FieldKind::Text};
    const QList<const fieldtable::Field*> sourceFields = copiedFields(source.fields());
    for (const fieldtable::Field* field : copiedFields(target.fields())) {
        const bool shared = std::any_of(sourceFields.begin(), sourceFields.end(),
                                        [&](const fieldtable::Field* f) { return f->name == field->name; });
        if (!shared)
            continue;
        // Column and kind are added together to keep the two lists in step. A field that only one
        // side has is left out of both the SELECT and the append.
        revisions.columns << quoteField(field->name);
        revisionKinds << field->kind;
    }
    TrailTable events {kEvents,
                       {QStringLiteral("exam_id"), QStringLiteral("revision"), QStringLiteral("what"),
                        QStringLiteral("who"), QStringLiteral("at"), QStringLiteral("reason")},
                       QStringLiteral("at")};
    QList<FieldKind> eventKinds {FieldKind::Text, FieldKind::Integer, FieldKind::Text,
                                 FieldKind::Text, FieldKind::Integer, FieldKind::Text};
    TrailTable signOffs {kSignOffs,
                         {QStringLiteral("exam_id"), QStringLiteral("revision"), QStringLiteral("signer"),
                          QStringLiteral("signed_at")},
                         QStringLiteral("signed_at")};
    // Stops at the first table that fails, with its reason in `why`; what was appended before it
    // is left to the caller's transaction to undo.
    return copyOne(source, target, revisions, revisionKinds, keys, why)
        && copyOne(source, target, events, eventKinds, keys, why)
        && copyOne(source, target, signOffs, {FieldKind::Text, FieldKind::Integer, FieldKind::Text, FieldKind::Integer},
                   keys, why);
}

} // namespace wolan::trail
