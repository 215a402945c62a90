#pragma once
// One report as it is printed or exported: a snapshot of the page's values
// taken on the interface thread, so that a print job on its own thread
// never reads a window. Plain values only; QString and QImage share their
// data safely between threads.
#include "platform/record_store.h"

#include <QByteArray>
#include <QDate>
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

// The texts as the page shows them, before the clean-up of printing.
struct ReportFields {
    QString name;
    QString sex;
    QString age;
    QString ageUnit;        // "岁", "月" or "天": the caption of the unit label
    QString addressCaption; // "地址", "住院号", "门诊号", "床号" or "部位"
    QString address;
    QString department;
    QString findings;
    QString conclusion;
    QString remark;
    QString referrer;
    QString examiner;
    QDate date;
};

struct ReportValues {
    ReportSource source = ReportSource::DiagnosisPage;
    QString title;
    ReportFields fields;
    // The report picture: an image taken from a canvas, or the stored JPEG
    // bytes, decoded by the job (a damaged or empty picture draws nothing).
    QImage picture;
    QByteArray pictureJpeg;
    QImage logo; // null when no logo is drawn

    // What a page shows: the diagnosis page hands the composition canvas
    // as an image.
    static ReportValues fromPage(ReportSource source, const ReportFields& fields, const QImage& picture,
                                 const ReportPreferences& preferences);
    // The record page: its shown texts and the stored 图象 bytes.
    static ReportValues fromRecord(const ReportFields& fields, const QByteArray& pictureJpeg,
                                   const ReportPreferences& preferences);
    // The stored patient row whose 项目索引 is `itemIndex`, as the record
    // page shows it. Nothing when there is no such row or it is a folder.
    static std::optional<ReportValues> fromStoredRow(const RecordStore& store, int itemIndex,
                                                     const ReportPreferences& preferences);

    // The picture to draw, decoding the JPEG bytes when no image was given.
    QImage pictureImage() const;
};

// The 图象 bytes of the record with this record number (from 1), empty
// when there is none.
QByteArray readStoredPicture(const RecordStore& store, int recordNumber);

// The texts exactly as they are printed: blanks removed from the header
// values, the age joined with its unit, the date spelled "2015年3月7日",
// and the line ends of the three report texts made CR LF (an edit box may
// hand a bare LF; on paper it is a line break all the same).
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

PrintedTexts printedTexts(const ReportValues& values);

// "2015年3月7日"; empty for an invalid date.
QString reportDateText(const QDate& date);

} // namespace wolan::report
