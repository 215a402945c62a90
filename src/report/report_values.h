#pragma once
// One report as it is printed or exported: a snapshot of the examination's
// printed texts and picture taken on the interface thread, so that a print
// job on its own thread never reads a window. Plain values only; QString
// and QImage share their data safely between threads.
#include "records/exam_revisions.h"
#include "records/exam_table.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <optional>

namespace wolan::report {

// Where the report comes from: the examination being written, or a stored
// one shown on the record page. Only the examining doctor's y differs.
enum class ReportSource { DiagnosisPage, RecordPage };

// The report preferences every report carries: the title, and the logo
// picture with the logo choice (`bztp`).
struct ReportPreferences {
    QString title;
    QImage logo;        // null: no logo picture (none chosen, or it failed to load)
    QString logoChoice; // "默认", "自选" or "不显"
};

// The texts exactly as they are printed: blanks removed from the header
// values, the stored codes given their captions ("男"/"女", "岁"/"月"/"天",
// "地址" .. "部位"; nothing for a code without one), the age joined with its
// unit, the date spelled "2015年3月7日", and the line ends of the three
// report texts made CR LF (an edit box may hand a bare LF; on paper it is a
// line break all the same).
struct PrintedTexts {
    QString title;
    QString name;
    QString sex;
    QString age;
    QString addressCaption;
    QString address;
    QString department;
    QString findings;
    QString conclusion;
    QString remark;
    QString date;
    QString referrer;
    QString examiner;
};

PrintedTexts printedTexts(const Examination& exam, const QString& title);

struct ReportValues {
    ReportSource source = ReportSource::DiagnosisPage;
    PrintedTexts texts;
    // The report picture: an image taken from a canvas, or the stored JPEG
    // bytes, decoded by the job (a damaged or empty picture draws nothing).
    QImage picture;
    QByteArray pictureJpeg;
    QImage logo; // null when no logo is drawn
    // The reviewer's signature. The report prints it ("审核医师 ...") only
    // while it signs the current revision (state Signed): an examination
    // amended since, or never signed, prints as an unsigned one.
    SignOff signOff;
    // The stored examination's key (record page, tool); 0 for the
    // examination being written, which has no trail yet.
    qint64 examKey = 0;

    // The examination the diagnosis page holds, with the composition
    // canvas as an image. The sex is printed as the sex box shows it
    // (blanks removed), even a text that is stored as 2.
    static ReportValues fromPage(ReportSource source, const Examination& exam, const QString& sexBoxText,
                                 const QImage& picture, const ReportPreferences& preferences);
    // A stored examination with its 图象 bytes, as the record page prints it.
    static ReportValues fromRecord(const Examination& exam, const ReportPreferences& preferences);
    // A stored patient row read with its texts and picture, its key, and
    // the signature of its current revision read from the table.
    static ReportValues fromStoredRecord(const ExamTable& table, const TableRow& row,
                                         const ReportPreferences& preferences);
    // The stored patient row whose 项目索引 is `itemIndex`, as
    // fromStoredRecord reads it. Nothing when there is no such row or it
    // is a folder.
    static std::optional<ReportValues> fromStoredRow(const ExamTable& table, int itemIndex,
                                                     const ReportPreferences& preferences);

    // The picture to draw, decoding the JPEG bytes when no image was given.
    QImage pictureImage() const;
};

// "2015年3月7日"; empty for an invalid date.
QString reportDateText(const QDate& date);

// The signature of the examination's current revision as the table keeps
// it; a signature of an earlier revision, none, or a trail that cannot be
// read gives NotSigned with nothing else (what an unsigned report is
// drawn from).
SignOff currentSignOff(const ExamTable& table, qint64 key);

// The reviewer's line printed on the disclaimer's line:
// "审核医师 显示名 YYYY-MM-DD HH:MM", the reviewer's display name (their
// role when the display name is not known) and the server's time of the
// signature in the workstation's local time. Empty unless `signOff` is
// Signed with a signer and a time.
QString reviewerLine(const SignOff& signOff);

} // namespace wolan::report
