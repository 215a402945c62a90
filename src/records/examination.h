#pragma once
// One examination: the patient and report fields of a patient row, as the
// diagnosis page saves them, the record page shows them, search and export
// read them, printing prints them and the tool writes them. Coded fields
// hold the stored codes; the caption helpers turn them into the texts the
// pages show and back.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace wolan {

// A stored date-time split into its numbers, to the second; `valid` false
// for an empty one (year and month rows carry none). Cheap to make, so a
// scan of the whole table can read one per row without a time-zone lookup.
struct ExamTime {
    bool valid = false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

    ExamTime() = default;
    ExamTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
        : valid(true), year(year), month(month), day(day), hour(hour), minute(minute), second(second) {}
    // The date boxes hand a QDateTime; an invalid one gives an empty time.
    ExamTime(const QDateTime& time); // NOLINT: a time is a time
    // From the table's spelling "YYYY-MM-DDTHH:MM:SS" (or the date alone),
    // without the cost of a full date parser; empty when it is not one.
    static ExamTime fromStored(const QString& text);

    bool isValid() const { return valid; }
    QDate date() const { return valid ? QDate(year, month, day) : QDate(); }
    QDateTime toDateTime() const;
    // Day key: the date written as YYYYMMDD, 0 when empty.
    int dayKey() const { return valid ? year * 10000 + month * 100 + day : 0; }

    bool operator==(const ExamTime&) const = default;
};

struct Examination {
    QString name;        // 姓名
    int sex = 0;         // 性别: 1 男, 2 女; 0 not given
    QString age;         // 年龄
    int ageUnit = -1;    // 年龄单位: 0 岁, 1 月, 2 天; -1 not given
    int addressKind = -1; // 地址标识: 0..4 "地址" .. "部位"; -1 not given
    QString address;     // 地址
    QString department;  // 送检科室
    QString findings;    // 描述
    QString conclusion;  // 诊断
    QString remark;      // 备注
    QString referrer;    // 送检医师
    QString examiner;    // 检查医师
    ExamTime time;       // 时间
    QByteArray picture;  // 图象: a JPEG as stored (possibly empty or not a picture)
    // From the hospital's worklist, or made when the study is first sent;
    // empty for an examination typed by hand and never sent.
    QString patientId;       // 患者编号: Patient ID
    QString accessionNumber; // 检查单号: Accession Number
    QString studyUid;        // 检查实例号: Study Instance UID
    // 检查标识: made when the doctor starts the examination (32 hex digits)
    // and kept until 新建, so that a save repeated after an unknown outcome
    // finds the row already stored; empty in rows saved before it existed.
    QString examId;
    // Made at the study's first send and kept for the next (src/dicom reads
    // and writes their spelling); empty before it.
    QString seriesUids;      // 序列实例号
    QString imageInstances;  // 图像实例号
    QString reportInstance;  // 报告实例号
    // From the worklist entry chosen, empty otherwise.
    QString personName;         // 患者全名: the whole Patient's Name with its groups
    QString birthDate;          // 出生日期: YYYYMMDD
    QString requestedProcedure; // 检查项目: Requested Procedure Description

    // The captions of the coded fields: empty for a code without one.
    QString sexCaption() const;
    QString ageUnitCaption() const;
    QString addressCaption() const;
    // From the pages' texts: the sex box "男" 1, "女" 2, anything else 0;
    // the unit label "岁" 0, "月" 1, anything else 2; the address label
    // "地址" .. "部位" 0..4, anything else -1.
    void setSexCaption(const QString& text);
    void setAgeUnitCaption(const QString& caption);
    void setAddressCaption(const QString& caption);

    bool operator==(const Examination&) const = default;
};

} // namespace wolan
