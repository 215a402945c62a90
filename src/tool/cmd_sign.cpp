// wolanws-tool sign ADDRESS INDEX: 审核签名 of the examination at INDEX, as
// the role in the address; the server takes who and when. Refused (one
// line, nothing changed) for a doctor who is not a reviewer and on a file.
#include "tool/command.h"
#include "tool/examination_file.h"

namespace wolan::tool {

namespace {

int runSign(const QStringList& args)
{
    int index = -1;
    if (args.size() != 2 || !parseItemIndex(args[1], &index))
        return fail(QStringLiteral("usage: wolanws-tool sign ADDRESS INDEX"), 2);
    QString error;
    const auto opened = openExaminationFile(args[0], false, &error);
    if (!opened)
        return fail(error);
    ExamTable& table = *opened;
    const qint64 key = examinationKeyAt(table, index, &error);
    if (key == 0)
        return fail(error);
    const RevisionResult result = table.sign(key);
    if (result.refused)
        return fail(result.error);
    if (!result.ok)
        return fail(QStringLiteral("cannot sign in %1, nothing was changed: %2").arg(shownPath(args[0]), result.error));
    print(QStringLiteral("signed 项目索引 %1 revision %2\n").arg(result.itemIndex).arg(result.revision));
    return 0;
}

const bool registered = registerCommand({"sign", "ADDRESS INDEX", runSign});

} // namespace

} // namespace wolan::tool
