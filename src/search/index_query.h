#pragma once
// The record search's rules written as a query tree of the search index
// (see records/search_index_query.h): which patient rows the index gives for the five
// boxes, and whether those are exactly the rows rowMatches passes or a
// superset of them that each has to be tested.
//
// Why the index can be exact: it holds every item spelled one token per
// case-folded code point, so a phrase of a part's folded code points finds
// the items that hold the part with letter case ignored. A part that is
// "fold-stable" (no character of it has a case partner, and no other code
// point folds to any of its characters) holds the same in an item with and
// without folding, so for such parts the case-sensitive tests (name,
// referrer, examiner, a keyword without letters) are answered exactly too.
#include "records/search_index_query.h"
#include "search/search_rules.h"

#include <QString>

namespace wolan::search {

struct IndexQuery {
    enum class Use {
        Index,     // ask the index with `expression`
        NoPatient, // no patient row can pass: only the folder rows are tested
        FullScan,  // the index narrows nothing: read every row
    };
    Use use = Use::FullScan;
    searchindex::Query expression; // the index query (Use::Index)
    // The rows the index gives are exactly those that pass; otherwise each
    // is read with the fields the rules need and tested.
    bool exact = false;
};

// The index query of input that checkInput accepted.
IndexQuery indexQueryFor(const SearchInput& input);

// Whether the index answers the part exactly (see above).
bool isFoldStable(const QString& part);

} // namespace wolan::search
