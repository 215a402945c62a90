#pragma once
// The search index kept inside the examination database: an FTS5 table per
// year row (a "part"), listed in the registry table search_index_parts, with
// one entry per patient row (rowid = the row's key). Each of the 14 items
// the keyword search reads is one column, spelled one token per case-folded
// code point, so a keyword of any length, one character included, is a
// phrase query and a match never spans two items. Deleting a whole year
// only takes its part out of the registry; the part's table is dropped
// later by the idle upkeep, so the deletion costs nothing per indexed row.
//
// Every change here runs inside the caller's transaction, so the index
// changes together with the rows it indexes.
#include "records/exam_table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace wolan {
class RecordStore;
}

namespace wolan::searchindex {

// The statements creating the registry (IF NOT EXISTS): run by the schema
// when a database is made or upgraded.
QStringList statements();
// Whether the database has the index (its registry).
bool exists(const RecordStore& store);

// Indexes a patient row (its Texts fields read) under the year row with
// key `yearKey`, making the year's part when it has none yet.
bool addRow(RecordStore& store, const TableRow& row, qint64 yearKey);
// Takes patient rows (as they are still stored, Texts fields read) out of
// the part of the year row `yearKey`.
bool removeRows(RecordStore& store, const QList<TableRow>& rows, qint64 yearKey);
// A whole year row is deleted: its part leaves the registry (one row); its
// table stays behind until dropOneDeadPart.
bool forgetYear(RecordStore& store, qint64 yearKey);
// Builds the index of every patient row from nothing (the upgrade):
// `progress` gets (rows done, rows in all) now and then.
bool build(RecordStore& store, const std::function<void(int done, int total)>& progress = {});
// Drops one part table that no registry row names; *dropped tells whether
// there was one. False on an SQL error.
bool dropOneDeadPart(RecordStore& store, bool* dropped);
// Empty when the index agrees with the rows (every patient row indexed once
// in its year's part, no other entry, each part intact), else names the
// first disagreement.
QString problem(const RecordStore& store);

} // namespace wolan::searchindex
