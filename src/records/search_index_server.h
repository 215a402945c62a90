#pragma once
// The search index of a department database: one table on the server,
// search_entries, with one entry per patient row: its key, the key of its
// year row, and a full-text vector (tsvector) searched through a GIN index.
//
// The vector holds the very tokens of the file's index (search_index.h),
// each prefixed with its column: "c00".."c13" for the 14 items, "m" for the
// mark, so "c08" + "809d" is 肝 in 描述. Positions restart at 1 in each
// column, so a phrase is an adjacency inside one column. A query tree is
// translated into a tsquery that gives the same rows as the file's FTS5
// expression of the same tree.
//
// Beside them, without positions, each pair of tokens side by side in an
// item, prefixed "a" (any item), so that a phrase of two characters over
// all items is one lexeme, tested at no position.
//
// A vector keeps at most 256 positions of a token and none past 16383. An
// item beyond that keeps its tokens without positions, and its entry
// carries the lexeme "o": every translated phrase of two tokens or more
// lets such an entry through when it holds the tokens at all, no negated
// one takes it away, and the rows so let through are tested here against
// the query before their keys are given. The keys stay exactly those the
// file's index would give.
//
// Every change runs inside the caller's transaction.
#include "records/search_index.h"

#include <QStringList>

#include <optional>

namespace wolan::searchindex::server {

// The server's kind of index: SearchIndex::of gives it for a department
// database.
const SearchIndex& index();
// Its statements making the table and its indexes (IF NOT EXISTS), run
// with the record layer's other tables when a department database is made.
QStringList statements();
// The server's tsquery of a query tree, as matchingKeys asks the entries'
// vectors: for the benchmark's bare SQL beside the program's search.
// Nullopt when no entry can match.
std::optional<QString> tsqueryOf(const Query& query);

} // namespace wolan::searchindex::server
