#pragma once
// Proof of the tree-in-table invariants of an examination database.
#include "platform/record_store.h"

#include <QString>

namespace wolan {

struct CheckResult {
    bool ok = false;
    int rows = 0;
    int patients = 0;
    QString problem; // names the first row that breaks which rule
};

// Checks the 25 fields and their kinds, then every row: pre-order, 项目索引
// equal to the position, parents before children and of the right kind,
// folder and patient images, 项目编号 increasing and unique.
CheckResult checkDatabase(const RecordStore& store);

} // namespace wolan
