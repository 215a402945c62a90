// Study inputs made from examinations.
#include "dicom/exam_study.h"

#include "dicom/dicom_uid.h"
#include "dicom/study_identity.h"
#include "report/report_pdf.h"

#include <QFile>

namespace wolan::dicom {

namespace {

// The study ID the archive shows beside the study: the accession number
// when it fits, else the examination's time to the second.
QString studyIdFor(const Examination& exam)
{
    const QString accession = exam.accessionNumber.trimmed();
    // An accession number over 16 characters is passed over whole, not cut, since a shortened one
    // could equal another examination's.
    if (!accession.isEmpty() && accession.size() <= 16)
        return accession;
    // Fourteen digits, so this form fits the same 16 characters; with no valid time either, the ID
    // stays empty.
    return exam.time.isValid() ? exam.time.toDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) : QString();
}

// The UIDs kept with the examination, to send under again.
void keptInstances(StudyInput& input, const Examination& exam)
{
    const SentInstances kept = SentInstances::fromExam(exam);
    input.imageSeriesUid = kept.imageSeries;
    input.reportSeriesUid = kept.reportSeries;
    for (const SentInstance& image : kept.images)
        input.imageInstanceUids << image.uid;
    input.reportInstanceUid = kept.report.uid;
}

} // namespace

// The text is the input of the derived UID, so any change to its prefix, field order or time
// format gives examinations without a stored UID a different study UID when they are sent again.
// An invalid time leaves its line empty.
QByteArray examinationIdentity(const Examination& exam)
{
    const QDateTime time = exam.time.toDateTime();
    return QStringLiteral("wolan-examination\n%1\n%2\n%3\n%4\n%5")
        .arg(time.isValid() ? time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString(), exam.name)
        .arg(exam.sex)
        .arg(exam.age)
        .arg(exam.ageUnit)
        .toUtf8();
}

QString studyUidFor(const Examination& exam, const QString& uidRoot, const QByteArray& identity)
{
    const QString stored = exam.studyUid.trimmed();
    return isValidUid(stored) ? stored : derivedStudyUid(uidRoot, identity);
}

StudyInput storedExamStudy(const Examination& exam, const report::ReportPreferences& preferences,
                           report::PaperFormat paper, const QString& uidRoot, const QByteArray& identity)
{
    StudyInput input;
    input.exam = exam;
    input.exam.picture.clear(); // carried as the study's picture below
    input.exam.studyUid = studyUidFor(exam, uidRoot, identity);
    input.studyId = studyIdFor(exam);
    // Read from `exam`, because the copy in `input` has had its picture cleared.
    input.pictures = storedPictures(exam);
    keptInstances(input, exam);
    input.reportPdf = report::reportPdf(report::ReportValues::fromRecord(exam, preferences), paper);
    return input;
}

StudyInput savedExamStudy(const Examination& header, const QList<StudyPicture>& pictures,
                          const QByteArray& reportPdf, const QString& uidRoot)
{
    StudyInput input;
    input.exam = header;
    input.exam.picture.clear();
    const QString stored = header.studyUid.trimmed();
    // The new UID is random: a second call with the same header makes another one, so the caller
    // must take it from the returned input's `exam.studyUid`.
    input.exam.studyUid = isValidUid(stored) ? stored : newUid(uidRoot);
    input.studyId = studyIdFor(header);
    // Empty pictures are dropped and the rest close up: of three with the second empty, the third
    // becomes the second.
    for (const StudyPicture& picture : pictures) {
        if (!picture.isEmpty())
            input.pictures.append(picture);
    }
    input.reportPdf = reportPdf;
    keptInstances(input, header);
    return input;
}

StudyPicture studyPictureFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // FF D8 opens every JPEG, so the content decides, not the file's extension. The bytes are
    // passed on without being decoded here, which avoids a second lossy compression.
    if (bytes.startsWith("\xFF\xD8"))
        return {QImage(), bytes};
    QImage image;
    // Data that cannot be decoded leaves the image null, so the result is then empty as for an
    // unreadable file.
    image.loadFromData(bytes);
    return {image, QByteArray()};
}

} // namespace wolan::dicom
