#include "tool/examination_file.h"

#include "tool/command.h"

#include "records/database_open.h"

namespace wolan::tool {

std::unique_ptr<ExamTable> openExaminationFile(const QString& path, bool allowOlderSchema, QString* error)
{
    // No question is asked here: an older database is upgraded only by the
    // upgrade subcommand or the workstation's login.
    OpenOutcome outcome = openExaminationDatabase(path, QString(), OpenCallbacks {});
    switch (outcome.status) {
    case OpenOutcome::Opened:
        return std::move(outcome.table);
    case OpenOutcome::UpgradeDeclined:
        if (allowOlderSchema)
            return std::move(outcome.table);
        *error = QStringLiteral("%1 has an older schema; upgrade it first with: wolanws-tool upgrade %1").arg(shownPath(path));
        return nullptr;
    case OpenOutcome::Failed:
        break;
    }
    *error = QStringLiteral("cannot open %1: %2").arg(shownPath(path), outcome.error);
    return nullptr;
}

bool parseItemIndex(const QString& text, int* index)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0)
        return false;
    *index = value;
    return true;
}

qint64 examinationKeyAt(const ExamTable& table, int index, QString* error)
{
    const std::optional<TableRow> row = table.row(index, RowFields::Tree);
    if (!row) {
        *error = QStringLiteral("no row has 项目索引 %1").arg(index);
        return 0;
    }
    if (table.nodeKind(index) != NodeKind::Patient) {
        *error = QStringLiteral("项目索引 %1 is a year or a month, not an examination").arg(index);
        return 0;
    }
    return row->key;
}

} // namespace wolan::tool
