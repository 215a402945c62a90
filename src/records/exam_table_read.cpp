// Reading rows of the examination table into TableRow values: one reader
// for single rows, the tree build and the batched scans of search and
// export. It reads each row in place (RecordStore::query): a scan of the
// whole table reads a hundred thousand rows, and going through variants
// would cost more than the reading. Which columns a read takes, and where
// each goes, comes from the field table, by column name.
#include "records/exam_table.h"

#include "platform/record_store.h"
#include "records/exam_table_sql.h"
#include "records/field_table.h"
#include "records/item_gaps.h"
#include "records/schema.h"

namespace wolan {

using namespace schema;

namespace {

// The long texts and the picture live in the second table.
bool needsLongFields(RowFields fields)
{
    return fields == RowFields::Texts || fields == RowFields::Everything;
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
    return store.hasTable(name);
}

QString withLongFields(const SqlStore& store)
{
    return store.withLongFields();
}

bool selectRows(const SqlStore& store, RowFields fields, const QString& where, QVariantList values, int limit,
                const std::function<void(const TableRow&)>& row)
{
    return selectRows(store, fields, where, std::move(values), limit, {}, row);
}

bool selectRows(const SqlStore& store, RowFields fields, const QString& where, QVariantList values, int limit,
                const std::function<bool(qint64 key)>& wanted, const std::function<void(const TableRow&)>& row)
{
    // The tables themselves, not the view: the stored 项目索引 is translated
    // here once per row instead of by a subquery per row.
    const auto gaps = itemgaps::GapMap::load(store);
    if (!gaps)
        return false;
    // The columns by name, from the field table, resolved once for the query.
    const fieldtable::ReadColumns columns(store, fields);
    QString list = QStringLiteral("id");
    for (const QString& name : columns.names())
        list += QStringLiteral(", ") + name;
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
        r.key = in.integer(0);
        if (wanted && !wanted(r.key))
            return;
        columns.fill(r, in);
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
