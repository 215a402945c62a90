#pragma once
// Storing the examination of the diagnosis page, apart from any widget: the
// report picture turned into the JPEG that 图象 holds, then the rows of the
// examination appended in one transaction. The window and wolanws-tool both
// save through here.
#include "records/exam_table.h"

#include <QImage>
#include <QString>

namespace wolan {

// The two working files the picture passes through.
struct PictureFiles {
    QString bitmap; // 临时图片.bmp
    QString jpeg;   // 临时图片.jpg
};

constexpr int kRecordPictureQuality = 75;

// The composition canvas as the bytes stored in 图象: written to the
// bitmap file, encoded as JPEG at quality 75 into the JPEG file, and those
// JPEG bytes returned. A null canvas gives empty bytes and touches no file.
// The bytes come from the encoder, not from reading the file back, so a
// working file that cannot be written never puts an older picture (left
// there by an earlier save) into this record.
QByteArray recordPicture(const QImage& canvas, const PictureFiles& files);

// A new 检查标识: 128 random bits from the system's generator as 32
// lower-case hex digits.
QString newExaminationId();

struct SaveOutcome {
    AppendedRows rows;
    Examination stored; // the header texts as stored: blanks removed
};

// Turns the canvas into 图象 and appends the examination: year and month rows
// when needed, then the patient row, all or nothing. An examination whose
// 检查标识 is stored already appends nothing and names the stored row
// (rows.existing).
SaveOutcome saveExamination(ExamTable& table, Examination exam, const QImage& canvas,
                            const PictureFiles& files);

} // namespace wolan
