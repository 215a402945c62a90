#pragma once
// The trail of an examination table (revisions, events, signatures) copied
// with its rows into another database, so that a department made from a
// ".edb" (or a ".edb" made from the department) keeps who wrote, changed,
// signed and deleted what, and when.
#include "platform/sql_store.h"

#include <QString>

namespace wolan::trail {

// After every row of `source` was appended to `target` in key order (the
// copy's keys ascending as the source's): appends the source's trail rows
// to the target's, each examination key turned into its copy's (a key of a
// row that is gone stays as it was; its story is found by 检查标识), the
// moments as they were. Inside the caller's transaction; nothing to do when
// either side has no trail. False with the reason in `why`.
bool copyTrail(SqlStore& source, SqlStore& target, QString* why);

} // namespace wolan::trail
