/*
 * Runs the sample generator with fixed seeds and checks that its values repeat, spread over
 * plausible days, fit the stored field widths and carry identifiers that do not collide.
 * Generators are compared in lockstep: each next() moves its own generator on, so a skipped call
 * would pair different examinations. Where storage matters, the same seeded examinations go
 * through appendSamples into one database and through single appends into another, and both are
 * read back. The last test walks the field table, so its coverage grows with that table.
 */
#include "records/sample_generator.h"

#include "exam_fixture.h"
#include "platform/gbk.h"
#include "platform/jpeg.h"
#include "records/exam_table.h"
#include "records/field_table.h"
#include "records/record_saving.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::schema;
using test::ExamDatabase;

namespace {

// Leaves out patientId, accessionNumber, studyUid and examId, which have tests of their own
// further down. The picture is compared in its encoded form.
bool sameExamination(const Examination& a, const Examination& b)
{
    return a.name == b.name && a.sex == b.sex && a.age == b.age && a.ageUnit == b.ageUnit
        && a.addressKind == b.addressKind && a.address == b.address && a.department == b.department
        && a.referrer == b.referrer && a.examiner == b.examiner && a.findings == b.findings
        && a.conclusion == b.conclusion && a.remark == b.remark && a.time == b.time && a.picture == b.picture;
}

// Every column of every row, in record order.
QList<QVariantList> allRows(const RecordStore& store)
{
    // The view's id column is part of each row, so two stores compare equal only if their rows
    // were also given the same keys.
    QList<QVariantList> rows;
    store.exec(QStringLiteral("SELECT * FROM record_view ORDER BY id"), {},
               [&](const QVariantList& row) { rows << row; });
    return rows;
}

TEST(SampleGenerator, TheSameSeedGivesTheSameExaminations)
{
    SampleGenerator first(7), second(7), other(8);
    int differing = 0;
    for (int i = 0; i < 300; ++i) {
        const Examination exam = first.next();
        ASSERT_TRUE(sameExamination(exam, second.next())) << i;
        // Chance matches between seeds 7 and 8 are tolerated, but at least 291 of the 300 pairs
        // have to differ.
        differing += sameExamination(exam, other.next()) ? 0 : 1;
    }
    EXPECT_GT(differing, 290);
}

TEST(SampleGenerator, ExaminationsLookLikeARealRoom)
{
    // The start date makes the run cross a year end: 4000 examinations last 80 days at 50 a day
    // and 134 days at 30 a day, so the last one falls in 2022 either way.
    SampleGenerator generator(1, QDate(2021, 12, 20));
    QMap<QDate, int> perDay;
    QSet<QString> sexes, units, captions, departments, examiners, conclusions;
    int withBlanks = 0, withRemark = 0;
    QDateTime previous;
    for (int i = 0; i < 4000; ++i) {
        const Examination exam = generator.next();
        ASSERT_TRUE(exam.time.isValid());
        // Strictly later than the one before, so no two examinations share a time. The first is
        // compared with a null QDateTime, which sorts before it.
        ASSERT_GT(exam.time.toDateTime(), previous) << i;
        previous = exam.time.toDateTime();
        ++perDay[exam.time.date()];

        sexes << exam.sexCaption();
        units << exam.ageUnitCaption();
        captions << exam.addressCaption();
        departments << exam.department;
        examiners << exam.examiner;
        conclusions << exam.conclusion;
        withBlanks += removeBlanks(exam.name) != exam.name ? 1 : 0;
        withRemark += exam.remark.isEmpty() ? 0 : 1;

        EXPECT_FALSE(exam.findings.isEmpty());
        EXPECT_FALSE(exam.referrer.isEmpty());
        EXPECT_FALSE(exam.age.isEmpty());
        // Within the field widths, node text included.
        EXPECT_LE(gbk::byteLength(removeBlanks(exam.name)), 30);
        // The node text is the day, a dash of two GBK bytes and the name without blanks. A
        // two-digit day therefore uses 4 of the 30 bytes and leaves 26 for the name.
        EXPECT_LE(gbk::byteLength(patientNodeText(exam.time.date(), exam.name)), 30);
        EXPECT_LE(gbk::byteLength(removeBlanks(exam.address)), 40);
        EXPECT_LE(gbk::byteLength(exam.department), 30);
        if (exam.department == QStringLiteral("妇科") || exam.department == QStringLiteral("产科"))
            EXPECT_EQ(exam.sexCaption(), QStringLiteral("女"));
        // Ages in months or days occur in 儿科 only. The converse is not asked for, so a child's age
        // may also be given in 岁.
        if (exam.ageUnitCaption() != QStringLiteral("岁"))
            EXPECT_EQ(exam.department, QStringLiteral("儿科"));
        // Decoding is limited to the first 20 pictures, which keeps a loop of 4000 rounds quick.
        if (i < 20) {
            const QImage picture = jpeg::decode(exam.picture);
            EXPECT_EQ(picture.size(), QSize(96, 72)) << i;
        }
    }
    // Day after day, 30 to 50 examinations each (the last day may be cut short).
    QDate day = QDate(2021, 12, 20);
    // QMap hands out its keys in ascending order, so walking them beside a running date also
    // catches a day without examinations.
    const QList<QDate> days = perDay.keys();
    for (int i = 0; i < days.size(); ++i, day = day.addDays(1)) {
        EXPECT_EQ(days[i], day);
        if (i + 1 < days.size()) {
            EXPECT_GE(perDay[days[i]], 30) << days[i].toString().toStdString();
            EXPECT_LE(perDay[days[i]], 50) << days[i].toString().toStdString();
        }
    }
    // Even at 50 a day the run fills 80 days. Asking for at least 82 means that not every day may
    // be a full one.
    EXPECT_GT(days.size(), 1 + 4000 / 50);
    EXPECT_TRUE(days.last().year() == 2022); // runs over a year end
    // The sets are compared whole: an unexpected caption fails the test just as a missing one
    // does.
    EXPECT_EQ(sexes, (QSet<QString> {QStringLiteral("男"), QStringLiteral("女")}));
    EXPECT_EQ(units, (QSet<QString> {QStringLiteral("岁"), QStringLiteral("月"), QStringLiteral("天")}));
    EXPECT_EQ(captions, (QSet<QString> {QStringLiteral("地址"), QStringLiteral("住院号"), QStringLiteral("门诊号"),
                                        QStringLiteral("床号"), QStringLiteral("部位")}));
    EXPECT_GE(departments.size(), 7);
    EXPECT_GE(examiners.size(), 3);
    EXPECT_GE(conclusions.size(), 15);
    EXPECT_GT(withBlanks, 40);
    EXPECT_GT(withRemark, 400);
}

TEST(SampleGenerator, AppendedSamplesAreWhatSavingThemOneByOneWrites)
{
    ExamDatabase batched, oneByOne;
    QString error;
    ExamTable batchedTable(*batched.store);
    ASSERT_TRUE(appendSamples(batchedTable, 2500, 3, &error)) << error.toStdString();
    // Same seed as the batch above, so both databases receive the same 2500 examinations in the
    // same order.
    SampleGenerator generator(3);
    for (int i = 0; i < 2500; ++i)
        ASSERT_TRUE(ExamTable(*oneByOne.store).append(generator.next()).ok);

    const QList<QVariantList> rows = allRows(*batched.store);
    EXPECT_EQ(rows, allRows(*oneByOne.store));
    const CheckResult check = ExamTable(*batched.store).check();
    EXPECT_TRUE(check.ok) << check.problem.toStdString();
    EXPECT_EQ(check.patients, 2500);
    // The row count is larger than the 2500 patients, because the year and month rows of the tree
    // are counted too.
    EXPECT_EQ(check.rows, rows.size());
    // Stored without the blanks typed into some names.
    EXPECT_EQ(batched.store->count({QStringLiteral("instr(\"姓名\", ' ') > 0 OR instr(\"姓名\", '　') > 0"), {}}), 0);
}

TEST(SampleGenerator, NothingToAppendIsNoWork)
{
    ExamDatabase db;
    ExamTable table(*db.store);
    EXPECT_TRUE(appendSamples(table, 0, 1));
    // Not even a year or month row may be left behind by an append of zero samples.
    EXPECT_EQ(db.store->recordCount(), 0);
}

} // namespace

namespace {

// The hospital's identifiers are filled as a worklist would hand them: a
// patient number, an accession number of the examination's day within its
// field's width, and a study UID of the UUID form, each study its own; the
// same seed gives the same ones.
TEST(SampleGenerator, ExaminationsCarryPlausibleIdentifiers)
{
    SampleGenerator generator(5);
    SampleGenerator again(5);
    SampleGenerator other(6);
    QSet<QString> uids;
    const QRegularExpression patientId(QStringLiteral("^P\\d{9}$"));
    // The part after the prefix is a decimal number without a leading zero. A 128-bit UUID has at
    // most 39 digits, so with the five characters of the prefix the UID stays at 44, below the
    // limit of 64.
    const QRegularExpression uid(QStringLiteral("^2\\.25\\.[1-9]\\d*$"));
    for (int i = 0; i < 300; ++i) {
        const Examination exam = generator.next();
        const Examination same = again.next();
        const Examination otherExam = other.next();
        EXPECT_TRUE(patientId.match(exam.patientId).hasMatch()) << exam.patientId.toStdString();
        EXPECT_TRUE(exam.accessionNumber.startsWith(QStringLiteral("US") + exam.time.date().toString(QStringLiteral("yyyyMMdd"))))
            << exam.accessionNumber.toStdString();
        EXPECT_TRUE(uid.match(exam.studyUid).hasMatch()) << exam.studyUid.toStdString();
        EXPECT_LE(exam.studyUid.size(), 64);
        for (const QString& name : {kPatientId, kAccessionNumber, kStudyUid}) {
            const fieldtable::Field* field = fieldtable::find(name);
            ASSERT_TRUE(field);
            EXPECT_LE(gbk::byteLength(field->stored(exam).toString()), field->width) << name.toStdString();
        }
        // Looked up before this round's UIDs go in. The set holds those of seeds 5 and 6 together,
        // so a clash between the two generators would show as well, here or in the final count of
        // 600.
        EXPECT_FALSE(uids.contains(exam.studyUid));
        uids << exam.studyUid << otherExam.studyUid;
        EXPECT_EQ(same.patientId, exam.patientId);
        EXPECT_EQ(same.accessionNumber, exam.accessionNumber);
        EXPECT_EQ(same.studyUid, exam.studyUid);
    }
    EXPECT_EQ(uids.size(), 600);
}

// The examination's identity: 32 hex digits, the same for the same seed,
// never the same twice, and drawn from nothing the other fields use (a
// generator's other values are what they were: see the tests above).
TEST(SampleGenerator, EachExaminationHasAnIdentityOfItsOwn)
{
    SampleGenerator generator(5);
    SampleGenerator again(5);
    SampleGenerator other(6);
    QSet<QString> ids;
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    for (int i = 0; i < 2000; ++i) {
        const Examination exam = generator.next();
        EXPECT_TRUE(hex.match(exam.examId).hasMatch()) << exam.examId.toStdString();
        // All three generators advance once a round. Both seeds feed the same set, hence 4000
        // distinct identities from 2000 rounds.
        EXPECT_EQ(again.next().examId, exam.examId);
        ids << exam.examId << other.next().examId;
    }
    EXPECT_EQ(ids.size(), 4000);
    // newExaminationId() takes no seed: it has the same form, but two calls in a row must differ.
    EXPECT_TRUE(hex.match(newExaminationId()).hasMatch());
    EXPECT_NE(newExaminationId(), newExaminationId());
}

// Every field a save stores is filled in some of the examinations: a field
// added to the field table is generated too.
TEST(SampleGenerator, EveryStoredFieldIsFilled)
{
    SampleGenerator generator(2);
    QList<Examination> exams;
    for (int i = 0; i < 200; ++i)
        exams << generator.next();
    const Examination empty;
    for (const fieldtable::Field& field : fieldtable::fields()) {
        // Fields without a stored function are not taken from an examination, so there is nothing
        // to generate for them.
        if (!field.stored)
            continue;
        // Filled means that one of the 200 examinations stores something other than a
        // default-constructed one would.
        const bool filled = std::any_of(exams.begin(), exams.end(),
                                        [&](const Examination& e) { return field.stored(e) != field.stored(empty); });
        EXPECT_TRUE(filled) << field.name.toStdString();
    }
}

} // namespace
