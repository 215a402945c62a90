#pragma once
// Inside the records layer only: the one reader that turns rows of the
// examination table into TableRow values, for the parts of ExamTable that
// live in several files.
#include "platform/record_store.h"
#include "records/exam_table.h"

#include <QString>
#include <QVariantList>

namespace wolan::tablesql {

// The table of the small fields, where the tree columns live.
inline const QString& mainTable()
{
    static const QString name = QLatin1String(RecordStore::kMainTable);
    return name;
}

// SELECT of the fields' columns (row key first) with an optional WHERE
// clause over the quoted field names, its values bound, in table order, at
// most `limit` rows (-1: all). False on an SQL error or a read that did not
// reach the end.
// Whether the database holds a table of that name.
bool hasTable(const SqlStore& store, const QString& name);

// The table of the small fields joined with the long ones (rid = id), as
// a FROM clause; rows without long ones keep NULLs there.
QString withLongFields(const SqlStore& store);

bool selectRows(const SqlStore& store, RowFields fields, const QString& where, QVariantList values, int limit,
                const std::function<void(const TableRow&)>& row);
// The same, each row's key first given to `wanted`: a row it refuses is
// passed over before any of its columns is read.
bool selectRows(const SqlStore& store, RowFields fields, const QString& where, QVariantList values, int limit,
                const std::function<bool(qint64 key)>& wanted, const std::function<void(const TableRow&)>& row);

} // namespace wolan::tablesql
