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
// On a department database (the server engine) the same entries live in
// one table of the server's own full-text vectors instead, asked with the
// same queries: see search_index_server.h. Every function here serves
// either engine.
//
// Every change here runs inside the caller's transaction, so the index
// changes together with the rows it indexes.
#include "records/exam_table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace wolan {
class SqlStore;
}

namespace wolan::searchindex {

// The statements creating the registry (IF NOT EXISTS): run by the schema
// when a database is made or upgraded.
QStringList statements();
// Whether the database has the index (its registry).
bool exists(const SqlStore& store);

// Indexes a patient row (its Texts fields read) under the year row with
// key `yearKey`, making the year's part when it has none yet.
bool addRow(SqlStore& store, const TableRow& row, qint64 yearKey);
// Takes patient rows (as they are still stored, Texts fields read) out of
// the part of the year row `yearKey`.
bool removeRows(SqlStore& store, const QList<TableRow>& rows, qint64 yearKey);
// A whole year row is deleted: its part leaves the registry (one row); its
// table stays behind until dropOneDeadPart.
bool forgetYear(SqlStore& store, qint64 yearKey);
// Builds the index of every patient row from nothing (the upgrade):
// `progress` gets (rows done, rows in all) now and then.
bool build(SqlStore& store, const std::function<void(int done, int total)>& progress = {});
// Drops one part table that no registry row names; *dropped tells whether
// there was one. False on an SQL error.
bool dropOneDeadPart(SqlStore& store, bool* dropped);
// Empty when the index agrees with the rows (every patient row indexed once
// in its year's part, no other entry, each part intact), else names the
// first disagreement.
QString problem(const SqlStore& store);

// --- The rows and their parts.
// A patient row is any row that is not a folder row (图片索引 below 4); a
// year row is a row with 父项索引 -1. The part of a patient row is that of
// the nearest year row before it by key, year key 0 for patient rows
// before every year row (a damaged table).

// --- Reading the index.
// The keys (ascending) of the patient rows whose entry matches the index
// query `expression` (FTS5 syntax over the columns below), through every
// part in year order. False without an index or on an error.
bool matchingKeys(const SqlStore& store, const QString& expression, QList<qint64>* keys);

// --- The spelling, for the entries and the queries.
// The 14 items the keyword search reads, in the order of their columns
// c0..c13 (the order of search::allItemTexts).
enum Item {
    ItemName, Name, Sex, AgeUnit, Age, AddressKind, Address, Department, Findings, Conclusion, Remark,
    Referrer, Examiner, Time, kItemCount
};
// The texts of a row's items: numbers in decimal, the date-time as
// dateTimeText gives it.
QStringList itemTexts(const TableRow& row);
// "2015年3月10日9时5分": the date-time as the keyword search reads it (the
// time down to its last part that is not 0); empty for an empty one.
QString dateTimeText(const ExamTime& time);
// A text spelled as the index holds it: one ASCII token per code point
// after simple case folding (the folded code point in lowercase hex), every
// character a token, blanks and punctuation included. A surrogate that is
// not half of a pair is a code point of its own.
QString spelling(const QString& text);
// The tokens of a row's mark column: "r", then "s1", "s2" or "sx" for its
// stored 性别 (1, 2, any other).
QString markOf(const TableRow& row);
// The phrase query of a text: its spelling in double quotes. Matches an
// entry whose item holds the text, letter case ignored by simple folding.
QString phrase(const QString& text);
// The phrase limited to one item's column: "c9 : \"...\"".
QString phraseIn(Item item, const QString& text);
// Every entry ("mark : r"), and the entries of rows whose stored 性别 is
// exactly `sex` (1, 2; any other value: the mark of the others).
QString everyEntry();
QString sexEntries(int sex);

} // namespace wolan::searchindex
