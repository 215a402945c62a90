// wolanws-tool amend FILE|ADDRESS INDEX FIELD=VALUE ... [--reason TEXT]:
// 修改 then 记录备案 without the window: the examination at INDEX takes the
// fields given (typed as for save; the rest stay as stored), the content
// before kept as a revision. A signed examination of a department database
// changes only with --reason (an amendment, then waiting for a new
// signature). Prints the examination's 项目索引 and its new revision; a
// refusal is one line and changes nothing.
#include "records/record_saving.h"
#include "records/schema.h"
#include "tool/command.h"
#include "tool/examination_file.h"
#include "tool/field_arguments.h"

#include <QTemporaryDir>

namespace wolan::tool {

namespace {

QString usage()
{
    return QStringLiteral("usage: wolanws-tool amend FILE|ADDRESS INDEX FIELD=VALUE ... [--reason TEXT] (%1)")
        .arg(savedFieldNames());
}

int runAmend(const QStringList& args)
{
    int index = -1;
    if (args.size() < 3 || !parseItemIndex(args[1], &index))
        return fail(usage(), 2);
    QStringList typed;
    QString reason;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--reason")) {
            if (i + 1 >= args.size())
                return fail(usage(), 2);
            reason = args[++i];
        } else {
            typed << args[i];
        }
    }
    // The date, the identity and what a send settled stay as stored.
    for (const QString& arg : typed) {
        const QString field = arg.section(QLatin1Char('='), 0, 0);
        if (field == schema::kTime || field == schema::kExamId || field == schema::kPatientId
            || field == schema::kStudyUid || field == schema::kSeriesUids || field == schema::kImageInstances
            || field == schema::kReportInstance)
            return fail(QStringLiteral("%1 stays as stored: amend does not change it").arg(field), 2);
    }
    if (typed.isEmpty())
        return fail(usage(), 2);

    QString error;
    const auto opened = openExaminationFile(args[0], false, &error);
    if (!opened)
        return fail(error);
    ExamTable& table = *opened;
    const qint64 key = examinationKeyAt(table, index, &error);
    if (key == 0)
        return fail(error);
    Examination exam = table.row(index, RowFields::Everything)->exam;
    QImage picture;
    if (!applyTypedFields(typed, &exam, &picture, &error))
        return fail(error, 2);
    if (!picture.isNull()) {
        // As a save stores the picture: through the two working files.
        QTemporaryDir work;
        exam.picture = recordPicture(picture, {work.filePath(QStringLiteral("临时图片.bmp")),
                                               work.filePath(QStringLiteral("临时图片.jpg"))});
    }

    const RevisionResult result = table.amend(key, exam, reason);
    if (result.refused)
        return fail(result.error);
    if (!result.ok)
        return fail(QStringLiteral("cannot amend in %1, nothing was changed: %2").arg(shownPath(args[0]), result.error));
    print(QStringLiteral("amended 项目索引 %1 revision %2\n").arg(result.itemIndex).arg(result.revision));
    return 0;
}

const bool registered = registerCommand({"amend", "FILE|ADDRESS INDEX FIELD=VALUE ... [--reason TEXT]", runAmend});

} // namespace

} // namespace wolan::tool
