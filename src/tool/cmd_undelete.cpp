// wolanws-tool undelete ADDRESS EXAM_ID: brings back an examination deleted
// earlier, by its 检查标识, from the last content kept with its revisions and
// events (the administrator, with the owner's address, on a department
// database). Prints where it stands again; a refusal is one line and
// changes nothing.
#include "tool/command.h"
#include "tool/examination_file.h"

namespace wolan::tool {

namespace {

int runUndelete(const QStringList& args)
{
    if (args.size() != 2 || args[1].trimmed().isEmpty())
        return fail(QStringLiteral("usage: wolanws-tool undelete ADDRESS EXAM_ID"), 2);
    QString error;
    const auto opened = openExaminationFile(args[0], false, &error);
    if (!opened)
        return fail(error);
    ExamTable& table = *opened;
    const UndeleteResult result = table.undelete(args[1]);
    if (result.refused)
        return fail(result.error);
    if (!result.ok)
        return fail(QStringLiteral("cannot undelete in %1, nothing was changed: %2").arg(shownPath(args[0]), result.error));
    print(QStringLiteral("undeleted 项目索引 %1\n").arg(result.itemIndex));
    return 0;
}

const bool registered = registerCommand({"undelete", "ADDRESS EXAM_ID", runUndelete});

} // namespace

} // namespace wolan::tool
