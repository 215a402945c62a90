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

} // namespace wolan::tool
