/*
 * Supplies test data at two levels. Tests of single rows take patientRow(), which builds a row in
 * memory, and change the fields they care about. Tests that need a stored table describe
 * examinations as ExamSpec values; SearchDatabase turns each into an Examination through
 * examinationOf() and appends it, in list order, to a new database in a temporary folder. The
 * database lives as long as its SearchDatabase object, so anything built over its store must go
 * first.
 */
#pragma once
// Rows and small examination databases for the search and export tests.
#include "platform/record_store.h"
#include "records/exam_table.h"
#include "records/schema.h"
#include "records/exam_table.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace wolan::test {

// A patient row of 2015-03-10 09:05 with plain texts; tests change what
// they look at.
inline TableRow patientRow()
{
    TableRow r;
    r.itemIndex = 2;
    r.parentIndex = 1;
    // The export takes rows with image 0 or 2 as patients and leaves out those with 4 or 6, so
    // this value makes the row exportable.
    r.image = 0;
    r.itemName = QStringLiteral("10—张三");
    r.exam.name = QStringLiteral("张三");
    // In the export, sex 1 reads 男, age unit 0 reads 岁 and address kind 0 puts the address in the
    // 地址 column.
    r.exam.sex = 1;
    r.exam.ageUnit = 0;
    r.exam.age = QStringLiteral("35");
    r.exam.addressKind = 0;
    r.exam.address = QStringLiteral("北京路8号");
    r.exam.department = QStringLiteral("内科");
    r.exam.findings = QStringLiteral("肝脏大小正常。\r\n胆囊壁光滑。");
    r.exam.conclusion = QStringLiteral("肝胆未见明显异常");
    r.exam.remark = QStringLiteral("复查");
    r.exam.referrer = QStringLiteral("李医生");
    r.exam.examiner = QStringLiteral("王医生");
    r.exam.time = ExamTime(2015, 3, 10, 9, 5, 0);
    return r;
}

// Holds captions where Examination holds codes. Tests fill time, name and sometimes sex by
// position, so these three must stay first and in this order; time and name have no default of
// their own.
struct ExamSpec {
    QDateTime time;
    QString name;
    QString sex = QStringLiteral("男");
    QString department = QStringLiteral("内科");
    QString conclusion = QStringLiteral("肝胆未见明显异常");
    QString findings = QStringLiteral("肝脏大小正常。");
    QString referrer = QStringLiteral("李医生");
    QString examiner = QStringLiteral("王医生");
    QString addressCaption = QStringLiteral("地址");
    QString address = QStringLiteral("北京路8号");
    QString ageUnit = QStringLiteral("岁");
    QString age = QStringLiteral("35");
};

// The caption setters turn the words into the stored codes. The remark is the same for each
// examination, as ExamSpec has no field for it.
inline Examination examinationOf(const ExamSpec& s)
{
    Examination e;
    e.time = s.time;
    e.name = s.name;
    e.setSexCaption(s.sex);
    e.age = s.age;
    e.setAgeUnitCaption(s.ageUnit);
    e.setAddressCaption(s.addressCaption);
    e.address = s.address;
    e.department = s.department;
    e.referrer = s.referrer;
    e.examiner = s.examiner;
    e.findings = s.findings;
    e.conclusion = s.conclusion;
    e.remark = QStringLiteral("备注");
    return e;
}

// The time defaults to 09:30:00, so a test that needs midnight must pass 0, 0 explicitly.
inline QDateTime at(int year, int month, int day, int hour = 9, int minute = 30, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

class SearchDatabase {
    // Declared before store, so the folder exists before the database is opened and is removed
    // only after the store is closed.
    QTemporaryDir m_dir;

public:
    // ASSERT cannot be used in a constructor, so failures are noted with EXPECT and the error text
    // goes into the message.
    explicit SearchDatabase(const QList<ExamSpec>& exams = {})
    {
        QString error;
        EXPECT_TRUE(schema::createDatabase(path(), &error)) << error.toStdString();
        store = RecordStore::open(path(), QStringLiteral("超声库"), RecordStore::Sharing::Exclusive, &error);
        EXPECT_TRUE(store) << error.toStdString();
        for (const ExamSpec& e : exams)
            EXPECT_TRUE(ExamTable(*store).append(examinationOf(e)).ok);
    }
    QString path() const { return m_dir.filePath(QStringLiteral("超声库.edb")); }
    QString folder() const { return m_dir.path(); }
    std::unique_ptr<RecordStore> store;
};

} // namespace wolan::test
