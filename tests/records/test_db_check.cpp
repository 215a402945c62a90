/*
 * Breaks a small, sound record table in one way after another and checks which problem
 * ExamTable::check() names. Six saves through append() give a twelve-row tree of years, months and
 * patients, and raw UPDATE statements then go round append() to damage single rows. Row problems
 * are matched by their place prefix and a piece of the rule, field problems by their whole text.
 * The field tests write files from altered schema lists and need no rows.
 */
#include "records/exam_table.h"

#include "exam_fixture.h"

#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::schema;
using test::at;
using test::ExamDatabase;
using test::examination;

namespace {

// Rows of the fixture (项目索引: text, parent):
//   0 2022年 -1 | 1 11月 0 | 2 3—甲 1 | 3 4—乙 1 | 4 12月 0 | 5 5—丙 4
//   6 2023年 -1 | 7 1月 6  | 8 2—丁 7 | 9 3—戊 7 | 10 2月 6 | 11 1—己 10
// 项目编号 runs 1..12; 甲 is male.
void fillFixture(RecordStore& store)
{
    // Keep the dates rising: append() looks at the last year and its last month, so a date moved
    // back would open extra folder rows and shift the 项目索引 values the tests name.
    const struct { QDateTime time; const char* name; const char* sex; } saves[] = {
        {at(2022, 11, 3), "甲", "男"}, {at(2022, 11, 4), "乙", "女"}, {at(2022, 12, 5), "丙", "女"},
        {at(2023, 1, 2), "丁", "男"}, {at(2023, 1, 3), "戊", "女"}, {at(2023, 2, 1), "己", "男"},
    };
    // A failed assertion in the loop returns before commit(), and the transaction then takes back
    // the rows already appended.
    RecordStore::Transaction transaction(store);
    for (const auto& save : saves) {
        ASSERT_TRUE(ExamTable(store).append(examination(save.time, QString::fromUtf8(save.name),
                                                         QString::fromUtf8(save.sex))).ok);
    }
    ASSERT_TRUE(transaction.commit());
}

class DbCheckTest : public ::testing::Test {
protected:
    void SetUp() override { fillFixture(*db.store); }

    // The assignments enter the SQL text as they stand, so one call can set several columns; the
    // index alone is bound. A failed ASSERT leaves this function, not the test that called it.
    void change(const char* assignments, int itemIndex)
    {
        ASSERT_TRUE(db.store->exec(QStringLiteral("UPDATE records SET %1 WHERE \"项目索引\" = ?").arg(QString::fromUtf8(assignments)),
                                   {itemIndex}))
            << db.store->lastError().toStdString();
    }

    ExamDatabase db;
};

TEST_F(DbCheckTest, ASoundTableCountsItsRowsAndPatients)
{
    const CheckResult result = ExamTable(*db.store).check();
    EXPECT_TRUE(result.ok) << result.problem.toStdString();
    // Two years, four months and six patients make 12 rows.
    EXPECT_EQ(result.rows, 12);
    EXPECT_EQ(result.patients, 6);
    EXPECT_TRUE(result.problem.isEmpty());
}

TEST_F(DbCheckTest, ExpandedFoldersAndGapsInItemNumbersAreSound)
{
    // Folders may carry the image pair 6/7 in place of the 4/5 that append() writes.
    change("\"图片索引\" = 6, \"选中图片索引\" = 7, \"展开项目\" = 1", 0);
    change("\"图片索引\" = 6, \"选中图片索引\" = 7", 7);
    // The row before holds 11, so 100 leaves a gap but still rises. On an earlier row it would
    // exceed the number after it and fail.
    change("\"项目编号\" = 100", 11);
    const CheckResult result = ExamTable(*db.store).check();
    EXPECT_TRUE(result.ok) << result.problem.toStdString();
}

TEST_F(DbCheckTest, EachBrokenRuleIsNamedWithItsRow)
{
    struct Case {
        const char* assignments;
        int itemIndex;
        const char* where; // "row N (项目索引 I)"
        const char* rule;
    };
    // The WHERE clause sees the old index, the message the new one: the first case changes index 2
    // to 7, so the third row is reported as 7 with 2 expected. Parent 7 for row 11 is a real
    // month, but month 10 has begun since, hence the broken order. Images 0/1 turn month row 10
    // into a patient, whose parent 6 is then wrongly a year.
    const Case cases[] = {
        {"\"项目索引\" = 7", 2, "row 3 (项目索引 7)", "项目索引 should be 2"},
        {"\"父项索引\" = 0", 3, "row 4 (项目索引 3)", "names a year row"},
        {"\"父项索引\" = 1", 4, "row 5 (项目索引 4)", "names a month row"},
        {"\"父项索引\" = 7", 11, "row 12 (项目索引 11)", "breaks the tree order"},
        {"\"父项索引\" = 0", 10, "row 11 (项目索引 10)", "breaks the tree order"},
        {"\"父项索引\" = 9", 8, "row 9 (项目索引 8)", "does not name a row before it"},
        {"\"父项索引\" = -2", 5, "row 6 (项目索引 5)", "does not name a row before it"},
        {"\"父项索引\" = -1", 5, "row 6 (项目索引 5)", "only year rows have -1"},
        {"\"父项索引\" = 0", 0, "row 1 (项目索引 0)", "does not name a row before it"},
        {"\"选中图片索引\" = 3", 2, "row 3 (项目索引 2)", "none of the node images"},
        {"\"图片索引\" = 8, \"选中图片索引\" = 9", 9, "row 10 (项目索引 9)", "none of the node images"},
        {"\"图片索引\" = 1, \"选中图片索引\" = 2", 9, "row 10 (项目索引 9)", "none of the node images"},
        {"\"图片索引\" = 0, \"选中图片索引\" = 1", 10, "row 11 (项目索引 10)", "names a year row"},
        {"\"项目编号\" = 5", 5, "row 6 (项目索引 5)", "not greater than 5"},
        {"\"项目编号\" = 2", 11, "row 12 (项目索引 11)", "not greater than 11"},
        {"\"项目编号\" = 0", 0, "row 1 (项目索引 0)", "below 1"},
        {"\"项目编号\" = 'x'", 4, "row 5 (项目索引 4)", "项目编号 is not an integer"},
    };
    for (const Case& c : cases) {
        // check() reports one problem, so damage left from an earlier case would hide the next
        // one.
        ExamDatabase broken;
        fillFixture(*broken.store);
        ASSERT_TRUE(broken.store->exec(QStringLiteral("UPDATE records SET %1 WHERE \"项目索引\" = ?")
                                           .arg(QString::fromUtf8(c.assignments)), {c.itemIndex}));

        const CheckResult result = ExamTable(*broken.store).check();
        EXPECT_FALSE(result.ok) << c.assignments;
        EXPECT_TRUE(result.problem.startsWith(QString::fromUtf8(c.where) + QStringLiteral(": ")))
            << c.assignments << " -> " << result.problem.toStdString();
        EXPECT_TRUE(result.problem.contains(QString::fromUtf8(c.rule)))
            << c.assignments << " -> " << result.problem.toStdString();
    }
}

TEST_F(DbCheckTest, TheFirstBrokenRowIsReported)
{
    // The later row is damaged first, which shows that table order decides and not the order of
    // the updates. The row count still covers the whole table.
    change("\"项目编号\" = 1", 5);
    change("\"父项索引\" = 0", 3);
    const CheckResult result = ExamTable(*db.store).check();
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.problem.startsWith(QStringLiteral("row 4 (项目索引 3): "))) << result.problem.toStdString();
    EXPECT_EQ(result.rows, 12);
}

TEST(DbCheck, AnEmptyTableIsSound)
{
    ExamDatabase db;
    const CheckResult result = ExamTable(*db.store).check();
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.rows, 0);
    EXPECT_EQ(result.patients, 0);
}

TEST(DbCheck, TheFieldsMustBeTheSchemasInOrderAndKind)
{
    struct Case {
        const char* what;
        QList<FieldDef> fields;
        QByteArray problem;
    };
    QList<FieldDef> older = fields();
    // Indexes 17 and 16 are renamed before 15 is removed, because the removal moves them down by
    // one. 住址 thus ends at index 15, reported as field 16.
    older[17].name = QStringLiteral("科别");
    older[16].name = QStringLiteral("住址");
    older.removeAt(15);
    QList<FieldDef> renamed = fields();
    renamed[17].name = QStringLiteral("科别");
    QList<FieldDef> kind = fields();
    kind[14].kind = FieldKind::Integer;
    QList<FieldDef> extra = fields();
    extra << FieldDef {QStringLiteral("备用"), FieldKind::Text, 10};
    QList<FieldDef> swapped = fields();
    swapped.swapItemsAt(19, 20);
    QList<FieldDef> shorter = fields();
    shorter.removeLast();
    const Case cases[] = {
        {"oldest", older, "field 16 is 住址, expected 地址标识"},
        {"renamed", renamed, "field 18 is 科别, expected 送检科室"},
        {"kind", kind, "field 15 (年龄) is of kind integer, expected text"},
        {"extra", extra, QStringLiteral("field %1 (备用) is not part of the schema").arg(fields().size() + 1).toUtf8()},
        {"swapped", swapped, "field 20 is 备注, expected 诊断"},
        {"shorter", shorter, QStringLiteral("field %1 (%2) is missing").arg(fields().size()).arg(fields().last().name).toUtf8()},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        // The case name is also the file name, so two cases must not share one.
        const QString path = dir.filePath(QString::fromUtf8(c.what) + QStringLiteral(".edb"));
        ASSERT_TRUE(RecordStore::create(path, c.fields));
        auto store = RecordStore::open(path, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        const CheckResult result = ExamTable(*store).check();
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_EQ(result.problem, QString::fromUtf8(c.problem)) << c.what;
    }
}

} // namespace
