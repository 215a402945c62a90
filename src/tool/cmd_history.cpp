// wolanws-tool history FILE|ADDRESS INDEX: the story of the examination at
// INDEX, one line each, tab-separated: first its events (time, who, what,
// revision, and the reason of an amendment), then the earlier contents
// kept (time replaced, who replaced it, "revision-" and how it was
// replaced, its revision, the reason). Who is the role, with the doctor's
// display name after it where one is known; times in local time.
#include "tool/command.h"
#include "tool/examination_file.h"

namespace wolan::tool {

namespace {

QString person(const QString& who, const QString& display)
{
    return display.isEmpty() || display == who ? who : QStringLiteral("%1(%2)").arg(who, display);
}

QString line(const QDateTime& at, const QString& who, const QString& what, int revision, const QString& reason)
{
    QString text = QStringLiteral("%1\t%2\t%3\t%4")
                       .arg(at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), who, what)
                       .arg(revision);
    if (!reason.isEmpty())
        text += QLatin1Char('\t') + QString(reason).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text + QLatin1Char('\n');
}

int runHistory(const QStringList& args)
{
    int index = -1;
    if (args.size() != 2 || !parseItemIndex(args[1], &index))
        return fail(QStringLiteral("usage: wolanws-tool history FILE|ADDRESS INDEX"), 2);
    QString error;
    const auto opened = openExaminationFile(args[0], false, &error);
    if (!opened)
        return fail(error);
    const ExamTable& table = *opened;
    const qint64 key = examinationKeyAt(table, index, &error);
    if (key == 0)
        return fail(error);
    const ExamHistory history = table.history(key);
    if (!history.ok)
        return fail(QStringLiteral("cannot read the history from %1: %2").arg(shownPath(args[0]), table.lastError()));
    QString out;
    for (const ExamEvent& event : history.events)
        out += line(event.at, person(event.who, event.whoDisplay), eventKindName(event.what), event.revision, event.reason);
    for (const ExamRevision& revision : history.revisions)
        out += line(revision.at, person(revision.who, revision.whoDisplay),
                    QStringLiteral("revision-") + eventKindName(revision.kind), revision.revision, revision.reason);
    print(out);
    return 0;
}

const bool registered = registerCommand({"history", "FILE|ADDRESS INDEX", runHistory});

} // namespace

} // namespace wolan::tool
