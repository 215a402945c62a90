// Patient IDs and the kept series and instance UIDs of a study.
#include "dicom/study_identity.h"

#include "dicom/dicom_uid.h"
#include "dicom/exam_study.h"
#include "platform/jpeg.h"
#include "records/field_table.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>

namespace wolan::dicom {

namespace {

const QString kDefaultPrefix = QStringLiteral("WOLAN");
// The values of addressKind for which the address may serve as a patient ID; hospitalNumber
// ignores the address for any other.
constexpr int kHospitalNumberAddressKinds[] = {1, 2}; // 住院号, 门诊号

// Keeps the first 16 hex digits (64 bits) of the SHA-1, in lower case. isDigest accepts just this
// form, so a change of length or case here would make parseEntry drop the entries already kept.
QString hex16(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16));
}

bool isDigest(const QString& text)
{
    if (text.size() != 16)
        return false;
    for (QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

// "digest:uid"; nullopt-like empty entry when damaged.
SentInstance parseEntry(const QString& text)
{
    // Neither a digest nor a UID holds a colon, so the first one is the separator.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {};
    SentInstance entry {text.left(colon), text.mid(colon + 1)};
    if (!isDigest(entry.digest) || !isValidUid(entry.uid))
        return {};
    return entry;
}

QString entryText(const SentInstance& entry)
{
    return entry.uid.isEmpty() ? QString() : entry.digest + QLatin1Char(':') + entry.uid;
}

} // namespace

// Empty unless the trimmed address is 1 to 64 digits. putPatientAndStudy cuts a patient ID at 64
// characters, so a longer number would be sent shortened.
QString hospitalNumber(const Examination& exam)
{
    bool numbered = false;
    for (int kind : kHospitalNumberAddressKinds)
        numbered = numbered || exam.addressKind == kind;
    const QString number = exam.address.trimmed();
    if (!numbered || number.isEmpty() || number.size() > 64)
        return {};
    for (QChar c : number) {
        // Compares with ASCII digits because QChar::isDigit would also let full-width digits
        // through.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    }
    return number;
}

// Takes the stored ID, then the hospital number, then an ID computed from the examination. Nothing
// random goes in, so unchanged data gives the same ID again.
QString patientIdFor(const Examination& exam, const QString& prefix)
{
    const QString stored = exam.patientId.trimmed();
    if (!stored.isEmpty())
        return stored;
    const QString number = hospitalNumber(exam);
    if (!number.isEmpty())
        return number;
    const QDateTime time = exam.time.toDateTime();
    // The line breaks keep neighbouring values apart: address "ab" with department "c" hashes
    // differently from "a" with "bc".
    const QByteArray who = examinationIdentity(exam) + '\n' + exam.address.toUtf8() + '\n' + exam.department.toUtf8();
    const QString stamp = time.isValid() ? time.toString(QStringLiteral("yyyyMMddHHmmss")) : QString();
    // With a valid time the default form is 5 + 14 + 6 = 25 characters; without one, 16 hash
    // digits stand in for the missing stamp, 5 + 16 = 21.
    return (prefix.isEmpty() ? kDefaultPrefix : prefix) + stamp + hex16(who).left(stamp.isEmpty() ? 16 : 6).toUpper();
}

SentInstances SentInstances::fromExam(const Examination& exam)
{
    SentInstances s;
    const QStringList series = exam.seriesUids.split(QLatin1Char('\\'));
    // toExam writes the separator even when one side is empty, so a lone report series reads back
    // as two parts, the first empty. Any other number of parts is ignored whole.
    if (series.size() == 2) {
        s.imageSeries = isValidUid(series[0]) ? series[0] : QString();
        s.reportSeries = isValidUid(series[1]) ? series[1] : QString();
    }
    for (const QString& text : exam.imageInstances.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        const SentInstance entry = parseEntry(text);
        if (!entry.uid.isEmpty())
            s.images << entry;
    }
    s.report = parseEntry(exam.reportInstance);
    return s;
}

void SentInstances::toExam(Examination& exam) const
{
    exam.seriesUids = imageSeries.isEmpty() && reportSeries.isEmpty() ? QString() : imageSeries + QLatin1Char('\\') + reportSeries;
    QStringList images;
    // Entries past kMaxKeptImages are not stored, so those pictures find no match at the next
    // settling and get new UIDs.
    for (const SentInstance& entry : this->images.mid(0, kMaxKeptImages))
        images << entryText(entry);
    exam.imageInstances = images.join(QLatin1Char('\\'));
    exam.reportInstance = entryText(report);
}

// Pictures are matched by content, not position, so reordering them keeps their UIDs. Kept A:1 and
// B:2 with the digests B, A, A give 2, 1 and a new UID. Entries no picture asks for are dropped.
SentInstances SentInstances::settled(const QStringList& pictureDigests, const QString& reportDigest,
                                     const QString& uidRoot) const
{
    SentInstances s;
    s.imageSeries = isValidUid(imageSeries) ? imageSeries : newUid(uidRoot);
    s.reportSeries = isValidUid(reportSeries) ? reportSeries : newUid(uidRoot);
    QList<SentInstance> unused = images;
    for (const QString& digest : pictureDigests) {
        SentInstance entry {digest, QString()};
        for (qsizetype i = 0; i < unused.size(); ++i) {
            if (unused[i].digest == digest) {
                // Taking the entry out stops two identical pictures from sharing one instance UID.
                entry.uid = unused.takeAt(i).uid;
                break;
            }
        }
        if (entry.uid.isEmpty())
            entry.uid = newUid(uidRoot);
        s.images << entry;
    }
    // The report keeps its UID only while its digest is unchanged; changed content goes out as a
    // new instance.
    s.report = report.digest == reportDigest && isValidUid(report.uid) ? report : SentInstance {reportDigest, newUid(uidRoot)};
    return s;
}

QString pictureDigest(const StudyPicture& picture)
{
    if (!picture.jpeg.isEmpty())
        return hex16(picture.jpeg);
    // One pixel format makes equal pixels hash alike however the image was held. The size in front
    // tells a 2x3 picture from a 3x2 one with the same bytes.
    const QImage rgb = picture.image.convertToFormat(QImage::Format_RGB32);
    QByteArray bytes = QByteArray::number(rgb.width()) + 'x' + QByteArray::number(rgb.height()) + '\n';
    for (int y = 0; y < rgb.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 4);
    return hex16(bytes);
}

QString reportDigest(const Examination& exam)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (const fieldtable::Field& field : fieldtable::fields()) {
        // The name is hashed beside the value, so a value moved to another field changes the
        // digest. Adding, renaming or reordering printed fields changes it too, and reports then
        // get new UIDs.
        if (field.usedBy(fieldtable::Print) && field.stored)
            out << field.name << field.stored(exam);
    }
    return hex16(bytes);
}

QList<StudyPicture> storedPictures(const Examination& exam)
{
    if (exam.picture.isEmpty())
        return {};
    const QImage image = jpeg::decode(exam.picture);
    if (image.isNull())
        return {};
    // The canvas is white where nothing was put; its JPEG still varies by
    // a step or two: blank means no pixel that is not near white.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    constexpr int kNearWhite = 240;
    bool blank = true;
    // The break below leaves only the inner loop; testing blank here ends the outer one.
    for (int y = 0; y < rgb.height() && blank; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // One channel below 240 is enough: (255, 255, 239) counts as drawn, (240, 240, 240) as
            // blank.
            if (qRed(line[x]) < kNearWhite || qGreen(line[x]) < kNearWhite || qBlue(line[x]) < kNearWhite) {
                blank = false;
                break;
            }
        }
    }
    if (blank)
        return {};
    // Hands on the stored bytes rather than the decoded image, so pictureDigest hashes them and
    // preparePicture can keep them without encoding again.
    return {StudyPicture {QImage(), exam.picture}};
}

Examination settledForSend(const Examination& exam, const QList<StudyPicture>& pictures, const QString& patientIdPrefix,
                           const QString& uidRoot)
{
    Examination settled = exam;
    settled.patientId = patientIdFor(exam, patientIdPrefix);
    settled.studyUid = studyUidFor(exam, uidRoot, examinationIdentity(exam));
    QStringList digests;
    for (const StudyPicture& picture : pictures) {
        // buildStudyFiles counts only non-empty pictures when it looks up their UIDs, so the
        // digests must skip the empty ones as well.
        if (!picture.isEmpty())
            digests << pictureDigest(picture);
    }
    // The report digest is taken from the copy, after its patient ID and study UID are set, so it
    // covers the values that go out if those are printed.
    SentInstances::fromExam(exam).settled(digests, reportDigest(settled), uidRoot).toExam(settled);
    return settled;
}

bool sentFieldsDiffer(const Examination& a, const Examination& b)
{
    // Compares through the same stored accessor reportDigest uses, but over the fields marked
    // Sent; a field without an accessor is passed over.
    for (const fieldtable::Field& field : fieldtable::fields()) {
        if (field.usedBy(fieldtable::Sent) && field.stored && field.stored(a) != field.stored(b))
            return true;
    }
    return false;
}

} // namespace wolan::dicom
