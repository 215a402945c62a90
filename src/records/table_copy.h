#pragma once
// Copying every examination between two examination tables, a ".edb" file
// and a department database in either direction: rows in table order with
// every field, 项目索引 and 父项索引 as readers see them, pictures kept.
#include "records/exam_table.h"

#include <QString>
#include <functional>

namespace wolan {

// Appends every row of `from` to `to`, which must be empty, in one
// transaction of `to` (a failure leaves it empty), then builds the search
// index of a file. `progress` hears the rows copied so far out of all.
bool copyTable(const ExamTable& from, ExamTable& to, QString* error,
               const std::function<void(int done, int total)>& progress = {});

} // namespace wolan
