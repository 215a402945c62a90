// Reading rows of the examination table into TableRow values: one reader
// for single rows, the tree build and the batched scans of search and
// export. It reads each row in place (RecordStore::query): a scan of the
// whole table reads a hundred thousand rows, and going through variants
// would cost more than the reading.
#include "records/exam_table.h"

#include "platform/record_store.h"
#include "records/exam_table_sql.h"
#include "records/item_gaps.h"
#include "records/schema.h"

namespace wolan {

using namespace schema;

namespace {

// Whether the row's hospital identifiers are read: a whole row, from a
// table that has them (one not yet upgraded is read without).
bool readsIdentifiers(const SqlStore& store, RowFields fields)
{
    return fields == RowFields::Everything && !store.fieldName(kStudyUid).isEmpty();
}

QStringList columnsOf(RowFields fields, bool identifiers)
{
    QStringList names = {kItemIndex, kParentIndex, kImageIndex, kSelectedImageIndex, kItemName};
    if (fields != RowFields::Tree)
        names << kName << kSex;
    if (fields != RowFields::Tree && fields != RowFields::TreeAndName)
        names << kReferrer << kExaminer;
    if (fields == RowFields::Texts || fields == RowFields::Everything)
        names << kAgeUnit << kAge << kAddressKind << kAddress << kDepartment << kFindings << kConclusion
              << kRemark << kTime;
    if (fields == RowFields::Everything)
        names << kExpanded << kPicture;
    if (identifiers)
        names << kPatientId << kAccessionNumber << kStudyUid;
    return names;
}

// The long texts and the picture live in the second table.
bool needsLongFields(RowFields fields)
{
    return fields == RowFields::Texts || fields == RowFields::Everything;
}

// Fills `r` from the row's columns: id first, then columnsOf(fields, identifiers).
void fill(TableRow& r, const RecordStore::RowReader& in, RowFields fields, bool identifiers)
{
    const auto intAt = [&in](int column) { return int(in.integer(column)); };
    r.key = in.integer(0);
    r.itemIndex = intAt(1);
    r.parentIndex = intAt(2);
    r.image = intAt(3);
    r.selectedImage = intAt(4);
    r.itemName = in.text(5);
    if (fields == RowFields::Tree)
        return;
    Examination& e = r.exam;
    e.name = in.text(6);
    e.sex = intAt(7);
    if (fields == RowFields::TreeAndName)
        return;
    e.referrer = in.text(8);
    e.examiner = in.text(9);
    if (fields == RowFields::TreeAndPeople)
        return;
    e.ageUnit = intAt(10);
    e.age = in.text(11);
    e.addressKind = intAt(12);
    e.address = in.text(13);
    e.department = in.text(14);
    e.findings = in.text(15);
    e.conclusion = in.text(16);
    e.remark = in.text(17);
    if (fields == RowFields::Texts) {
        e.time = ExamTime::fromStored(in.text(18));
        return;
    }
    // A single row for a page: the date-time read as fully as the page
    // shows it.
    e.time = RecordStore::dateTimeFromSql(in.isNull(18) ? QVariant() : QVariant(in.text(18)));
    r.expanded = in.integer(19) != 0;
    e.picture = in.bytes(20);
    if (identifiers) {
        e.patientId = in.text(21);
        e.accessionNumber = in.text(22);
        e.studyUid = in.text(23);
    }
}

QString dayText(int dayKey)
{
    return QStringLiteral("%1-%2-%3")
        .arg(dayKey / 10000, 4, 10, QLatin1Char('0'))
        .arg(dayKey / 100 % 100, 2, 10, QLatin1Char('0'))
        .arg(dayKey % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

namespace tablesql {

bool hasTable(const SqlStore& store, const QString& name)
{
    bool found = false;
    const QString sql = store.engine() == SqlStore::Engine::File
        ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?")
        : QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = ?");
    store.exec(sql, {name}, [&](const QVariantList&) { found = true; });
    return found;
}

QString withLongFields(const SqlStore& store)
{
    // On the server the long fields are looked up row by row (LIMIT keeps
    // the planner from flattening it): a merge join would read the long
    // table from its start for every batch of a scan.
    const QString join = store.engine() == SqlStore::Engine::Server
        ? QStringLiteral("%1 LEFT JOIN LATERAL (SELECT * FROM %2 WHERE rid = %1.id LIMIT 1) AS l ON true")
        : QStringLiteral("%1 LEFT JOIN %2 ON rid = id");
    return join.arg(QLatin1String(SqlStore::kMainTable), QLatin1String(SqlStore::kLargeTable));
}

bool selectRows(const SqlStore& store, RowFields fields, const QString& where, QVariantList values, int limit,
                const std::function<void(const TableRow&)>& row)
{
    // The tables themselves, not the view: the stored 项目索引 is translated
    // here once per row instead of by a subquery per row.
    const auto gaps = itemgaps::GapMap::load(store);
    if (!gaps)
        return false;
    const bool identifiers = readsIdentifiers(store, fields);
    QString list = QStringLiteral("id");
    for (const QString& name : columnsOf(fields, identifiers))
        list += QStringLiteral(", ") + quoteField(name);
    const QString source = needsLongFields(fields) ? withLongFields(store) : QLatin1String(RecordStore::kMainTable);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(list, source);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY id");
    if (limit >= 0) {
        sql += QStringLiteral(" LIMIT ?");
        values << limit;
    }
    // One row value, refilled for each row: a scan makes no row of its own per row.
    TableRow r;
    return store.query(sql, values, [&](const RecordStore::RowReader& in) {
        fill(r, in, fields, identifiers);
        if (!gaps->empty()) {
            r.itemIndex = gaps->shown(r.itemIndex);
            r.parentIndex = gaps->shown(r.parentIndex);
        }
        row(r);
    });
}

} // namespace tablesql

std::optional<TableRow> ExamTable::row(int itemIndex, RowFields fields) const
{
    const auto gaps = itemgaps::GapMap::load(m_store);
    if (!gaps || itemIndex < 0)
        return std::nullopt;
    std::optional<TableRow> found;
    tablesql::selectRows(m_store, fields,
                         QStringLiteral("id = (SELECT id FROM %1 WHERE %2 = ? ORDER BY id LIMIT 1)")
                             .arg(QLatin1String(RecordStore::kMainTable), quoteField(kItemIndex)),
                         {gaps->stored(itemIndex)}, -1, [&](const TableRow& r) { found = r; });
    return found;
}

bool ExamTable::forEachRow(RowFields fields, const std::function<void(const TableRow&)>& row) const
{
    return tablesql::selectRows(m_store, fields, QString(), {}, -1, row);
}

bool ExamTable::readRows(RowFields fields, qint64 afterKey, int limit, const RowFilter& filter,
                         const std::function<void(const TableRow&)>& row) const
{
    QString where = QStringLiteral("id > ?");
    QVariantList values = {afterKey};
    if (filter.patientsOnly)
        where += QStringLiteral(" AND %1 < %2").arg(quoteField(kImageIndex)).arg(int(FolderImage));
    if (filter.firstDay != 0 || filter.lastDay != 0) {
        where += QStringLiteral(" AND substr(%1, 1, 10) BETWEEN ? AND ?").arg(quoteField(kTime));
        values << dayText(filter.firstDay) << dayText(filter.lastDay);
    }
    return tablesql::selectRows(m_store, fields, where, values, limit, row);
}

} // namespace wolan

namespace wolan {

using namespace schema;

bool ExamTable::readFolderRows(RowFields fields, const std::function<void(const TableRow&)>& row) const
{
    return tablesql::selectRows(m_store, fields, QStringLiteral("%1 >= %2").arg(quoteField(kImageIndex)).arg(int(FolderImage)),
                                {}, -1, row);
}

bool ExamTable::readItemRange(int first, int last, RowFields fields,
                              const std::function<void(const TableRow&)>& row) const
{
    if (last < first)
        return true;
    const auto gaps = itemgaps::GapMap::load(m_store);
    if (!gaps)
        return false;
    return tablesql::selectRows(m_store, fields, QStringLiteral("%1 BETWEEN ? AND ?").arg(quoteField(kItemIndex)),
                                {gaps->stored(first), gaps->stored(last)}, -1, row);
}

} // namespace wolan
