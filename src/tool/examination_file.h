#pragma once
// Opening an examination database for a subcommand the way the workstation
// opens it (held exclusively, the schema checked), and reading a 项目索引
// from the command line.
#include "records/exam_table.h"

#include <QString>
#include <memory>

namespace wolan::tool {

// Null with a one-line reason in `error` when the file cannot be opened or
// is not an examination database. A database of an older schema is opened
// as it is when `allowOlderSchema`, else refused with a hint to upgrade it.
std::unique_ptr<ExamTable> openExaminationFile(const QString& path, bool allowOlderSchema, QString* error);

// A whole number of 0 or more.
bool parseItemIndex(const QString& text, int* index);

// The key of the examination (patient row) at 项目索引 `index`; 0 with the
// reason in `error` when no row is there or it is a year or month.
qint64 examinationKeyAt(const ExamTable& table, int index, QString* error);

} // namespace wolan::tool
