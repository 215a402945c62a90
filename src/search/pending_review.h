#pragma once
// The "待审核" list of the search group: the examinations of a department
// database that wait for a reviewer's signature (never signed, or amended
// since their signature), newest first, as lines of the results list.
#include "search/record_search.h"

#include <QList>

namespace wolan::search {

// The examinations awaiting a signature as results numbered from 1,
// newest first, each with its tree path. None on a file. False when the
// table could not be read (`results` then holds nothing).
bool pendingReviewResults(const ExamTable& table, QList<SearchResult>* results);

} // namespace wolan::search
