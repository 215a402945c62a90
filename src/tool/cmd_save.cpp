// wolanws-tool save FILE.edb FIELD=VALUE ...: stores one examination as
// "记录备案" does, through the same saving code, without the window: year
// and month rows when needed, then the patient row, all or nothing.
// Announces "saving" before the rows are written, then prints the new
// patient row's 项目索引.
#include "platform/jpeg.h"
#include "records/record_saving.h"
#include "records/schema.h"
#include "tool/command.h"
#include "tool/examination_file.h"

#include <QFile>
#include <QTemporaryDir>


namespace wolan::tool {

namespace {

const QString kUsage = QStringLiteral(
    "usage: wolanws-tool save FILE.edb FIELD=VALUE ... (姓名 性别 年龄 年龄单位 地址标识 地址 送检科室 送检医师 "
    "检查医师 描述 诊断 备注 时间 图象)");

// Takes two forms: 2024-03-05 becomes midnight of that day, and 2024-03-05T14:30:00 keeps its
// time. On false the target may hold an invalid time, so callers must not use it.
bool parseTime(const QString& text, QDateTime* time)
{
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // The length test holds the short form to exactly ten characters; any other text has to match
    // the long form.
    if (date.isValid() && text.size() == 10) {
        *time = QDateTime(date, QTime(0, 0));
        return true;
    }
    *time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    return time->isValid();
}

// Returns a null image with the reason in `error` when the file cannot be read or decoded. Callers
// test the image, not the text.
QImage loadPicture(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the picture %1").arg(path);
        return {};
    }
    const QByteArray bytes = file.readAll();
    // The JPEG decoder goes first. What it cannot read is handed to Qt, which picks the format
    // from the bytes, so the file's extension plays no part.
    QImage image = jpeg::decode(bytes);
    if (image.isNull())
        image.loadFromData(bytes);
    if (image.isNull())
        *error = QStringLiteral("%1 is not a picture").arg(path);
    return image;
}

// Reads the FIELD=VALUE arguments into the examination and the picture.
bool parseFields(const QStringList& args, Examination* exam, QImage* picture, QString* error)
{
    using namespace schema;
    // Defaults are set before the loop so that arguments can replace them. Without 时间 the
    // examination is dated now.
    exam->time = QDateTime::currentDateTime();
    exam->ageUnit = Years;
    exam->addressKind = 0;
    for (const QString& arg : args) {
        const qsizetype eq = arg.indexOf(u'=');
        // Refuses both an argument without "=" (-1) and one with nothing before it (0). The split
        // is at the first "=", so 描述=a=b stores "a=b", and 备注= stores an empty text. When a field
        // is repeated, the last value stands.
        if (eq <= 0) {
            *error = QStringLiteral("not FIELD=VALUE: %1").arg(arg);
            return false;
        }
        const QString field = arg.left(eq);
        const QString value = arg.mid(eq + 1);
        if (field == kName) {
            exam->name = value;
        } else if (field == kSex) {
            // The caption is checked before the setter is called, so a wrong word ends the command
            // with a message and never reaches the examination. The age unit and address kind
            // below follow the same order.
            if (value != sexText(Male) && value != sexText(Female)) {
                *error = QStringLiteral("性别 is 男 or 女, not %1").arg(value);
                return false;
            }
            exam->setSexCaption(value);
        } else if (field == kAge) {
            exam->age = value;
        } else if (field == kAgeUnit) {
            if (value != ageUnitText(Years) && value != ageUnitText(Months) && value != ageUnitText(Days)) {
                *error = QStringLiteral("年龄单位 is 岁, 月 or 天, not %1").arg(value);
                return false;
            }
            exam->setAgeUnitCaption(value);
        } else if (field == kAddressKind) {
            // A negative code marks a caption that is none of the known address kinds.
            if (addressKindCode(value) < 0) {
                *error = QStringLiteral("地址标识 is 地址, 住院号, 门诊号, 床号 or 部位, not %1").arg(value);
                return false;
            }
            exam->setAddressCaption(value);
        } else if (field == kAddress) {
            exam->address = value;
        } else if (field == kDepartment) {
            exam->department = value;
        } else if (field == kReferrer) {
            exam->referrer = value;
        } else if (field == kExaminer) {
            exam->examiner = value;
        } else if (field == kFindings) {
            exam->findings = value;
        } else if (field == kConclusion) {
            exam->conclusion = value;
        } else if (field == kRemark) {
            exam->remark = value;
        } else if (field == kTime) {
            QDateTime time;
            if (!parseTime(value, &time)) {
                *error = QStringLiteral("时间 is YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS, not %1").arg(value);
                return false;
            }
            exam->time = time;
        } else if (field == kPicture) {
            *picture = loadPicture(value, error);
            // loadPicture has already filled in the reason. As the picture is read during parsing,
            // a bad one stops the command before the database is opened.
            if (picture->isNull())
                return false;
        } else {
            *error = QStringLiteral("unknown field %1").arg(field);
            return false;
        }
    }
    return true;
}

int runSave(const QStringList& args)
{
    if (args.isEmpty())
        return fail(kUsage, 2);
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
    // Both paths lie in the temporary folder, which Qt removes with its contents when `work` goes
    // out of scope, so `work` has to live until saveExamination has returned.
    const PictureFiles files{work.filePath(QStringLiteral("临时图片.bmp")), work.filePath(QStringLiteral("临时图片.jpg"))};
    print(QStringLiteral("saving\n"));
    ExamTable& table = *opened;
    // The picture is still a null image here when no 图象 was given.
    const SaveOutcome outcome = saveExamination(table, exam, picture, files);
    // The reason is read from the table itself, so the table must still be open at this point.
    if (!outcome.rows.ok)
        return fail(QStringLiteral("cannot save into %1, nothing was changed: %2").arg(args[0], table.lastError()));
    print(QString::number(outcome.rows.patientIndex) + QLatin1Char('\n'));
    return 0;
}

// The constant exists for its initialiser, which enters the command with its argument summary and
// the function to run.
const bool registered = registerCommand({"save", "FILE.edb FIELD=VALUE ...", runSave});

} // namespace

} // namespace wolan::tool
