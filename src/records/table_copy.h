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

// Copies every row of `from` into the examination database at `target`: a
// new ".edb" file (replacing one there), or a department database that
// holds no record table (the tables are made) or an empty one of today's
// schema (as its set-up script leaves it). On a server the tables and the
// rows are one transaction: an interrupted copy leaves the database as it
// was. A database holding rows is refused, the number in the message.
bool copyIntoDatabase(const ExamTable& from, const QString& target, QString* error,
                      const std::function<void(int done, int total)>& progress = {});

} // namespace wolan
