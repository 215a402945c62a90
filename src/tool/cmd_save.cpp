// wolanws-tool save FILE.edb FIELD=VALUE ...: stores one examination as
// "记录备案" does, through the same saving code, without the window: year
// and month rows when needed, then the patient row, all or nothing.
// Every field a save stores can be given (the field table says which and
// how each is typed). Announces "saving" before the rows are written, then
// prints the new patient row's 项目索引. Each call is a new examination with
// an identity of its own (检查标识) unless one is given: a call repeated with
// the same identity, or one whose connection was lost during the commit,
// finds the row stored and prints its 项目索引 without adding another.
#include "platform/jpeg.h"
#include "records/field_table.h"
#include "records/record_saving.h"
#include "records/schema.h"
#include "tool/command.h"
#include "tool/examination_file.h"

#include <QFile>
#include <QTemporaryDir>

namespace wolan::tool {

namespace {

// Every field a save stores, from the field table.
QString usage()
{
    QStringList names;
    for (const fieldtable::Field& field : fieldtable::fields()) {
        if (field.usedBy(fieldtable::Save))
            names << field.name;
    }
    return QStringLiteral("usage: wolanws-tool save FILE.edb FIELD=VALUE ... (%1)").arg(names.join(QLatin1Char(' ')));
}

QImage loadPicture(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the picture %1").arg(path);
        return {};
    }
    const QByteArray bytes = file.readAll();
    QImage image = jpeg::decode(bytes);
    if (image.isNull())
        image.loadFromData(bytes);
    if (image.isNull())
        *error = QStringLiteral("%1 is not a picture").arg(path);
    return image;
}

// Reads the FIELD=VALUE arguments into the examination and the picture,
// each field as the field table types it.
bool parseFields(const QStringList& args, Examination* exam, QImage* picture, QString* error)
{
    using namespace schema;
    exam->time = QDateTime::currentDateTime();
    exam->ageUnit = Years;
    exam->addressKind = 0;
    for (const QString& arg : args) {
        const qsizetype eq = arg.indexOf(u'=');
        if (eq <= 0) {
            *error = QStringLiteral("not FIELD=VALUE: %1").arg(arg);
            return false;
        }
        const QString field = arg.left(eq);
        const QString value = arg.mid(eq + 1);
        // The picture is named by its file, which the save stores as a JPEG.
        if (field == kPicture) {
            *picture = loadPicture(value, error);
            if (picture->isNull())
                return false;
            continue;
        }
        const fieldtable::Field* stored = fieldtable::find(field);
        if (!stored || !stored->usedBy(fieldtable::Save) || !stored->parse) {
            *error = QStringLiteral("unknown field %1").arg(field);
            return false;
        }
        if (!stored->parse(*exam, value, error))
            return false;
    }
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

const bool registered = registerCommand({"save", "FILE.edb FIELD=VALUE ...", runSave});

} // namespace

} // namespace wolan::tool
