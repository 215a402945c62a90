#pragma once
// The DICOM files of one study as this workstation sends it to the
// archive: each picture as an ultrasound image (JPEG baseline, the stored
// bytes kept when they already are baseline JPEG) in one series, and the
// printed report as an encapsulated PDF in a second series. Every file is a
// complete file as DICOM stores it on media (preamble, "DICM", meta
// header), written whole or not at all.
#include "dicom/dicom_peer.h"
#include "records/examination.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace wolan::dicom {

inline const QString kUltrasoundImageStorage = QStringLiteral("1.2.840.10008.5.1.4.1.1.6.1");
inline const QString kEncapsulatedPdfStorage = QStringLiteral("1.2.840.10008.5.1.4.1.1.104.1");
inline const QString kJpegBaseline = QStringLiteral("1.2.840.10008.1.2.4.50");
inline const QString kExplicitLittleEndian = QStringLiteral("1.2.840.10008.1.2.1");

// One picture of the study: decoded pixels (a grab, a BMP put on the
// report) or the JPEG bytes as stored. When both are given the JPEG bytes
// are used.
struct StudyPicture {
    QImage image;
    QByteArray jpeg;

    bool isEmpty() const { return image.isNull() && jpeg.isEmpty(); }
};

// Everything one study is made of.
struct StudyInput {
    // Patient and study: name, sex, age with its unit, time, referring and
    // examining doctors, patient ID, accession number and the study UID
    // (exam.studyUid: a valid UID; required).
    Examination exam;
    QString studyId;   // at most 16 characters (longer is cut); may be empty
    QString studyDescription = QStringLiteral("超声检查");
    QDate birthDate;   // invalid: not known
    QList<StudyPicture> pictures;
    QByteArray reportPdf; // empty: no report document
    QString documentTitle = QStringLiteral("超声检查报告");
    // The UIDs to send under, as kept with the examination (SentInstances'
    // spelling in exam.seriesUids, exam.imageInstances, exam.reportInstance):
    // the image and report series, the n-th non-empty picture's and the
    // report's SOP instance UIDs. Any that is missing or invalid is made new.
    QString imageSeriesUid;
    QString reportSeriesUid;
    QStringList imageInstanceUids;
    QString reportInstanceUid;

    const QString& studyUid() const { return exam.studyUid; }
};

struct StudyOptions {
    NameCharset charset = NameCharset::Utf8;
    QString uidRoot; // empty or invalid: UIDs of the 2.25 form
    // GB18030 gives way to UTF-8 for a study one of whose texts would hold
    // the byte 0x5C (the value separator) as the second byte of a character
    // in GB18030, which a reader that splits values before decoding them
    // cuts in two. Without it such a text is written as GB18030 whole, one
    // value, as the standard allows (a reader must decode before it splits).
    bool utf8ForSplitNames = false;
};

struct StudyFile {
    QString path;
    QString sopClassUid;
    QString sopInstanceUid;
};

// Writes the study's files into `folder` (made when missing), one per
// picture that could be read and one for the report, each named after its
// SOP instance UID with ".dcm". A picture that is empty or cannot be
// decoded is left out (as the printed report leaves it out). Nullopt with
// the reason in `error` when a file could not be written (none of this
// call's files are left then) or when there is nothing to send.
std::optional<QList<StudyFile>> buildStudyFiles(const StudyInput& input, const StudyOptions& options,
                                                const QString& folder, QString* error);

// "045Y", "006M", "012D" from an age text and its unit (0 years, 1 months,
// 2 days); empty when the age is no whole number from 0 to 999 or the unit
// is not given.
QString patientAgeText(const QString& age, int ageUnit);

} // namespace wolan::dicom
