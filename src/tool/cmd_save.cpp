// wolanws-tool save FILE.edb FIELD=VALUE ...: stores one examination as
// "记录备案" does, through the same saving code, without the window: year
// and month rows when needed, then the patient row, all or nothing.
// Every field a save stores can be given (the field table says which and
// how each is typed). Announces "saving" before the rows are written, then
// prints the new patient row's 项目索引. Each call is a new examination with
// an identity of its own (检查标识) unless one is given: a call repeated with
// the same identity, or one whose connection was lost during the commit,
// finds the row stored and prints its 项目索引 without adding another.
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
    return QStringLiteral("usage: wolanws-tool save FILE.edb FIELD=VALUE ... (%1)").arg(savedFieldNames());
}

// Reads the FIELD=VALUE arguments into a new examination and the picture.
bool parseFields(const QStringList& args, Examination* exam, QImage* picture, QString* error)
{
    exam->time = QDateTime::currentDateTime();
    exam->ageUnit = schema::Years;
    exam->addressKind = 0;
    if (!applyTypedFields(args, exam, picture, error))
        return false;
    if (exam->examId.trimmed().isEmpty())
        exam->examId = newExaminationId();
    return true;
}

int runSave(const QStringList& args)
{
    if (args.isEmpty())
        return fail(usage(), 2);
    Examination exam;
    QImage picture;
    QString error;
    if (!parseFields(args.mid(1), &exam, &picture, &error))
        return fail(error, 2);
    const auto opened = openExaminationFile(args[0], false, &error);
    if (!opened)
        return fail(error);

    // The picture's working files, as the workstation keeps them in its
    // attached-files folder.
    QTemporaryDir work;
    const PictureFiles files{work.filePath(QStringLiteral("临时图片.bmp")), work.filePath(QStringLiteral("临时图片.jpg"))};
    print(QStringLiteral("saving\n"));
    ExamTable& table = *opened;
    const SaveOutcome outcome = saveExamination(table, exam, picture, files);
    if (!outcome.rows.ok)
        return fail(QStringLiteral("cannot save into %1, nothing was changed: %2").arg(shownPath(args[0]), table.lastError()));
    print(QString::number(outcome.rows.patientIndex) + QLatin1Char('\n'));
    return 0;
}

// The constant exists for its initialiser, which enters the command with its argument summary and
// the function to run.
const bool registered = registerCommand({"save", "FILE.edb FIELD=VALUE ...", runSave});

} // namespace

} // namespace wolan::tool
