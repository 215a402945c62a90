#pragma once
// The search index of a department database: one table on the server,
// search_entries, with one entry per patient row: its key, the key of its
// year row, and a full-text vector (tsvector) searched through a GIN index.
//
// The vector holds the very tokens of the file's index (search_index.h),
// each prefixed with its column: "c00".."c13" for the 14 items, "m" for the
// mark, so "c08" + "809d" is 肝 in 描述. Positions restart at 1 in each
// column, so a phrase is an adjacency inside one column. The queries come
// in the file index's syntax and are translated into a tsquery that gives
// the same rows.
//
// A vector keeps at most 256 positions of a token and none past 16383. An
// item beyond that keeps its tokens without positions, and its entry
// carries the lexeme "o": every translated phrase of two tokens or more
// lets such an entry through when it holds the tokens at all, no negated
// one takes it away, and the rows so let through are tested here against
// the query before their keys are given. The keys stay exactly those the
// file's index would give.
//
// Called through the functions of search_index.h, which send a store of
// the server engine here; every change runs inside the caller's
// transaction.
#include "records/exam_table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace wolan {
class SqlStore;
}

namespace wolan::searchindex::server {

// The statements making the table and its indexes (IF NOT EXISTS), run
// with the record layer's other tables when a department database is made.
QStringList statements();
bool exists(const SqlStore& store);

bool addRow(SqlStore& store, const TableRow& row, qint64 yearKey);
bool removeRows(SqlStore& store, const QList<TableRow>& rows);
// Takes out the entries of the year row `yearKey`: a cost per entry,
// where the file's index drops a whole part later.
bool forgetYear(SqlStore& store, qint64 yearKey);
bool build(SqlStore& store, const std::function<void(int done, int total)>& progress);
QString problem(const SqlStore& store);
bool matchingKeys(const SqlStore& store, const QString& expression, QList<qint64>* keys);

} // namespace wolan::searchindex::server
