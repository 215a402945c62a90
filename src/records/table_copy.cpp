// Copying the examination table into an empty database: the rows read in
// key order a batch at a time and handed to the target's bulk append (a
// COPY stream on the server), then the target's search index built over
// all of them at once.
#include "records/table_copy.h"

#include "platform/server_address.h"
#include "records/database_open.h"
#include "platform/server_store.h"
#include "platform/sql_store.h"
#include "records/migrations.h"
#include "records/exam_table_sql.h"
#include "records/item_gaps.h"
#include "records/schema.h"
#include "records/search_index.h"
#include "records/trail_copy.h"

#include <QDateTime>

#include <algorithm>

namespace wolan {

namespace {

// Rows taken by one SELECT, so this bounds what the copy holds in memory. 2500 rows are read as
// 1000, 1000 and 500, and a fourth read that finds nothing ends the copy.
constexpr int kBatch = 1000;

// The value of a field as the store that takes it expects it.
QVariant storedValue(const FieldDef& field, const QVariant& value)
{
    // A null turns into the kind's plain value here: 0 for numbers, an empty string or empty bytes
    // for the rest. Only a DateTime stays null, so that a missing date is not stored as an empty
    // text.
    switch (field.kind) {
    case FieldKind::Integer:
    case FieldKind::Boolean: return value.toLongLong();
    case FieldKind::Text:
    case FieldKind::Memo: return value.toString();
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
    // A negative count means the count itself failed, so it is reported with the store's error and
    // not as a number of rows.
    if (const int held = to.rowCount(); held != 0)
        return failed(held < 0 ? target.lastError()
                               : QStringLiteral("the database already holds %1 rows; a copy goes only into an "
                                                "empty one").arg(held));
    const auto gaps = itemgaps::GapMap::load(source);
    if (!gaps)
        return failed(source.lastError());

    const QList<FieldDef>& fields = schema::fields();
    QStringList columns;
    // The columns follow schema::fields(), with id put before them, so the value of fields[i] is
    // found at i + 1 in each row read.
    for (const FieldDef& field : fields)
        columns << quoteField(source.fieldName(field.name));
    // Each batch starts after the last key handed over, not at an offset, so gaps left by deleted
    // keys do no harm: if a batch ends at id 1040, the next one asks for id > 1040.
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
    // Every return before the commit below gives up what was appended. copyIntoDatabase may
    // already hold a transaction on this same store, in which case this one runs inside it.
    SqlStore::Transaction transaction(target);
    if (!transaction.active() || !target.lockChanges())
        return failed(target.lastError());
    // The target's fields in the copy's order, as addRecords takes them.
    QList<int> order;
    for (const FieldDef& field : target.fields()) {
        const auto at = std::find_if(fields.begin(), fields.end(), [&](const FieldDef& f) {
            return f.name.compare(field.name, Qt::CaseInsensitive) == 0;
        });
        // -1 marks a target field that the schema list does not know; it is written as null, which
        // keeps the later values in their places. If the target's first field is fields[3], order
        // starts with 3 and the value comes from column 4 of the row.
        order << (at == fields.end() ? -1 : int(at - fields.begin()));
    }
    qint64 after = 0;
    int done = 0;
    QList<QVariantList> rows;
    qsizetype next = 0;
    // nextRecord returns false both at the end of the rows and on a failed read; this flag tells
    // the two apart afterwards.
    bool readFailed = false;
    // One batch of the source read at a time, handed over row by row.
    const auto nextRecord = [&](QVariantList& values) {
        // Also true on the first call, when both are 0, so the first batch is read here too.
        // Progress is told only at a refill, once per batch and not per row.
        if (next == rows.size()) {
            if (progress && done > 0)
                progress(done, total);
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
        // Moved on with every row, so at the next refill it holds the key of the batch's last row.
        after = row.value(0).toLongLong();
        values.clear();
        for (const int i : order) {
            if (i < 0) {
                values.append(QVariant());
                continue;
            }
            QVariant value = row.value(i + 1);
            // Missing long fields (no row in the long table) read as defaults.
            if (value.isNull() && fields[i].kind != FieldKind::DateTime)
                value = fields[i].kind == FieldKind::Bytes ? QVariant(QByteArray())
                    : fields[i].kind == FieldKind::Memo    ? QVariant(QString())
                                                           : QVariant(0);
            // The copy is stored without gaps: as readers see the source.
            if (i == itemColumn || i == parentColumn)
                value = gaps->shown(value.toInt());
            // Converted last, after the defaults and the renumbering. With stored indexes 3 to 5
            // deleted in the source, a row stored as 6 reaches the target as 3, and its children's
            // parent index changes in the same way.
            values.append(storedValue(fields[i], value));
        }
        ++done;
        return true;
    };
    if (!target.addRecords(nextRecord))
        return failed(readFailed ? source.lastError() : target.lastError());
    // A failed read ends the rows just as the normal end does, so addRecords can succeed with only
    // part of them. Without this check a shortened copy would be committed.
    if (readFailed)
        return failed(source.lastError());
    // The closing report; for an empty source it is the only one, 0 of 0.
    if (progress)
        progress(done, total);
    if (searchindex::exists(target) && !searchindex::build(target))
        return failed(target.lastError());
    // Must come after the rows: the trail's keys are translated by pairing the ids of both tables,
    // read back from the target inside this transaction.
    QString trailError;
    if (!trail::copyTrail(source, target, &trailError))
        return failed(trailError);
    // The change is announced before the commit, so that it belongs to the same transaction as the
    // rows.
    if (!target.announceChange() || !transaction.commit())
        return failed(target.lastError());
    return true;
}

bool copyIntoDatabase(const ExamTable& from, const QString& target, QString* error,
                      const std::function<void(int done, int total)>& progress)
{
    const auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QString why;
    // Anything that is not a server address is taken as a file path, and the file is created anew.
    if (!serveraddress::isServerAddress(target)) {
        auto to = ExamTable::createAndOpen(target, kExaminationDatabaseName, &why);
        if (!to)
            return failed(QStringLiteral("cannot create it: %1").arg(why));
        return copyTable(from, *to, error, progress);
    }
    bool has = false;
    if (!ServerStore::hasRecordTable(target, &has, &why))
        return failed(why);
    if (has) {
        // Made by the set-up script or left by an interrupted copy: taken
        // when it is of today's schema and empty (copyTable checks).
        auto to = ExamTable::open(target, &why);
        if (!to)
            return failed(why);
        // copyTable works from today's field list, so tables of another version are refused before
        // a row is read.
        const int version = migrations::version(to->store());
        if (version != migrations::kCurrentVersion)
            return failed(QStringLiteral("its tables are of schema version %1, not %2: run wolanws-tool upgrade "
                                         "with its address first")
                              .arg(version)
                              .arg(migrations::kCurrentVersion));
        return copyTable(from, *to, error, progress);
    }
    std::unique_ptr<ServerStore> store = ServerStore::openForCreation(target, kExaminationDatabaseName, &why);
    if (!store)
        return failed(why);
    // Declared after the store, so it is destroyed before it on every return. It spans the making
    // of the tables and the copying of the rows, so a failed copy takes the new tables back as
    // well.
    SqlStore::Transaction transaction(*store);
    if (!transaction.active() || !store->createTables(schema::fields(), schema::serverSetup(schema::fields(),
                                                                                          migrations::kCurrentVersion)))
        return failed(store->lastError());
    ExamTable to(*store);
    // copyTable has already filled in the error. Its own commit does not finish the work; the
    // outer one below does.
    if (!copyTable(from, to, error, progress))
        return false;
    if (!transaction.commit())
        return failed(store->lastError());
    return true;
}

} // namespace wolan
