/*
 * Turns a canvas into JPEG bytes, puts them into an examination and appends that to the table. The
 * picture is made first because the append takes it from the examination. Saving works on its own
 * copy, so the caller's examination keeps its texts.
 */
#include "records/record_saving.h"

#include "platform/jpeg.h"
#include "records/schema.h"

#include <QFile>
#include <QRandomGenerator>

namespace wolan {

namespace {

// A write that takes fewer bytes than given counts as failed too.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

QString newExaminationId()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString id;
    // Zero padding keeps every word at eight digits, so 0x1f gives 0000001f and the id stays 32
    // long.
    for (quint32 word : words)
        id += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return id;
}

QByteArray recordPicture(const QImage& canvas, const PictureFiles& files)
{
    if (canvas.isNull())
        return {};
    // The canvas is opaque; 24-bit pixels are what the bitmap and the JPEG hold.
    const QImage pixels = canvas.convertToFormat(QImage::Format_RGB888);
    if (!files.bitmap.isEmpty())
        pixels.save(files.bitmap, "BMP");
    const QByteArray bytes = jpeg::encode(pixels, kRecordPictureQuality);
    // The result is ignored: a failed write leaves the returned bytes as they are.
    if (!files.jpeg.isEmpty())
        writeFile(files.jpeg, bytes);
    return bytes;
}

SaveOutcome saveExamination(ExamTable& table, Examination exam, const QImage& canvas,
                            const PictureFiles& files)
{
    exam.picture = recordPicture(canvas, files);
    SaveOutcome outcome;
    outcome.rows = table.append(exam);
    using schema::removeBlanks;
    // The append above got the texts as entered; these changes reach only the returned copy.
    exam.name = removeBlanks(exam.name);
    exam.age = removeBlanks(exam.age);
    exam.address = removeBlanks(exam.address);
    exam.department = removeBlanks(exam.department);
    exam.referrer = removeBlanks(exam.referrer);
    exam.examiner = removeBlanks(exam.examiner);
    outcome.stored = std::move(exam);
    return outcome;
}

} // namespace wolan
