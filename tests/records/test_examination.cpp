/*
 * Saves examinations through ExamTable::append() and compares the rows it leaves with the expected
 * tree. A save writes up to three rows, year, month and patient, in that order, and reuses the
 * last year and its last month where they match. The tree rows are listed as number, index,
 * parent, the two images and text. ExamTable objects are made for single calls, so what carries
 * over from one save to the next, the current record included, lives in the store. Further tests
 * cover the stored field values, the codes made from captions, and the undoing of saves that fail
 * or are not committed.
 */
#include "records/exam_table.h"

#include "exam_fixture.h"
#include "support/record_fields.h"

#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::schema;
using test::at;
using test::ExamDatabase;
using test::examination;
using test::TreeRow;

namespace {

TEST(AppendExamination, FirstSaveIntoAnEmptyTableWritesYearMonthAndPatient)
{
    ExamDatabase db;
    const AppendedRows rows = ExamTable(*db.store).append(examination(at(2023, 3, 13), QStringLiteral("张三"), QStringLiteral("男")));
    ASSERT_TRUE(rows.ok);
    EXPECT_EQ(rows.yearIndex, 0);
    EXPECT_EQ(rows.monthIndex, 1);
    EXPECT_EQ(rows.patientIndex, 2);
    // The parent is the index of the month row, which is the same as monthIndex here because this
    // save wrote the month.
    EXPECT_EQ(rows.parentIndex, 1);
    EXPECT_EQ(db.rows(), (QList<TreeRow> {
                             {1, 0, -1, 4, 5, QStringLiteral("2023年")},
                             {2, 1, 0, 4, 5, QStringLiteral("3月")},
                             {3, 2, 1, 0, 1, QStringLiteral("13—张三")},
                         }));
    // The patient row is current, as the record page shows it next.
    EXPECT_EQ(db.store->read(kItemIndex).toInt(), 2);
}

// The steps build on each other, so their order is part of the test. After April, 30 March opens a
// second 3月 at index 7, and 31 March joins that one and not the first at index 1. In the same way
// the return to 2023 opens index 13, although 2023年 already stands at index 0.
TEST(AppendExamination, OnlyTheLastYearAndItsLastMonthDecide)
{
    ExamDatabase db;
    struct Step {
        QDateTime time;
        QList<TreeRow> appended;
    };
    const Step steps[] = {
        {at(2023, 3, 13), {{1, 0, -1, 4, 5, QStringLiteral("2023年")}, {2, 1, 0, 4, 5, QStringLiteral("3月")},
                           {3, 2, 1, 2, 3, QStringLiteral("13—甲")}}},
        // Same day, and another day of the same month: the patient only.
        {at(2023, 3, 13, 10), {{4, 3, 1, 2, 3, QStringLiteral("13—甲")}}},
        {at(2023, 3, 20), {{5, 4, 1, 2, 3, QStringLiteral("20—甲")}}},
        // Next month: a month row under the same year.
        {at(2023, 4, 2), {{6, 5, 0, 4, 5, QStringLiteral("4月")}, {7, 6, 5, 2, 3, QStringLiteral("2—甲")}}},
        // An earlier month after a later one: a new month row with its text.
        {at(2023, 3, 30), {{8, 7, 0, 4, 5, QStringLiteral("3月")}, {9, 8, 7, 2, 3, QStringLiteral("30—甲")}}},
        {at(2023, 3, 31), {{10, 9, 7, 2, 3, QStringLiteral("31—甲")}}},
        // A new year.
        {at(2024, 1, 5), {{11, 10, -1, 4, 5, QStringLiteral("2024年")}, {12, 11, 10, 4, 5, QStringLiteral("1月")},
                          {13, 12, 11, 2, 3, QStringLiteral("5—甲")}}},
        // An earlier year after a later one: a new year row, even though one
        // with the same text stands earlier.
        {at(2023, 12, 31), {{14, 13, -1, 4, 5, QStringLiteral("2023年")}, {15, 14, 13, 4, 5, QStringLiteral("12月")},
                            {16, 15, 14, 2, 3, QStringLiteral("31—甲")}}},
        {at(2023, 12, 31, 11), {{17, 16, 14, 2, 3, QStringLiteral("31—甲")}}},
    };
    // The expected list grows with the steps, so each comparison also proves that the rows of
    // earlier saves were left as they were.
    QList<TreeRow> expected;
    for (const Step& step : steps) {
        const AppendedRows rows = ExamTable(*db.store).append(examination(step.time, QStringLiteral("甲")));
        ASSERT_TRUE(rows.ok) << step.time.toString().toStdString();
        expected += step.appended;
        EXPECT_EQ(db.rows(), expected) << step.time.toString().toStdString();
        EXPECT_EQ(rows.patientIndex, step.appended.last().index);
        EXPECT_EQ(rows.parentIndex, step.appended.last().parent);
        // A row that was reused and not written is reported as -1. Three appended rows start with
        // the year; with two or three the month is the last but one; with a single row both are
        // -1.
        EXPECT_EQ(rows.yearIndex, step.appended.size() == 3 ? step.appended[0].index : -1);
        EXPECT_EQ(rows.monthIndex, step.appended.size() >= 2 ? step.appended[step.appended.size() - 2].index : -1);
    }
}

TEST(AppendExamination, AYearWhoseMonthsWereDeletedGetsANewMonth)
{
    ExamDatabase db;
    ASSERT_TRUE(ExamTable(*db.store).append(examination(at(2023, 5, 1), QStringLiteral("甲"))).ok);
    // The month and its patient deleted: the year row stands alone.
    ASSERT_TRUE(db.store->exec(QStringLiteral("DELETE FROM record_large WHERE rid IN (SELECT id FROM records WHERE \"项目索引\" >= 1); "
                                              "DELETE FROM records WHERE \"项目索引\" >= 1")));
    ASSERT_EQ(db.store->recordCount(), 1);
    ASSERT_TRUE(ExamTable(*db.store).append(examination(at(2023, 5, 2), QStringLiteral("乙"))).ok);
    // The year is reused and the month written anew. Numbers and indexes go on from the one row
    // left, so the month gets number 2 and index 1 again.
    EXPECT_EQ(db.rows(), (QList<TreeRow> {
                             {1, 0, -1, 4, 5, QStringLiteral("2023年")},
                             {2, 1, 0, 4, 5, QStringLiteral("5月")},
                             {3, 2, 1, 2, 3, QStringLiteral("2—乙")},
                         }));
}

TEST(AppendExamination, ItemNumberFollowsTheGreatestInTheTable)
{
    ExamDatabase db;
    ASSERT_TRUE(ExamTable(*db.store).append(examination(at(2023, 5, 1), QStringLiteral("甲"))).ok);
    // The month row is raised to 50 while the patient after it keeps 3. The next save needs one
    // patient row, which gets 51; counting on from the last row would have given 4.
    ASSERT_TRUE(db.store->exec(QStringLiteral("UPDATE records SET \"项目编号\" = 50 WHERE \"项目索引\" = 1")));
    ASSERT_TRUE(ExamTable(*db.store).append(examination(at(2023, 5, 1), QStringLiteral("乙"))).ok);
    EXPECT_EQ(db.rows().last().number, 51);
}

// Blanks, the full-width one included, are taken out of the name, age, address, department,
// referrer and examiner, so "3 5" is stored as 35. The findings, conclusion and remark keep
// theirs, line breaks and outer spaces too. The patient id and report instance lose the spaces
// around them.
TEST(AppendExamination, PatientFieldsAsTheSavedPageHoldsThem)
{
    ExamDatabase db;
    Examination exam;
    exam.name = QStringLiteral(" 张　三 ");
    exam.setSexCaption(QStringLiteral("男"));
    exam.age = QStringLiteral("3 5");
    exam.setAgeUnitCaption(QStringLiteral("岁"));
    exam.setAddressCaption(QStringLiteral("门诊号"));
    exam.address = QStringLiteral("2023 0001");
    exam.department = QStringLiteral("内 科");
    exam.referrer = QStringLiteral("李　四");
    exam.examiner = QStringLiteral("王 五");
    exam.findings = QStringLiteral("肝脏大小正常。\r\n  胆囊壁光滑。");
    exam.conclusion = QStringLiteral(" 肝胆未见异常。 ");
    exam.remark = QStringLiteral("请结合临床。");
    exam.time = QDateTime(QDate(2023, 3, 13), QTime(14, 5, 9));
    // The picture holds a zero byte, so its length must be given; measured as a C string it would
    // end there.
    exam.picture = QByteArray("\xff\xd8\xff\xe0 picture \x00 bytes \xff\xd9", 24);
    exam.patientId = QStringLiteral(" P0012345 ");
    exam.accessionNumber = QStringLiteral("A2023031301");
    exam.studyUid = QStringLiteral("1.2.826.0.1.3680043.2.1125.1");
    exam.examId = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    exam.seriesUids = QStringLiteral("1.2.826.0.1.3680043.2.1125.2\\1.2.826.0.1.3680043.2.1125.3");
    exam.imageInstances = QStringLiteral("0123456789abcdef:1.2.826.0.1.3680043.2.1125.4");
    exam.reportInstance = QStringLiteral(" fedcba9876543210:1.2.826.0.1.3680043.2.1125.5 ");
    exam.personName = QStringLiteral("Zhang^San=张^三");
    exam.birthDate = QStringLiteral("19790203");
    exam.requestedProcedure = QStringLiteral("腹部超声");
    ASSERT_TRUE(ExamTable(*db.store).append(exam).ok);

    const RecordStore& store = *db.store;
    // The number is 3 because the year and month rows took 1 and 2. The male caption gives sex 1
    // and the images 0/1, and 门诊号 gives address kind 2.
    const QList<QPair<QString, QVariant>> expected {
        {kItemNumber, 3}, {kItemIndex, 2}, {kParentIndex, 1}, {kImageIndex, 0}, {kSelectedImageIndex, 1},
        {kExpanded, false}, {kCutItem, false}, {kTempOperation, false}, {kCopyIndex, QString()}, {kCopyParent, QString()},
        {kItemName, QStringLiteral("13—张三")}, {kName, QStringLiteral("张三")}, {kSex, 1}, {kAgeUnit, 0},
        {kAge, QStringLiteral("35")}, {kAddressKind, 2}, {kAddress, QStringLiteral("20230001")},
        {kDepartment, QStringLiteral("内科")}, {kFindings, exam.findings}, {kConclusion, exam.conclusion},
        {kRemark, exam.remark}, {kReferrer, QStringLiteral("李四")}, {kExaminer, QStringLiteral("王五")},
        {kTime, exam.time.toDateTime()}, {kPicture, exam.picture}, {kPatientId, QStringLiteral("P0012345")},
        {kAccessionNumber, exam.accessionNumber}, {kStudyUid, exam.studyUid}, {kExamId, exam.examId},
        {kSeriesUids, exam.seriesUids},
        {kImageInstances, exam.imageInstances},
        {kReportInstance, QStringLiteral("fedcba9876543210:1.2.826.0.1.3680043.2.1125.5")},
        {kPersonName, exam.personName}, {kBirthDate, exam.birthDate}, {kRequestedProcedure, exam.requestedProcedure},
    };
    // Ties the list to the schema: a field added there fails this line until its expected value is
    // listed here.
    ASSERT_EQ(expected.size(), fields().size());
    for (const auto& [field, value] : expected)
        EXPECT_EQ(test::fieldAt(store, 3, field), value) << field.toStdString();

    // Year and month rows carry nothing beyond their tree fields.
    for (int record : {1, 2}) {
        EXPECT_EQ(test::fieldAt(store, record, kName).toString(), QString());
        // Zero marks a row without a patient; a patient whose sex is not given as 男 gets 2.
        EXPECT_EQ(test::fieldAt(store, record, kSex).toInt(), 0);
        EXPECT_FALSE(test::fieldAt(store, record, kTime).toDateTime().isValid());
        EXPECT_TRUE(test::fieldAt(store, record, kPicture).toByteArray().isEmpty());
        EXPECT_FALSE(test::fieldAt(store, record, kExpanded).toBool());
    }
}

TEST(AppendExamination, CodesFromTheBoxesAndCaptions)
{
    struct Case {
        QString sex, unit, addressCaption;
        int sexCode, image, selected, unitCode, addressCode;
    };
    // Sex 1 needs exactly 男: the trailing space in the fourth case is enough to give 2, as do an
    // empty and an unknown caption. For the unit, 2 stands for 天 and also for a missing caption.
    // 住址 and 地址 share the address code 0.
    const Case cases[] = {
        {QStringLiteral("男"), QStringLiteral("岁"), QStringLiteral("地址"), 1, 0, 1, 0, 0},
        {QStringLiteral("女"), QStringLiteral("月"), QStringLiteral("住院号"), 2, 2, 3, 1, 1},
        {QString(), QStringLiteral("天"), QStringLiteral("门诊号"), 2, 2, 3, 2, 2},
        {QStringLiteral("男 "), QString(), QStringLiteral("床号"), 2, 2, 3, 2, 3},
        {QStringLiteral("未知"), QStringLiteral("岁"), QStringLiteral("部位"), 2, 2, 3, 0, 4},
        {QStringLiteral("男"), QStringLiteral("岁"), QStringLiteral("住址"), 1, 0, 1, 0, 0},
    };
    ExamDatabase db;
    for (const Case& c : cases) {
        Examination exam = examination(at(2023, 6, 1), QStringLiteral("某"), c.sex);
        exam.setAgeUnitCaption(c.unit);
        exam.setAddressCaption(c.addressCaption);
        ASSERT_TRUE(ExamTable(*db.store).append(exam).ok);
        RecordStore& store = *db.store;
        const QString what = c.sex + QLatin1Char('/') + c.unit + QLatin1Char('/') + c.addressCaption;
        // These reads take the current record, which append() has moved to the patient row just
        // written.
        EXPECT_EQ(store.read(kSex).toInt(), c.sexCode) << what.toStdString();
        EXPECT_EQ(store.read(kImageIndex).toInt(), c.image) << what.toStdString();
        EXPECT_EQ(store.read(kSelectedImageIndex).toInt(), c.selected) << what.toStdString();
        EXPECT_EQ(store.read(kAgeUnit).toInt(), c.unitCode) << what.toStdString();
        EXPECT_EQ(store.read(kAddressKind).toInt(), c.addressCode) << what.toStdString();
    }
}

TEST(AppendExamination, AFailedSaveLeavesNothingBehind)
{
    ExamDatabase db;
    ASSERT_TRUE(ExamTable(*db.store).append(examination(at(2023, 1, 1), QStringLiteral("甲"))).ok);
    const QList<TreeRow> before = db.rows();

    // The patient row cannot be written once the picture field is gone:
    // the year and month rows written before it must go too.
    ASSERT_TRUE(db.store->renameField(kPicture, QStringLiteral("旧图象")));
    // The date lies in another year, so year and month rows are written before the patient row
    // fails. Within January 2023 there would be no folder rows to take back.
    const AppendedRows failed = ExamTable(*db.store).append(examination(at(2024, 2, 2), QStringLiteral("乙")));
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(db.rows(), before);
    EXPECT_EQ(db.store->recordCount(), 3);

    // No date, no save.
    ASSERT_TRUE(db.store->renameField(QStringLiteral("旧图象"), kPicture));
    EXPECT_FALSE(ExamTable(*db.store).append(examination(QDateTime(), QStringLiteral("丙"))).ok);
    EXPECT_EQ(db.rows(), before);
}

TEST(AppendExamination, InsideAnOuterTransactionTheRowsJoinIt)
{
    ExamDatabase db;
    {
        // append() must not commit for good on its own while an outer transaction is open; its
        // rows stand or fall with that one.
        RecordStore::Transaction transaction(*db.store);
        ASSERT_TRUE(ExamTable(*db.store).append(examination(at(2023, 1, 1), QStringLiteral("甲"))).ok);
        ASSERT_TRUE(ExamTable(*db.store).append(examination(at(2023, 1, 2), QStringLiteral("乙"))).ok);
        // Inside the transaction the rows can already be read: one year, one month and two
        // patients.
        EXPECT_EQ(db.store->recordCount(), 4);
    }
    // The closing brace ends the transaction without commit(), which takes back both saves. The
    // count must be read after that brace, or it would still be 4.
    EXPECT_EQ(db.store->recordCount(), 0);
}

} // namespace
