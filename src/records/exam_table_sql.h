#pragma once
// Inside the records layer only: the one reader that turns rows of the
// examination table into TableRow values, for the parts of ExamTable that
// live in several files.
#include "records/exam_table.h"

#include <QString>
#include <QVariantList>

namespace wolan::tablesql {

// SELECT of the fields' columns (row key first) with an optional WHERE
// clause over the quoted field names, its values bound, in table order, at
// most `limit` rows (-1: all). False on an SQL error or a read that did not
// reach the end.
bool selectRows(const RecordStore& store, RowFields fields, const QString& where, QVariantList values, int limit,
                const std::function<void(const TableRow&)>& row);

} // namespace wolan::tablesql
