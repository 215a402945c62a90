// wolanws-tool count FILE.edb INDEX: the message the record tree's menu
// shows for the day, month or year count of the row whose 项目索引 is
// INDEX, e.g. "此月人数为：3".
#include "records/exam_table.h"
#include "tool/command.h"
#include "tool/examination_file.h"

namespace wolan::tool {

namespace {

int runCount(const QStringList& args)
{
    int index = -1;
    if (args.size() != 2 || !parseItemIndex(args[1], &index))
        return fail(QStringLiteral("usage: wolanws-tool count FILE.edb INDEX"), 2);
    QString error;
    const auto table = openExaminationFile(args[0], true, &error);
    if (!table)
        return fail(error);
    const QString message = table->countMessage(index);
    if (message.isEmpty())
        return fail(QStringLiteral("no row has 项目索引 %1").arg(index));
    print(message + QLatin1Char('\n'));
    return 0;
}

const bool registered = registerCommand({"count", "FILE.edb INDEX", runCount});

} // namespace

} // namespace wolan::tool
