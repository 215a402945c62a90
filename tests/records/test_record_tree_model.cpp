/*
 * Builds RecordTreeModel from record tables and compares the result, node by node, with an
 * expected text dump. The fixture's tests start from rows that ExamTable wrote through ordinary
 * saves; the shape tests write rows directly, so they can hold parent links that ordinary saves
 * would not give. In both, the rows must be in the store before build reads them, and a node's
 * item index is its row's position in the table. The later tests change a built model by setting
 * images, appending or removing, and check its counts, signals or a fresh rebuild against it.
 */
#include "records/record_tree_model.h"

#include "exam_fixture.h"
#include "records/sample_generator.h"
#include "tree_model_dump.h"

#include <QAbstractItemModelTester>
#include <QHash>
#include <QIcon>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace wolan;
using namespace wolan::schema;
using test::at;
using test::ExamDatabase;
using test::examination;
using test::TreeRow;

namespace {

// Rows written directly: (项目索引 = position, 父项索引, image, text).
void writeRows(RecordStore& store, const QList<TreeRow>& rows)
{
    // The ASSERT macros return from this helper alone, so after a failed write the test is marked
    // as failed but the caller still goes on to build and dump.
    RecordStore::Transaction transaction(store);
    for (const TreeRow& row : rows) {
        ASSERT_TRUE(store.addRecord({{kItemNumber, row.number}, {kItemIndex, row.index}, {kParentIndex, row.parent},
                                     {kImageIndex, row.image}, {kSelectedImageIndex, row.selected},
                                     {kItemName, row.text}}));
    }
    ASSERT_TRUE(transaction.commit());
}

// The tree a sound table describes, worked out from each row's parent
// chain: the same lines as modelDump gives.
QStringList dumpFromRows(const QList<TreeRow>& rows)
{
    // Parents are used directly as positions in the list, so row n must have item index n, and
    // each chain must end at a negative parent or the walk would not stop. A patient with parent
    // 1, whose parent is 0, whose parent is -1, visits 1 and 0, giving depth 2 and an indent of
    // four spaces.
    QStringList lines;
    for (const TreeRow& row : rows) {
        int depth = 0;
        for (int p = row.parent; p >= 0; p = rows[p].parent)
            ++depth;
        // Each arg fills the lowest numbered marker still left, so the calls must stay in the
        // order indent, index, text, image.
        lines << QStringLiteral("%1%2 %3 [%4]").arg(QString(depth * 2, QLatin1Char(' '))).arg(row.index).arg(row.text).arg(row.image);
    }
    return lines;
}

// Five saves become ten rows, because a save adds a year or month row just when that folder is
// new: two years, three months and five patients.
class RecordTreeModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The times ascend and cross both a month and a year boundary, and the sexes are mixed so
        // that both patient images, 0 and 2, turn up in the dump.
        const struct { QDateTime time; const char* name; const char* sex; } saves[] = {
            {at(2022, 11, 3), "甲", "男"}, {at(2022, 11, 4), "乙", "女"}, {at(2022, 12, 5), "丙", "女"},
            {at(2023, 1, 2), "丁", "男"}, {at(2023, 1, 3), "戊", "女"},
        };
        // A fatal failure here makes gtest skip the test body, so the tests can rely on all ten
        // rows being there.
        for (const auto& save : saves)
            ASSERT_TRUE(ExamTable(*db.store).append(examination(save.time, QString::fromUtf8(save.name),
                                                                 QString::fromUtf8(save.sex))).ok);
    }
    // gtest makes a new fixture object for each test, so rows changed by one test do not reach the
    // next.
    ExamDatabase db;
};

TEST_F(RecordTreeModelTest, BuildMakesOneNodePerRowInTableOrder)
{
    RecordTreeModel model;
    model.build(ExamTable(*db.store));
    // Attached once built: a tester walks the model as a reset ends, and
    // opening a month then would be a change inside the reset.
    auto tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Each line holds two spaces per level, the item index, the text and the image in brackets; a
    // wrong parent therefore shows up as a wrong indent.
    EXPECT_EQ(test::modelDump(model), (QStringList {
        QStringLiteral("0 2022年 [4]"),
        QStringLiteral("  1 11月 [4]"),
        QStringLiteral("    2 3—甲 [0]"),
        QStringLiteral("    3 4—乙 [2]"),
        QStringLiteral("  4 12月 [4]"),
        QStringLiteral("    5 5—丙 [2]"),
        QStringLiteral("6 2023年 [4]"),
        QStringLiteral("  7 1月 [4]"),
        QStringLiteral("    8 2—丁 [0]"),
        QStringLiteral("    9 3—戊 [2]"),
    }));
    EXPECT_EQ(model.nodeCount(), 10);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.parentItemOf(9), 7);
    EXPECT_EQ(model.parentItemOf(7), 6);
    EXPECT_EQ(model.parentItemOf(6), -1);
    // Item 10 is one past the end and gives -1, the same answer as a top-level node, so -1 alone
    // does not tell the two apart.
    EXPECT_EQ(model.parentItemOf(10), -1);
    EXPECT_EQ(model.textOf(5), QStringLiteral("5—丙"));
    EXPECT_EQ(model.textOf(10), QString());
    EXPECT_EQ(model.imageOf(-1), -1);
    EXPECT_FALSE(model.indexOfItem(10).isValid());
    // An invalid index maps to -1, which is also the parent number appendItem takes for the root.
    EXPECT_EQ(model.itemIndexOf({}), -1);
    EXPECT_FALSE(model.hasChildren(model.indexOfItem(9)));
    EXPECT_TRUE(model.hasChildren(model.indexOfItem(7)));

    // Building again starts from nothing.
    tester.reset();
    model.build(ExamTable(*db.store));
    EXPECT_EQ(model.nodeCount(), 10);
    model.clear();
    EXPECT_EQ(model.nodeCount(), 0);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(RecordTreeModelTest, StoredImagesAreShownAsStored)
{
    // An expanded year keeps its open-folder image though every folder
    // starts collapsed.
    ASSERT_TRUE(db.store->exec(QStringLiteral("UPDATE records SET \"图片索引\" = 6, \"选中图片索引\" = 7, \"展开项目\" = 1 "
                                              "WHERE \"项目索引\" = 6")));
    RecordTreeModel model;
    model.build(ExamTable(*db.store));
    EXPECT_EQ(model.imageOf(6), 6);
    EXPECT_EQ(model.imageOf(0), 4);
    // One item for each stored image in the table: 0 is a closed folder, 2 a male patient, 3 a
    // female patient and 6 the year just given image 6.
    for (int item : {0, 2, 3, 6}) {
        const QIcon icon = model.indexOfItem(item).data(Qt::DecorationRole).value<QIcon>();
        EXPECT_FALSE(icon.isNull()) << item;
        EXPECT_FALSE(icon.pixmap(16, 16, QIcon::Normal).isNull()) << item;
        EXPECT_FALSE(icon.pixmap(16, 16, QIcon::Selected).isNull()) << item;
    }
    // Distinct pictures for the kinds of node.
    const auto key = [&](int item) {
        // QIcon has no equality operator, so the icons are compared by the pixels they render at
        // 16 by 16.
        return model.indexOfItem(item).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
    };
    EXPECT_NE(key(2), key(3)); // male, female
    EXPECT_NE(key(0), key(6)); // closed, open folder
    EXPECT_NE(key(0), key(2));
    EXPECT_FALSE(model.indexOfItem(0).data(Qt::ToolTipRole).isValid());
}

TEST_F(RecordTreeModelTest, SetImagesChangesTheNodeAndTellsTheView)
{
    RecordTreeModel model;
    model.build(ExamTable(*db.store));
    // Attached after build, so the count covers nothing but the setImages calls.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setImages(7, 6, 7);
    // Fatal, because the next line reads the first recorded signal.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), model.indexOfItem(7));
    EXPECT_EQ(model.imageOf(7), 6);
    // Item 42 does not exist: the call must be ignored without a second signal.
    model.setImages(42, 6, 7);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(RecordTreeModelTest, AppendedNodesMatchARebuildAfterTheSaves)
{
    RecordTreeModel model;
    model.build(ExamTable(*db.store));
    // Stays attached during the appends, so the row insertions are checked for consistency as they
    // happen.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Saves as the diagnosis page makes them, each mirrored in the tree.
    for (const auto& [time, name] : {std::pair {at(2023, 1, 9), "己"}, std::pair {at(2023, 2, 1), "庚"},
                                     std::pair {at(2024, 1, 1), "辛"}}) {
        const AppendedRows rows = ExamTable(*db.store).append(examination(time, QString::fromUtf8(name)));
        ASSERT_TRUE(rows.ok);
        // A negative yearIndex or monthIndex means the folder was already there. New folders go in
        // from the year down, since a node's parent must exist first and each append takes the
        // next item index, as the table's rows did.
        if (rows.yearIndex >= 0)
            ASSERT_TRUE(model.appendItem(-1, yearText(time.date()), FolderImage, FolderSelectedImage));
        if (rows.monthIndex >= 0)
            ASSERT_TRUE(model.appendItem(model.itemIndexOf(model.index(model.rowCount() - 1, 0)), // the last year
                                         monthText(time.date()), FolderImage, FolderSelectedImage));
        // The table's parentIndex is passed as a model item, which works because both number the
        // rows alike. The dump shows images, so the female image must agree with what the table
        // stores for an examination made without a sex.
        ASSERT_TRUE(model.appendItem(rows.parentIndex, patientNodeText(time.date(), QString::fromUtf8(name)),
                                     FemaleImage, FemaleSelectedImage));
    }
    RecordTreeModel rebuilt;
    rebuilt.build(ExamTable(*db.store));
    EXPECT_EQ(test::modelDump(model), test::modelDump(rebuilt));
    EXPECT_EQ(model.nodeCount(), 16);
    EXPECT_FALSE(model.appendItem(99, QStringLiteral("x"), 0, 1));
}

TEST_F(RecordTreeModelTest, RemoveSubtreeRefusesRangesOutsideTheTree)
{
    RecordTreeModel model;
    model.build(ExamTable(*db.store));
    // The arguments are the first and last item, both included. The refused ranges start below 0,
    // run backwards, and end at 10 where the last item is 9; none of them may remove a part of the
    // range.
    EXPECT_FALSE(model.removeSubtree(-1, 2));
    EXPECT_FALSE(model.removeSubtree(5, 4));
    EXPECT_FALSE(model.removeSubtree(8, 10));
    EXPECT_EQ(model.nodeCount(), 10);
    EXPECT_TRUE(model.removeSubtree(9, 9));
    EXPECT_EQ(model.nodeCount(), 9);
}

TEST(RecordTreeModelShapes, TheAncestorWalkOfOddTables)
{
    // Rows are written as number, index, parent, image, selected image and text. Images 4 and 5
    // mark folders; 0 to 3 mark patients.
    struct Case {
        const char* what;
        QList<TreeRow> rows;
        QStringList dump;
    };
    // What the cases fix is when a row's own parent is followed. In the second, row 4 names month
    // 1, but the folder before it is year 3, so it lands under 3. In the fourth, row 3 names
    // patient 2 of the same month and does go under it, while row 4 returns to month 1. In the
    // last, row 2 names the later row 5 before any folder has appeared, and becomes a top-level
    // node.
    const Case cases[] = {
        {"two years of the same text stay apart",
         {{1, 0, -1, 4, 5, QStringLiteral("2023年")}, {2, 1, 0, 4, 5, QStringLiteral("3月")},
          {3, 2, -1, 4, 5, QStringLiteral("2023年")}, {4, 3, 2, 4, 5, QStringLiteral("3月")},
          {5, 4, 3, 2, 3, QStringLiteral("1—甲")}},
         {QStringLiteral("0 2023年 [4]"), QStringLiteral("  1 3月 [4]"), QStringLiteral("2 2023年 [4]"),
          QStringLiteral("  3 3月 [4]"), QStringLiteral("    4 1—甲 [2]")}},
        {"a patient whose parent is off the chain stays in the folder it follows",
         {{1, 0, -1, 4, 5, QStringLiteral("2022年")}, {2, 1, 0, 4, 5, QStringLiteral("1月")},
          {3, 2, 1, 2, 3, QStringLiteral("1—甲")}, {4, 3, -1, 4, 5, QStringLiteral("2023年")},
          {5, 4, 1, 2, 3, QStringLiteral("2—乙")}, {6, 5, 3, 4, 5, QStringLiteral("2月")}},
         {QStringLiteral("0 2022年 [4]"), QStringLiteral("  1 1月 [4]"), QStringLiteral("    2 1—甲 [2]"),
          QStringLiteral("3 2023年 [4]"), QStringLiteral("  4 2—乙 [2]"), QStringLiteral("  5 2月 [4]")}},
        {"a patient whose parent is further up the chain stays in the folder it follows",
         {{1, 0, -1, 4, 5, QStringLiteral("2022年")}, {2, 1, 0, 4, 5, QStringLiteral("1月")},
          {3, 2, 1, 2, 3, QStringLiteral("1—甲")}, {4, 3, 0, 4, 5, QStringLiteral("2月")},
          {5, 4, 1, 2, 3, QStringLiteral("2—乙")}},
         {QStringLiteral("0 2022年 [4]"), QStringLiteral("  1 1月 [4]"), QStringLiteral("    2 1—甲 [2]"),
          QStringLiteral("  3 2月 [4]"), QStringLiteral("    4 2—乙 [2]")}},
        {"a patient under an earlier patient of its month",
         {{1, 0, -1, 4, 5, QStringLiteral("2023年")}, {2, 1, 0, 4, 5, QStringLiteral("1月")},
          {3, 2, 1, 2, 3, QStringLiteral("1—甲")}, {4, 3, 2, 0, 1, QStringLiteral("2—乙")},
          {5, 4, 1, 2, 3, QStringLiteral("3—丙")}},
         {QStringLiteral("0 2023年 [4]"), QStringLiteral("  1 1月 [4]"), QStringLiteral("    2 1—甲 [2]"),
          QStringLiteral("      3 2—乙 [0]"), QStringLiteral("    4 3—丙 [2]")}},
        {"a month whose parent is a patient goes to the root",
         {{1, 0, -1, 4, 5, QStringLiteral("2023年")}, {2, 1, 0, 4, 5, QStringLiteral("1月")},
          {3, 2, 1, 2, 3, QStringLiteral("1—甲")}, {4, 3, 2, 4, 5, QStringLiteral("2月")}},
         {QStringLiteral("0 2023年 [4]"), QStringLiteral("  1 1月 [4]"), QStringLiteral("    2 1—甲 [2]"),
          QStringLiteral("3 2月 [4]")}},
        {"rows before the first folder are placed by the walk at the root",
         {{1, 0, -1, 2, 3, QStringLiteral("1—甲")}, {2, 1, 0, 0, 1, QStringLiteral("2—乙")},
          {3, 2, 5, 0, 1, QStringLiteral("3—丙")}, {4, 3, -1, 4, 5, QStringLiteral("2023年")},
          {5, 4, 3, 4, 5, QStringLiteral("1月")}, {6, 5, 4, 2, 3, QStringLiteral("4—丁")}},
         {QStringLiteral("0 1—甲 [2]"), QStringLiteral("  1 2—乙 [0]"), QStringLiteral("2 3—丙 [0]"),
          QStringLiteral("3 2023年 [4]"), QStringLiteral("  4 1月 [4]"), QStringLiteral("    5 4—丁 [2]")}},
    };
    for (const Case& c : cases) {
        // A new database for each case, so item indexes start at 0 again.
        ExamDatabase db;
        writeRows(*db.store, c.rows);
        RecordTreeModel model;
        model.build(ExamTable(*db.store));
        EXPECT_EQ(test::modelDump(model), c.dump) << c.what;
    }
}

TEST(RecordTreeModelShapes, AnEmptyTableGivesAnEmptyTree)
{
    ExamDatabase db;
    RecordTreeModel model;
    model.build(ExamTable(*db.store));
    EXPECT_EQ(model.nodeCount(), 0);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.index(0, 0).isValid());
}

TEST(RecordTreeModelShapes, AGeneratedDatabaseBuildsTheTreeItsParentsDescribe)
{
    ExamDatabase db;
    QString error;
    ExamTable table(*db.store);
    ASSERT_TRUE(appendSamples(table, 2500, 3, &error)) << error.toStdString();
    const QList<TreeRow> rows = db.rows();
    // Folder rows come on top of the 2500 patients, so the total has to be larger.
    ASSERT_GT(rows.size(), 2500);
    RecordTreeModel model;
    model.build(ExamTable(*db.store));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The expected lines come from the parent column alone, without the model's own placing of
    // rows, so the two results check each other.
    EXPECT_EQ(test::modelDump(model), dumpFromRows(rows));
}

} // namespace
