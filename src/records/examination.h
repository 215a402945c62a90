#pragma once
// One examination as the diagnosis page hands it to the table, and the
// append that stores it: year and month rows when the last year or last
// month of the table differ from the examination date's, then the patient
// row, all in one transaction.
#include "platform/record_store.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace wolan {

struct Examination {
    QString name;
    QString sexText;         // "男" stores 1; anything else 2
    QString age;
    QString ageUnitCaption;  // "岁" 0, "月" 1, otherwise 2
    QString addressCaption;  // "地址" .. "部位" give 0..4; other captions leave 0
    QString address;
    QString department;
    QString referrer;
    QString examiner;
    QString findings;
    QString conclusion;
    QString remark;
    QDateTime time;
    QByteArray pictureJpeg;  // the composition canvas as a JPEG
};

struct AppendedRows {
    bool ok = false;
    int yearIndex = -1;     // 项目索引 of a year row appended, else -1
    int monthIndex = -1;    // 项目索引 of a month row appended, else -1
    int patientIndex = -1;  // 项目索引 of the patient row
    int parentIndex = -1;   // 项目索引 of the patient's month row
};

// Appends the rows of one examination. On any failure (also an examination
// without a valid date) nothing is left in the table and `ok` is false.
// Inside an outer transaction the rows join it. The patient row ends as
// the current record.
AppendedRows appendExamination(RecordStore& store, const Examination& exam);

} // namespace wolan
