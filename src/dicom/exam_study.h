#pragma once
// From an examination to the study sent to the archive: a stored one (the
// record page, the tool) with its stored picture and its printed report,
// or one just saved on the diagnosis page with its diagnosis pictures.
#include "dicom/study_files.h"
#include "report/report_layout.h"
#include "report/report_values.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace wolan::dicom {

// What names a stored examination for a study UID derived from it when it
// never had one stored: its time to the second, name, sex and age as
// stored. The window and the tool derive the same UID from it.
QByteArray examinationIdentity(const Examination& exam);

// The study UID an examination is sent under: its stored study UID when
// that is a valid UID, else derivedStudyUid(uidRoot, identity).
QString studyUidFor(const Examination& exam, const QString& uidRoot, const QByteArray& identity);

// A stored examination: its picture (图象) as stored JPEG bytes (left out
// when empty, damaged or blank: storedPictures) and the report printed as the record page prints
// it, on `paper` with `preferences`; the series and instance UIDs kept with
// it (settledForSend) are used again.
StudyInput storedExamStudy(const Examination& exam, const report::ReportPreferences& preferences,
                           report::PaperFormat paper, const QString& uidRoot, const QByteArray& identity);

// An examination just saved: the header fields, the diagnosis pictures as
// grabbed and the report PDF as printed. The study UID is the header's, or
// a new one under `uidRoot` that the caller stores with the examination so
// that a later send keeps it.
StudyInput savedExamStudy(const Examination& header, const QList<StudyPicture>& pictures,
                          const QByteArray& reportPdf, const QString& uidRoot);

// A picture file as the capture saves it: a JPEG kept as its bytes, any
// other picture (a BMP grab) read as pixels. Empty when the file cannot
// be read.
StudyPicture studyPictureFromFile(const QString& path);

} // namespace wolan::dicom
