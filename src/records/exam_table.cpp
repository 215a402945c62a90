// The examination table's single-row look-ups, batches and the append of
// an examination (year and month rows when needed, then the patient row, in
// one transaction).
#include "records/exam_table.h"

#include "platform/record_store.h"
#include "platform/change_watch.h"
#include "platform/server_address.h"
#include "platform/server_store.h"
#include "records/database_open.h"
#include "records/exam_table_sql.h"
#include "records/exam_trail.h"
#include "records/field_table.h"
#include "records/item_gaps.h"
#include "records/migrations.h"
#include "records/search_index.h"

#include <algorithm>
#include "records/schema.h"

namespace wolan {

using namespace schema;
using tablesql::mainTable;

namespace {

struct LastNode {
    bool found = false;
    int index = -1;
    QString text;
};

// The row with the greatest 项目索引 among the children of `parentIndex`
// (-1: among the year rows), through the (父项索引, 项目索引) index.
LastNode lastChild(const SqlStore& store, int parentIndex, bool* ok)
{
    LastNode node;
    *ok = store.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? ORDER BY %1 DESC LIMIT 1")
                         .arg(quoteField(kItemIndex), quoteField(kItemName), mainTable(), quoteField(kParentIndex)),
                     {parentIndex}, [&](const QVariantList& row) {
                         node.found = true;
                         node.index = row.value(0).toInt();
                         node.text = row.value(1).toString();
                     });
    return node;
}

bool appendFolder(SqlStore& store, qint64 number, int index, int parent, const QString& text)
{
    return store.addRecord({
        {kItemNumber, number},
        {kItemIndex, index},
        {kParentIndex, parent},
        {kImageIndex, int(FolderImage)},
        {kSelectedImageIndex, int(FolderSelectedImage)},
        {kItemName, text},
    });
}

// Indexes the patient row just appended (the last row) under its year row
// (stored 项目索引 `yearIndex`).
bool indexAppended(SqlStore& store, int yearIndex)
{
    qint64 yearKey = 0;
    if (!store.exec(QStringLiteral("SELECT id FROM %1 WHERE %2 = ? AND %3 = -1 ORDER BY id DESC LIMIT 1")
                        .arg(mainTable(), quoteField(kItemIndex), quoteField(kParentIndex)),
                    {yearIndex}, [&](const QVariantList& row) { yearKey = row[0].toLongLong(); })
        || yearKey == 0)
        return false;
    std::optional<TableRow> appended;
    if (!tablesql::selectRows(store, RowFields::Texts, QStringLiteral("id = (SELECT max(id) FROM %1)").arg(mainTable()),
                              {}, -1, [&](const TableRow& row) { appended = row; })
        || !appended)
        return false;
    return searchindex::addRow(store, *appended, yearKey);
}

} // namespace

bool ExamTable::findExamination(const QString& examId, qint64* key) const
{
    *key = 0;
    const QString id = examId.trimmed();
    if (id.isEmpty() || m_store.fieldName(kExamId).isEmpty())
        return true;
    // The condition on the empty text lets either engine use the partial
    // unique index.
    return m_store.exec(QStringLiteral("SELECT id FROM %1 WHERE %2 = ? AND %2 <> '' LIMIT 1")
                            .arg(mainTable(), quoteField(kExamId)),
                        {id}, [&](const QVariantList& row) { *key = row.value(0).toLongLong(); });
}

namespace {

// The result of a save that finds its examination stored at `key`: its
// 项目索引 and 父项索引 as every reader sees them.
AppendedRows storedAt(const SqlStore& store, qint64 key, bool recovered)
{
    AppendedRows result;
    const auto gaps = itemgaps::GapMap::load(store);
    if (!gaps)
        return result;
    bool found = false;
    int item = -1;
    int parent = -1;
    if (!store.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE id = ?")
                        .arg(quoteField(kItemIndex), quoteField(kParentIndex), mainTable()),
                    {key}, [&](const QVariantList& row) {
                        found = true;
                        item = row.value(0).toInt();
                        parent = row.value(1).toInt();
                    })
        || !found || item < 0)
        return result;
    result.ok = true;
    result.existing = true;
    result.recovered = recovered;
    result.patientIndex = gaps->shown(item);
    result.parentIndex = parent < 0 ? parent : gaps->shown(parent);
    result.patientKey = key;
    return result;
}

} // namespace

RowPlace ExamTable::placeOfRow(qint64 key) const
{
    RowPlace place;
    if (key <= 0)
        return place;
    const auto gaps = itemgaps::GapMap::load(m_store);
    if (!gaps)
        return place;
    m_store.exec(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(quoteField(kItemIndex), mainTable()), {key},
                 [&](const QVariantList& row) { place.itemIndex = gaps->shown(row[0].toInt()); });
    if (place.itemIndex < 0)
        return place;
    m_store.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id <= ?").arg(mainTable()), {key},
                 [&](const QVariantList& row) { place.recordNumber = row[0].toInt(); });
    return place;
}

int ExamTable::lastItemIndex() const
{
    const auto gaps = itemgaps::GapMap::load(m_store);
    if (!gaps)
        return -1;
    int item = -1;
    m_store.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY id DESC LIMIT 1").arg(quoteField(kItemIndex), mainTable()),
                 {}, [&](const QVariantList& row) { item = gaps->shown(row[0].toInt()); });
    return item;
}

int ExamTable::rowCount() const
{
    return m_store.recordCount();
}

QString ExamTable::nodePath(int itemIndex) const
{
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? LIMIT 1")
        .arg(quoteField(kItemName), quoteField(kParentIndex), mainTable(), quoteField(kItemIndex));
    // The walk runs over stored values; parents are stored as they are.
    const auto gaps = itemgaps::GapMap::load(m_store);
    if (!gaps)
        return {};
    QStringList names;
    int index = gaps->stored(itemIndex);
    // A parent always stands before its child, so the walk goes strictly
    // down in index; anything else is a broken chain.
    while (index >= 0) {
        bool found = false;
        int parent = -1;
        if (!m_store.exec(sql, {index}, [&](const QVariantList& row) {
                names.prepend(row.value(0).toString());
                parent = row.value(1).toInt();
                found = true;
            }) || !found)
            break;
        if (parent >= index)
            break;
        index = parent;
    }
    return names.join(QLatin1Char('\\'));
}

int ExamTable::lastOfSubtree(int itemIndex, int parentIndex) const
{
    // The first following row outside the subtree, found by walking the
    // (项目索引, 父项索引) index from itemIndex on; the subtree ends one
    // before it, or at the last row when nothing follows.
    // In stored values; the row before the one found is its shown value
    // less one, as a gap may lie between them.
    const auto gaps = itemgaps::GapMap::load(m_store);
    if (!gaps)
        return -1;
    const QString item = quoteField(kItemIndex);
    const QString sql = QStringLiteral(
        "SELECT (SELECT %1 FROM %2 WHERE %1 > ?1 AND %3 <= ?2 ORDER BY %1 LIMIT 1), (SELECT max(%1) FROM %2)")
        .arg(item, mainTable(), quoteField(kParentIndex));
    int last = -1;
    m_store.exec(sql, {gaps->stored(itemIndex), gaps->stored(parentIndex)}, [&](const QVariantList& row) {
        if (!row.value(0).isNull())
            last = gaps->shown(row.value(0).toInt()) - 1;
        else if (!row.value(1).isNull())
            last = gaps->shown(row.value(1).toInt());
    });
    return last;
}

ExamTable::Batch::Batch(ExamTable& table) : m_table(table), m_active(table.m_store.begin()) {}

ExamTable::Batch::~Batch()
{
    if (m_active)
        m_table.m_store.rollback();
}

bool ExamTable::Batch::commit()
{
    const bool ok = m_active && m_table.m_store.commit();
    m_active = false;
    return ok;
}

QString ExamTable::lastError() const
{
    return m_store.lastError();
}

AppendedRows ExamTable::append(const Examination& exam)
{
    SqlStore& store = m_store;
    AppendedRows result;
    // Without a date there is no year or month to file the examination under.
    if (!exam.time.isValid())
        return {};
    const QDate date = exam.time.date();
    const QString year = yearText(date);
    const QString month = monthText(date);

    RecordStore::Transaction transaction(store);
    // Saves from several workstations follow one another: each reads the
    // last year and month and the end of the table as the one before left
    // them.
    if (!transaction.active() || !store.lockChanges())
        return {};
    // Under the lock: a save of the same examination made before (its
    // answer lost on the way) is the row it made, and nothing is added.
    qint64 storedKey = 0;
    if (!findExamination(exam.examId, &storedKey))
        return {};
    if (storedKey > 0)
        return storedAt(store, storedKey, false);

    // Only the last year and its last month are compared with the date.
    bool ok = true;
    const LastNode lastYear = lastChild(store, -1, &ok);
    if (!ok)
        return {};
    LastNode lastMonth;
    if (lastYear.found) {
        lastMonth = lastChild(store, lastYear.index, &ok);
        if (!ok)
            return {};
    }

    qint64 number = 0;
    if (!store.exec(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2").arg(quoteField(kItemNumber), mainTable()),
                    {}, [&](const QVariantList& row) { number = row.value(0).toLongLong(); }))
        return {};
    // New rows are stored after every row and every gap, which together
    // cover 0 .. rows + holes - 1: one look-up in the index, not a count.
    const auto gaps = itemgaps::GapMap::load(store);
    if (!gaps)
        return {};
    int rows = gaps->end();
    if (!store.exec(QStringLiteral("SELECT max(%1) FROM %2").arg(quoteField(kItemIndex), mainTable()), {},
                    [&](const QVariantList& row) {
                        if (!row.value(0).isNull())
                            rows = std::max(rows, row.value(0).toInt() + 1);
                    }))
        return {};

    int yearIndex = lastYear.index;
    bool newMonth = false;
    if (!lastYear.found || lastYear.text != year) {
        yearIndex = rows;
        if (!appendFolder(store, ++number, rows++, -1, year))
            return {};
        result.yearIndex = yearIndex;
        newMonth = true;
    }
    int monthIndex = lastMonth.index;
    if (newMonth || !lastMonth.found || lastMonth.text != month) {
        monthIndex = rows;
        if (!appendFolder(store, ++number, rows++, yearIndex, month))
            return {};
        result.monthIndex = monthIndex;
    }

    // The tree's fields, then every field a save stores, as the field table
    // makes them from the examination.
    const bool male = fieldtable::find(kSex)->stored(exam).toInt() == Male;
    const int patientIndex = rows;
    QList<QPair<QString, QVariant>> values = {
        {kItemNumber, ++number},
        {kItemIndex, patientIndex},
        {kParentIndex, monthIndex},
        {kItemName, patientNodeText(date, exam.name)},
        {kImageIndex, int(male ? MaleImage : FemaleImage)},
        {kSelectedImageIndex, int(male ? MaleSelectedImage : FemaleSelectedImage)},
    };
    for (const fieldtable::Field& field : fieldtable::fields()) {
        if (field.stored)
            values.append({field.name, field.stored(exam)});
    }
    if (!store.addRecord(values))
        return {};
    if (searchindex::exists(store) && !indexAppended(store, yearIndex))
        return {};
    // The keys of the rows just appended, newest first.
    struct {
        qint64 year = 0, month = 0, patient = 0;
    } keys;
    {
        QList<qint64> newest;
        const int appended = 1 + (result.monthIndex >= 0 ? 1 : 0) + (result.yearIndex >= 0 ? 1 : 0);
        if (!store.exec(QStringLiteral("SELECT id FROM %1 ORDER BY id DESC LIMIT ?").arg(mainTable()), {appended},
                        [&](const QVariantList& row) { newest << row.value(0).toLongLong(); })
            || newest.size() != appended)
            return {};
        keys.patient = newest.value(0);
        keys.month = result.monthIndex >= 0 ? newest.value(1) : 0;
        keys.year = result.yearIndex >= 0 ? newest.value(2) : 0;
    }
    // The file's trail has the save (a department database's trigger writes its own).
    if (!store.sharedByWorkstations() && !trail::recordSaved(store, keys.patient, exam))
        return {};
    if (!store.announceChange())
        return {};
    if (!transaction.commit()) {
        // Lost on the way, the commit may have been kept or not: the
        // identity tells, once the connection is made again. A question
        // that cannot be asked leaves the failure; the next save of the
        // same examination asks again under the lock.
        qint64 key = 0;
        if (!store.inTransaction() && findExamination(exam.examId, &key) && key > 0)
            return storedAt(store, key, true);
        return {};
    }

    const auto shown = [&](int stored) { return stored < 0 ? stored : gaps->shown(stored); };
    result.yearKey = keys.year;
    result.monthKey = keys.month;
    result.patientKey = keys.patient;
    result.ok = true;
    result.yearIndex = shown(result.yearIndex);
    result.monthIndex = shown(result.monthIndex);
    result.patientIndex = shown(patientIndex);
    result.parentIndex = shown(monthIndex);
    return result;
}

} // namespace wolan

namespace wolan {

ExamTable::ExamTable(SqlStore& store) : m_store(store) {}

ExamTable::ExamTable(std::unique_ptr<SqlStore> store) : m_owned(std::move(store)), m_store(*m_owned) {}

ExamTable::~ExamTable() = default;

namespace {

// A database newer than this program is not read or written by it: who
// knows what its rows mean now.
std::unique_ptr<ExamTable> unlessNewer(std::unique_ptr<SqlStore> store, QString* error)
{
    if (!store)
        return nullptr;
    int version = 0;
    if (!migrations::storedVersion(*store, &version)) {
        if (error)
            *error = QStringLiteral("cannot read the schema version: %1").arg(store->lastError());
        return nullptr;
    }
    if (version > migrations::kCurrentVersion) {
        if (error)
            *error = migrations::newerRefusal(version);
        return nullptr;
    }
    return std::make_unique<ExamTable>(std::move(store));
}

} // namespace

std::unique_ptr<ExamTable> ExamTable::open(const QString& path, QString* error)
{
    if (serveraddress::isServerAddress(path))
        return unlessNewer(ServerStore::open(path, kExaminationDatabaseName, error), error);
    return unlessNewer(RecordStore::open(path, kExaminationDatabaseName, RecordStore::Sharing::Exclusive, error), error);
}

std::unique_ptr<ExamTable> ExamTable::createAndOpen(const QString& path, const QString& name, QString* error)
{
    if (!schema::createDatabase(path, error))
        return nullptr;
    if (serveraddress::isServerAddress(path)) {
        std::unique_ptr<SqlStore> server = ServerStore::open(path, name, error);
        return server ? std::make_unique<ExamTable>(std::move(server)) : nullptr;
    }
    auto store = RecordStore::open(path, name, RecordStore::Sharing::Exclusive, error);
    return store ? std::make_unique<ExamTable>(std::move(store)) : nullptr;
}

QString ExamTable::path() const
{
    return m_store.path();
}

bool ExamTable::shared() const
{
    return m_store.sharedByWorkstations();
}

std::unique_ptr<ChangeWatch> ExamTable::watchChanges() const
{
    return m_store.watchChanges();
}

RecordStore* ExamTable::fileStore() const
{
    return m_store.fileStore();
}

} // namespace wolan
