/*
 * Copies the examinations in key order, reading the source in batches and writing them all in one
 * transaction of the target. A row passes through three steps: nulls become defaults, the two
 * index fields become gap-free values, and each value takes the type its field kind asks for. An
 * early return leaves the transaction uncommitted, so the target keeps nothing of a copy that
 * stopped halfway.
 */
#include "records/table_copy.h"

#include "platform/sql_store.h"
#include "records/exam_table_sql.h"
#include "records/item_gaps.h"
#include "records/schema.h"
#include "records/search_index.h"

#include <QDateTime>

namespace wolan {

namespace {

constexpr int kBatch = 1000;

// The value of a field as the store that takes it expects it.
QVariant storedValue(const FieldDef& field, const QVariant& value)
{
    switch (field.kind) {
    case FieldKind::Integer:
    case FieldKind::Boolean: return value.toLongLong();
    case FieldKind::Text:
    case FieldKind::Memo: return value.toString();
    // A null date must stay null: toString would turn it into an empty text, and the two would no
    // longer be told apart.
    case FieldKind::DateTime: return value.isNull() ? QVariant() : QVariant(value.toString());
    case FieldKind::Bytes: return value.toByteArray();
    }
    return value;
}

} // namespace

bool copyTable(const ExamTable& from, ExamTable& to, QString* error,
               const std::function<void(int done, int total)>& progress)
{
    const auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    SqlStore& source = from.store();
    SqlStore& target = to.store();
    if (to.rowCount() != 0)
        return failed(QStringLiteral("the target already holds examinations"));
    const auto gaps = itemgaps::GapMap::load(source);
    if (!gaps)
        return failed(source.lastError());

    const QList<FieldDef>& fields = schema::fields();
    QStringList columns;
    for (const FieldDef& field : fields)
        columns << quoteField(source.fieldName(field.name));
    // Each query continues after the last key read, so gaps in the keys do no harm. With 2500 rows
    // the batches hold 1000, 1000 and 500, and a fourth, empty one ends the loop. Keys must be
    // above 0, where the first query starts.
    const QString select = QStringLiteral("SELECT id, %1 FROM %2 WHERE id > ? ORDER BY id LIMIT %3")
        .arg(columns.join(QLatin1String(", ")), tablesql::withLongFields(source))
        .arg(kBatch);
    int itemColumn = -1;
    int parentColumn = -1;
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name == schema::kItemIndex)
            itemColumn = i;
        else if (fields[i].name == schema::kParentIndex)
            parentColumn = i;
    }

    const int total = from.rowCount();
    SqlStore::Transaction transaction(target);
    if (!transaction.active() || !target.lockChanges())
        return failed(target.lastError());
    qint64 after = 0;
    int done = 0;
    for (;;) {
        QList<QVariantList> rows;
        if (!source.exec(select, {after}, [&](const QVariantList& row) { rows << row; }))
            return failed(source.lastError());
        if (rows.isEmpty())
            break;
        for (const QVariantList& row : rows) {
            after = row.value(0).toLongLong();
            QList<QPair<QString, QVariant>> values;
            values.reserve(fields.size());
            for (int i = 0; i < fields.size(); ++i) {
                // Column 0 is the key, so field i stands at i + 1. The key itself only steers the
                // reading and is not handed to the target.
                QVariant value = row.value(i + 1);
                // Missing long fields (no row in the long table) read as defaults.
                if (value.isNull() && fields[i].kind != FieldKind::DateTime)
                    value = fields[i].kind == FieldKind::Bytes ? QVariant(QByteArray())
                        : fields[i].kind == FieldKind::Memo    ? QVariant(QString())
                                                               : QVariant(0);
                // The copy is stored without gaps: as readers see the source.
                if (i == itemColumn || i == parentColumn)
                    value = gaps->shown(value.toInt());
                values.append({fields[i].name, storedValue(fields[i], value)});
            }
            if (!target.addRecord(values))
                return failed(target.lastError());
            ++done;
        }
        // Called once per batch, so done moves in steps of up to 1000.
        if (progress)
            progress(done, total);
    }
    // Built after the last row but before the commit, so a failed build undoes the rows too.
    if (searchindex::exists(target) && !searchindex::build(target))
        return failed(target.lastError());
    if (!target.announceChange() || !transaction.commit())
        return failed(target.lastError());
    return true;
}

} // namespace wolan
