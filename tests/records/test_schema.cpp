/*
 * Pins down the stored shape of the record table and the rules its tree of years, months and
 * patients follows. The first tests compare field definitions, code and caption pairs and node
 * texts with literal expectations, without a database. The tree tests then append five
 * examinations to a fresh database, which creates the folder rows on the way, and ask ExamTable
 * for paths and subtree ends by row index. The last test compares the indexes of a complete new
 * database with those createIndexes adds to a bare one.
 */
#include "records/schema.h"

#include "records/examination.h"

#include "exam_fixture.h"
#include "platform/gbk.h"

#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::schema;
using test::at;
using test::ExamDatabase;
using test::examination;

namespace {

TEST(Schema, TheTwentyNineFieldsInOrder)
{
    struct Expected { const char* name; FieldKind kind; int width; };
    // 35 entries, compared by position: a field that is moved, renamed or resized fails even if
    // the set of fields stays the same. Only Text fields have a width, the other kinds carry 0.
    const Expected expected[] = {
        {"项目编号", FieldKind::Integer, 0}, {"项目索引", FieldKind::Integer, 0}, {"父项索引", FieldKind::Integer, 0},
        {"图片索引", FieldKind::Integer, 0}, {"选中图片索引", FieldKind::Integer, 0}, {"展开项目", FieldKind::Boolean, 0},
        {"剪切项目", FieldKind::Boolean, 0}, {"临时操作", FieldKind::Boolean, 0}, {"复制索引", FieldKind::Text, 20},
        {"复制父项", FieldKind::Text, 20}, {"项目名称", FieldKind::Text, 30}, {"姓名", FieldKind::Text, 30},
        {"性别", FieldKind::Integer, 0}, {"年龄单位", FieldKind::Integer, 0}, {"年龄", FieldKind::Text, 20},
        {"地址标识", FieldKind::Integer, 0}, {"地址", FieldKind::Text, 40}, {"送检科室", FieldKind::Text, 30},
        {"描述", FieldKind::Memo, 0}, {"诊断", FieldKind::Memo, 0}, {"备注", FieldKind::Memo, 0},
        {"送检医师", FieldKind::Text, 30}, {"检查医师", FieldKind::Text, 30}, {"时间", FieldKind::DateTime, 0},
        {"图象", FieldKind::Bytes, 0}, {"患者编号", FieldKind::Text, 64}, {"检查单号", FieldKind::Text, 16},
        {"检查实例号", FieldKind::Text, 64}, {"检查标识", FieldKind::Text, 32}, {"序列实例号", FieldKind::Text, 130},
        {"图像实例号", FieldKind::Text, 1400}, {"报告实例号", FieldKind::Text, 90}, {"患者全名", FieldKind::Text, 200},
        {"出生日期", FieldKind::Text, 8}, {"检查项目", FieldKind::Text, 128},
    };
    // Has to be an ASSERT: with more fields than expected entries the loop below would read past
    // the end of the array.
    ASSERT_EQ(fields().size(), int(std::size(expected)));
    for (int i = 0; i < fields().size(); ++i) {
        EXPECT_EQ(fields()[i].name, QString::fromUtf8(expected[i].name)) << i;
        EXPECT_EQ(fields()[i].kind, expected[i].kind) << expected[i].name;
        EXPECT_EQ(fields()[i].width, expected[i].width) << expected[i].name;
    }
}

TEST(Schema, CodesAndTheirTexts)
{
    EXPECT_EQ(sexText(1), QStringLiteral("男"));
    EXPECT_EQ(sexText(2), QStringLiteral("女"));
    // The sex box's text: exactly "男" or "女", anything else is not given
    // (and is stored as 2, see the append's tests).
    struct SexCase { QString box; int code; QString caption; };
    // Each text goes in through setSexCaption and comes back through sexCaption. A trailing blank
    // is not trimmed, so "男 " gives code 0 and an empty caption, as an empty box does.
    for (const SexCase& c : {SexCase {QStringLiteral("男"), 1, QStringLiteral("男")},
                             SexCase {QStringLiteral("女"), 2, QStringLiteral("女")}, SexCase {QString(), 0, QString()},
                             SexCase {QStringLiteral("男 "), 0, QString()}, SexCase {QStringLiteral("M"), 0, QString()}}) {
        Examination exam;
        exam.setSexCaption(c.box);
        EXPECT_EQ(exam.sex, c.code) << c.box.toStdString();
        EXPECT_EQ(exam.sexCaption(), c.caption) << c.box.toStdString();
    }

    const QString units[] = {QStringLiteral("岁"), QStringLiteral("月"), QStringLiteral("天")};
    for (int code = 0; code < 3; ++code) {
        EXPECT_EQ(ageUnitText(code), units[code]);
        EXPECT_EQ(ageUnitCode(units[code]), code);
    }
    // There is no code for an unknown unit: empty or unfamiliar text becomes 2, the code of 天.
    EXPECT_EQ(ageUnitCode(QString()), 2);
    EXPECT_EQ(ageUnitCode(QStringLiteral("年")), 2);

    const QString captions[] = {QStringLiteral("地址"), QStringLiteral("住院号"), QStringLiteral("门诊号"),
                                QStringLiteral("床号"), QStringLiteral("部位")};
    for (int code = 0; code < 5; ++code) {
        EXPECT_EQ(addressKindText(code), captions[code]);
        EXPECT_EQ(addressKindCode(captions[code]), code);
    }
    // Address kinds do tell the unknown apart: a code past the last one has no text, and an
    // unfamiliar text gives -1 instead of falling back to a valid code.
    EXPECT_EQ(addressKindText(5), QString());
    EXPECT_EQ(addressKindCode(QStringLiteral("住址")), -1);
    EXPECT_TRUE(isPatientImage(MaleImage) && isPatientImage(FemaleImage));
    // The selected variant of a patient's picture does not count, so the test has to be given 图片索引
    // and not 选中图片索引.
    EXPECT_FALSE(isPatientImage(MaleSelectedImage) || isPatientImage(FolderImage) || isPatientImage(FolderOpenImage));
}

TEST(Schema, NodeTexts)
{
    EXPECT_EQ(yearText(QDate(2023, 3, 13)), QStringLiteral("2023年"));
    // Months and days are written without a leading zero, so March is 3月 and the first of the
    // month starts the node text with a plain 1.
    EXPECT_EQ(monthText(QDate(2023, 3, 13)), QStringLiteral("3月"));
    EXPECT_EQ(monthText(QDate(2023, 12, 1)), QStringLiteral("12月"));
    EXPECT_EQ(patientNodeText(QDate(2023, 3, 13), QStringLiteral("张三")), QStringLiteral("13—张三"));
    EXPECT_EQ(patientNodeText(QDate(2023, 3, 1), QStringLiteral("张 三")), QStringLiteral("1—张三"));
    // The dash is the full-width one, GBK A1AA.
    const QString node = patientNodeText(QDate(2023, 3, 9), QStringLiteral("李"));
    // One byte for the digit and two for the dash come before the name. The length of 3 is spelled
    // out for these raw bytes.
    EXPECT_EQ(gbk::fromUnicode(node), QByteArray("9\xA1\xAA", 3) + gbk::fromUnicode(QStringLiteral("李")));
}

TEST(Schema, RemoveBlanksTakesSpacesAndFullWidthSpacesAnywhere)
{
    struct Case { QString in; QString out; };
    // Only the ASCII space and the full-width space are taken out, at the ends and in the middle
    // alike. A tab stays.
    const Case cases[] = {
        {QStringLiteral("张 三"), QStringLiteral("张三")},
        {QStringLiteral("　张　三　"), QStringLiteral("张三")},
        {QStringLiteral(" 人民路  5号 "), QStringLiteral("人民路5号")},
        {QStringLiteral("a\tb"), QStringLiteral("a\tb")},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(removeBlanks(c.in), c.out) << c.in.toStdString();
    // Full-width space is GBK A1A1.
    const QByteArray fullWidthSpace("\xA1\xA1");
    // The blanks are built from GBK bytes here, which shows that text converted from GBK yields
    // the very character removeBlanks looks for.
    const QByteArray king = gbk::fromUnicode(QStringLiteral("王"));
    EXPECT_EQ(removeBlanks(gbk::toUnicode(fullWidthSpace + king + fullWidthSpace)), QStringLiteral("王"));
}

// Two years: 2022 (rows 0-5) and 2023 (rows 6-9).
//   0 2022年  1 11月  2 3—甲  3 4—乙  4 12月  5 5—丙  6 2023年  7 1月  8 2—丁  9 3—戊
class TreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const struct { QDateTime time; const char* name; } saves[] = {
            {at(2022, 11, 3), "甲"}, {at(2022, 11, 4), "乙"}, {at(2022, 12, 5), "丙"},
            {at(2023, 1, 2), "丁"}, {at(2023, 1, 3), "戊"},
        };
        // Saved in date order, each examination lands at the end of the table. Five patients,
        // three months and two years make the ten rows, since append adds a year or month row
        // where it is missing.
        for (const auto& save : saves)
            ASSERT_TRUE(ExamTable(*db.store).append(examination(save.time, QString::fromUtf8(save.name))).ok);
        ASSERT_EQ(db.store->recordCount(), 10);
    }
    // GoogleTest constructs the fixture anew for each test, so a test may damage the tree without
    // affecting the next one.
    ExamDatabase db;
};

TEST_F(TreeTest, NodePathJoinsTheTextsFromTheYearDown)
{
    // The path is found by following 父项索引 upwards: row 9 has parent 7, row 7 has parent 6, and row
    // 6 with parent -1 ends the climb.
    EXPECT_EQ(ExamTable(*db.store).nodePath(9), QStringLiteral("2023年\\1月\\3—戊"));
    EXPECT_EQ(ExamTable(*db.store).nodePath(3), QStringLiteral("2022年\\11月\\4—乙"));
    EXPECT_EQ(ExamTable(*db.store).nodePath(4), QStringLiteral("2022年\\12月"));
    EXPECT_EQ(ExamTable(*db.store).nodePath(6), QStringLiteral("2023年"));
    // The last row is 9, so index 10 names no row and gives an empty path.
    EXPECT_EQ(ExamTable(*db.store).nodePath(10), QString());
    // A broken chain gives what it has, and a loop ends.
    ASSERT_TRUE(db.store->exec(QStringLiteral("UPDATE records SET \"父项索引\" = 42 WHERE \"项目索引\" = 7")));
    // Month row 7 now names parent 42, which does not exist. The climb from row 8 stops there and
    // the year is left out.
    EXPECT_EQ(ExamTable(*db.store).nodePath(8), QStringLiteral("1月\\2—丁"));
    // Row 7 now has its own child 8 as parent. Each of the two rows appears once in the path, and
    // the climb does not go round again.
    ASSERT_TRUE(db.store->exec(QStringLiteral("UPDATE records SET \"父项索引\" = 8 WHERE \"项目索引\" = 7")));
    EXPECT_EQ(ExamTable(*db.store).nodePath(8), QStringLiteral("1月\\2—丁"));
}

TEST_F(TreeTest, LastNodeOfSubtree)
{
    struct Case { int index; int parent; int last; };
    // The rows lie depth first, so a subtree is an unbroken run that ends before the next row
    // outside it. For row 1 that is month row 4, giving 3; for row 4 no sibling follows and year
    // row 6 ends it, giving 5.
    const Case cases[] = {
        {0, -1, 5}, // a year ends before the next year
        {1, 0, 3},  // a month before the next month
        {4, 0, 5},  // the last month of a year before the next year
        {2, 1, 2},  // a patient is its own subtree
        {5, 4, 5},
        {6, -1, 9}, // the last year runs to the last row
        {7, 6, 9},
        {9, 7, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExamTable(*db.store).lastOfSubtree(c.index, c.parent), c.last) << c.index;
}

TEST(Schema, LastNodeOfSubtreeInAnEmptyTable)
{
    ExamDatabase db;
    // With no rows the last index is one before the first, hence -1.
    EXPECT_EQ(ExamTable(*db.store).lastOfSubtree(0, -1), -1);
}

TEST(Schema, IndexesComeWithEveryNewDatabaseAndCanBeAddedLater)
{
    auto indexes = [](const RecordStore& store) {
        QStringList names;
        // The name pattern leaves out the indexes SQLite makes by itself, whose names start with
        // sqlite_. Sorting by name gives the lists below a fixed order.
        store.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'records_%' ORDER BY name"),
                   {}, [&](const QVariantList& row) { names << row[0].toString(); });
        return names;
    };
    // In alphabetical order, as the query returns them. The two extra names of a complete database
    // sort before these, so they can simply be put in front.
    const QStringList expected {QStringLiteral("records_item_index"), QStringLiteral("records_item_number"),
                                QStringLiteral("records_parent_index")};
    ExamDatabase db;
    // A new database also has the identity's unique index and the folder
    // rows' index, which comes with the companions.
    EXPECT_EQ(indexes(*db.store),
              (QStringList {QStringLiteral("records_exam_id"), QStringLiteral("records_folders")} + expected));

    const QString bare = db.folder() + QStringLiteral("/bare.edb");
    // Creating a store from the field list alone makes none of these indexes; createIndexes adds
    // the three expected ones and no others.
    ASSERT_TRUE(RecordStore::create(bare, fields()));
    auto store = RecordStore::open(bare, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
    ASSERT_TRUE(store);
    EXPECT_TRUE(indexes(*store).isEmpty());
    ASSERT_TRUE(createIndexes(*store));
    ASSERT_TRUE(createIndexes(*store)); // again: nothing changes
    EXPECT_EQ(indexes(*store), expected);
}

} // namespace
