#pragma once
// The search index kept inside the examination database, one interface
// over its two kinds:
//  - the ".edb" file's: an FTS5 table per year row (a "part"), listed in
//    the registry table search_index_parts, with one entry per patient row
//    (rowid = the row's key). Each of the 14 items the keyword search reads
//    is one column, spelled one token per case-folded code point, so a
//    keyword of any length, one character included, is a phrase query and
//    a match never spans two items. Deleting a whole year only takes its
//    part out of the registry; the part's table is dropped later by the
//    idle upkeep, so the deletion costs nothing per indexed row.
//  - a department database's: one table of the server's own full-text
//    vectors holding the same tokens (search_index_server.h).
// The kind is chosen once, by SearchIndex::of, from the store; the queries
// come as a tree (search_index_query.h) that each kind translates into its
// own language, and both give the same keys.
//
// Every change here runs inside the caller's transaction, so the index
// changes together with the rows it indexes.
#include "records/exam_table.h"
#include "records/search_index_query.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace wolan {
class SqlStore;
}

namespace wolan::searchindex {

// A token of either index: a code point spelled in lowercase hex, each
// digit handed to `put` (the file's writes a QString, the server's builds
// its vectors in bytes).
template <typename Put>
void spellToken(char32_t c, Put put)
{
    static const char digits[] = "0123456789abcdef";
    char buffer[8];
    int n = 0;
    do {
        buffer[n++] = digits[c & 0xF];
        c >>= 4;
    } while (c != 0);
    while (n > 0)
        put(buffer[--n]);
}

// --- The rows and their parts.
// A patient row is any row that is not a folder row (图片索引 below 4); a
// year row is a row with 父项索引 -1. The part of a patient row is that of
// the nearest year row before it by key, year key 0 for patient rows
// before every year row (a damaged table).

class SearchIndex {
public:
    virtual ~SearchIndex() = default;

    // The index that databases of this store's kind keep.
    static const SearchIndex& of(const SqlStore& store);

    // The statements creating the index's tables (IF NOT EXISTS): run by
    // the schema when a database is made or upgraded.
    virtual QStringList statements() const = 0;
    // Whether the database has the index.
    virtual bool exists(const SqlStore& store) const = 0;

    // Indexes a patient row (its Texts fields read) under the year row with
    // key `yearKey`.
    virtual bool addRow(SqlStore& store, const TableRow& row, qint64 yearKey) const = 0;
    // Takes patient rows (as they are still stored, Texts fields read) of
    // the year row `yearKey` out of the index.
    virtual bool removeRows(SqlStore& store, const QList<TableRow>& rows, qint64 yearKey) const = 0;
    // A whole year row is deleted: its entries leave the index.
    virtual bool forgetYear(SqlStore& store, qint64 yearKey) const = 0;
    // Builds the index of every patient row from nothing (the upgrade, a
    // copy): `progress` gets (rows done, rows in all) now and then.
    virtual bool build(SqlStore& store, const std::function<void(int done, int total)>& progress) const = 0;
    // Drops one piece left behind by forgetYear; *dropped tells whether
    // there was one. False on an SQL error.
    virtual bool dropOneDeadPart(SqlStore& store, bool* dropped) const = 0;
    // Empty when the index agrees with the rows (every patient row indexed
    // once under its year, no other entry, the index intact), else names
    // the first disagreement.
    virtual QString problem(const SqlStore& store) const = 0;
    // The keys (ascending) of the patient rows whose entry matches
    // `query`. False without an index or on an error.
    virtual bool matchingKeys(const SqlStore& store, const Query& query, QList<qint64>* keys) const = 0;
};

// The file's index.
const SearchIndex& fileIndex();

// --- The same, each on the index of the store's kind.
// The file's statements (a department database makes its own, see
// search_index_server.h).
QStringList statements();
bool exists(const SqlStore& store);
bool addRow(SqlStore& store, const TableRow& row, qint64 yearKey);
bool removeRows(SqlStore& store, const QList<TableRow>& rows, qint64 yearKey);
bool forgetYear(SqlStore& store, qint64 yearKey);
bool build(SqlStore& store, const std::function<void(int done, int total)>& progress = {});
bool dropOneDeadPart(SqlStore& store, bool* dropped);
QString problem(const SqlStore& store);
bool matchingKeys(const SqlStore& store, const Query& query, QList<qint64>* keys);

// --- The spelling, for the entries and the queries.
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
// The file index's FTS5 expression of a query over the columns c0..c13
// and mark: a phrase is its spelling in double quotes ("c9 : \"...\"" in
// one item), the entries of a sex "mark : s1", every entry "mark : r".
QString fts5Expression(const Query& query);

} // namespace wolan::searchindex
