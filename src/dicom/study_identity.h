#pragma once
// Who and what a study names, settled once per examination and kept with
// it, so that the archive files every examination under its own patient and
// a resend is the same instances: the Patient ID (the hospital's number, or
// one made under the settings' prefix), and the series and SOP instance UIDs
// of the pictures and the report, each beside a digest of what it holds (a
// picture or a report that changed is a new instance in the same series).
#include "dicom/study_files.h"
#include "records/examination.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace wolan::dicom {

// The number in the address box when 地址标识 is 门诊号 or 住院号 and the
// box holds digits only (at most 64); empty otherwise.
QString hospitalNumber(const Examination& exam);

// The Patient ID an examination is sent under: the stored one, else the
// hospital's number, else prefix + the examination's time + six hex digits
// of a digest of the patient's name, sex, age, address and department, so
// two patients never share one and the same examination always makes the
// same one. Never empty (an empty prefix reads as "WOLAN").
QString patientIdFor(const Examination& exam, const QString& prefix);

struct SentInstance {
    QString digest; // what the instance holds, 16 hex digits
    QString uid;

    bool operator==(const SentInstance&) const = default;
};

// The instances of a study as kept in 序列实例号 ("image series\report
// series"), 图像实例号 ("digest:uid" by picture, separated by "\") and
// 报告实例号 ("digest:uid").
struct SentInstances {
    QString imageSeries;
    QString reportSeries;
    QList<SentInstance> images; // by picture, in the order they are sent
    SentInstance report;

    // What the examination keeps; a damaged entry reads as none.
    static SentInstances fromExam(const Examination& exam);
    void toExam(Examination& exam) const;

    // The instances for these pictures and this report: the series kept
    // (made when missing), a picture whose digest was sent before keeps its
    // UID, any other picture and a report whose digest changed get new ones.
    // At most kMaxKeptImages pictures are kept.
    SentInstances settled(const QStringList& pictureDigests, const QString& reportDigest, const QString& uidRoot) const;

    bool operator==(const SentInstances&) const = default;
};
constexpr int kMaxKeptImages = 16;

QString pictureDigest(const StudyPicture& picture);
// A digest of everything the printed report shows of the examination.
QString reportDigest(const Examination& exam);

// The pictures of a stored examination that go to the archive: its
// report picture, unless it is empty, damaged or blank (white all over, as
// the canvas is when no picture was put on it).
QList<StudyPicture> storedPictures(const Examination& exam);

// The examination with its Patient ID, study UID and instances settled
// for sending `pictures` (as the archive will hold them). The caller
// stores the result (ExamTable::writeSent) when it differs from `exam`.
Examination settledForSend(const Examination& exam, const QList<StudyPicture>& pictures, const QString& patientIdPrefix,
                           const QString& uidRoot);
// Whether the fields a send settles differ.
bool sentFieldsDiffer(const Examination& a, const Examination& b);

} // namespace wolan::dicom
