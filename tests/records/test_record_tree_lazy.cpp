// The record tree read month by month against the tree the walk over every
// row of the table makes: the same nodes once every month is open, after
// saves and deletions in open and closed months alike, while a month nobody
// opened costs no node.
#include "records/record_tree_model.h"

#include "exam_fixture.h"
#include "tree_model_dump.h"

#include <QAbstractItemModelTester>
#include <functional>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::schema;
using test::at;
using test::ExamDatabase;
using test::examination;

namespace {

// The dump of the tree the table describes, every row read: the walk the
// record tree made before it read months on demand.
QStringList eagerDump(const ExamTable& table)
{
    QStringList lines;
    std::vector<std::pair<int, int>> chain; // (项目索引, depth)
    int position = 0;
    table.forEachRow(RowFields::Tree, [&](const TableRow& row) {
        size_t keep = 0;
        int depth = 0;
        if (row.parentIndex != -1) {
            while (keep < chain.size() && chain[keep].first < row.parentIndex)
                ++keep;
            if (keep < chain.size() && chain[keep].first == row.parentIndex)
                depth = chain[keep++].second + 1;
        }
        chain.resize(keep);
        chain.emplace_back(position, depth);
        lines << QStringLiteral("%1%2 %3 [%4]").arg(QString(depth * 2, QLatin1Char(' '))).arg(position).arg(row.itemName).arg(row.image);
        ++position;
    });
    return lines;
}

// Rows: 2021年 (1月: 2, 2月: 3), 2022年 (1月: 2, 2月: 3, 7月: 1), 2023年
// (1月: 2): 13 patients under 3 years and 6 months.
//   0 2021年, 1 1月, 2-3, 4 2月, 5-7,
//   8 2022年, 9 1月, 10-11, 12 2月, 13-15, 16 7月, 17,
//   18 2023年, 19 1月, 20-21
enum Item { Y2021 = 0, Jan21 = 1, Feb21 = 4, Y2022 = 8, Jan22 = 9, Feb22 = 12, Jul22 = 16, Y2023 = 18, Jan23 = 19 };
constexpr int kRows = 22;
constexpr int kFolders = 9;

// The table above, and a model over it.
struct LazyTree {
    ExamDatabase db;
    RecordTreeModel model;

    LazyTree()
    {
        const struct { int year, month, patients; } months[] = {
            {2021, 1, 2}, {2021, 2, 3}, {2022, 1, 2}, {2022, 2, 3}, {2022, 7, 1}, {2023, 1, 2},
        };
        int serial = 0;
        for (const auto& m : months) {
            for (int day = 1; day <= m.patients; ++day) {
                ++serial;
                EXPECT_TRUE(table().append(examination(at(m.year, m.month, day), QStringLiteral("病人%1").arg(serial),
                                                       serial % 2 ? QStringLiteral("男") : QStringLiteral("女"))).ok);
            }
        }
        model.build(table());
    }

    ExamTable table() { return ExamTable(*db.store); }
    QStringList eager() { return eagerDump(table()); }
    // Appends as saving does: the rows to the table, then the nodes.
    void save(const QDateTime& time, const QString& name)
    {
        const AppendedRows rows = table().append(examination(time, name));
        ASSERT_TRUE(rows.ok);
        if (rows.yearIndex >= 0)
            ASSERT_TRUE(model.appendItem(-1, yearText(time.date()), FolderImage, FolderSelectedImage));
        if (rows.monthIndex >= 0) {
            const int year = rows.yearIndex >= 0 ? rows.yearIndex : table().row(rows.monthIndex)->parentIndex;
            ASSERT_TRUE(model.appendItem(year, monthText(time.date()), FolderImage, FolderSelectedImage));
        }
        ASSERT_TRUE(model.appendItem(rows.parentIndex, patientNodeText(time.date(), name), FemaleImage,
                                     FemaleSelectedImage));
        ASSERT_EQ(model.nodeCount(), rows.patientIndex + 1);
    }
    // Deletes as the tree's menu does: the rows from the table, then the nodes.
    SubtreeDeletion remove(int item)
    {
        const SubtreeDeletion deletion = table().deleteSubtree(item);
        EXPECT_TRUE(deletion.ok);
        if (deletion.ok)
            EXPECT_TRUE(model.removeSubtree(deletion.first, deletion.last));
        return deletion;
    }
};

TEST(LazyTree, BuildingMakesNodesForTheFoldersOnly)
{
    LazyTree t;
    RecordTreeModel& m = t.model;
    EXPECT_EQ(m.nodeCount(), kRows);
    EXPECT_EQ(m.nodesMade(), kFolders);
    EXPECT_EQ(m.rowCount(), 3);
    const QModelIndex year = m.index(1, 0);
    EXPECT_EQ(m.itemIndexOf(year), Y2022);
    EXPECT_EQ(m.rowCount(year), 3); // its months
    EXPECT_FALSE(m.canFetchMore(year));
    // A closed month shows that it has rows without holding them.
    for (int month : {Jan21, Feb21, Jan22, Feb22, Jul22, Jan23}) {
        const QModelIndex index = m.indexOfItem(month);
        EXPECT_EQ(m.rowCount(index), 0) << month;
        EXPECT_TRUE(m.hasChildren(index)) << month;
        EXPECT_TRUE(m.canFetchMore(index)) << month;
    }
    EXPECT_EQ(m.nodesMade(), kFolders);

    // Opening one reads its three patients, and nothing else.
    const QModelIndex february = m.index(1, 0, year);
    ASSERT_EQ(m.itemIndexOf(february), Feb22);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    m.fetchMore(february);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][0].value<QModelIndex>(), february);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 2);
    EXPECT_EQ(m.rowCount(february), 3);
    EXPECT_FALSE(m.canFetchMore(february));
    EXPECT_TRUE(m.hasChildren(february));
    EXPECT_EQ(m.nodesMade(), kFolders + 3);
    EXPECT_EQ(m.itemIndexOf(m.index(2, 0, february)), Feb22 + 3);
    EXPECT_EQ(m.index(0, 0, february).data().toString(), QStringLiteral("1—病人8"));
    m.fetchMore(february);
    EXPECT_EQ(inserted.count(), 1);
}

TEST(LazyTree, ACallByItemIndexOpensThatMonthOnly)
{
    // Every call that names a patient row of a month nobody opened.
    struct Case {
        const char* what;
        int month;
        int item;
        std::function<void(RecordTreeModel&, int)> check;
    };
    const Case cases[] = {
        {"indexOfItem", Feb22, Feb22 + 2, [](RecordTreeModel& m, int item) {
             const QModelIndex index = m.indexOfItem(item);
             ASSERT_TRUE(index.isValid());
             EXPECT_EQ(m.itemIndexOf(index), item);
             EXPECT_EQ(index.parent(), m.indexOfItem(Feb22));
             EXPECT_EQ(index.row(), 1);
         }},
        {"textOf", Jan23, Jan23 + 2, [](RecordTreeModel& m, int item) { EXPECT_EQ(m.textOf(item), QStringLiteral("2—病人13")); }},
        {"imageOf", Jul22, Jul22 + 1, [](RecordTreeModel& m, int item) { EXPECT_EQ(m.imageOf(item), MaleImage); }},
        {"parentItemOf", Jan21, Jan21 + 1, [](RecordTreeModel& m, int item) { EXPECT_EQ(m.parentItemOf(item), Jan21); }},
        {"setImages", Feb21, Feb21 + 3, [](RecordTreeModel& m, int item) {
             QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
             m.setImages(item, MaleImage, MaleSelectedImage);
             ASSERT_EQ(changed.count(), 1);
             EXPECT_EQ(changed[0][0].value<QModelIndex>(), m.indexOfItem(item));
             EXPECT_EQ(m.imageOf(item), MaleImage);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LazyTree t;
        c.check(t.model, c.item);
        const QModelIndex month = t.model.indexOfItem(c.month);
        EXPECT_FALSE(t.model.canFetchMore(month));
        EXPECT_EQ(t.model.nodesMade(), kFolders + t.model.rowCount(month));
    }
    // Folders and rows out of range open nothing.
    LazyTree t;
    EXPECT_FALSE(t.model.indexOfItem(kRows).isValid());
    EXPECT_EQ(t.model.textOf(-1), QString());
    EXPECT_EQ(t.model.textOf(Jul22), QStringLiteral("7月"));
    EXPECT_EQ(t.model.parentItemOf(Jul22), Y2022);
    EXPECT_EQ(t.model.nodesMade(), kFolders);
}

// A model tester opens every folder it walks, and checks the signals of
// each change against the model's answers after it.
TEST(LazyTree, EveryMonthOpenIsTheTreeOfEveryRow)
{
    LazyTree t;
    QAbstractItemModelTester tester(&t.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(t.eager().size(), kRows);
    EXPECT_EQ(test::modelDump(t.model), t.eager());
    EXPECT_EQ(t.model.nodesMade(), kRows);
    t.remove(Feb22 + 1);
    t.remove(Jan21);
    t.save(at(2023, 1, 20), QStringLiteral("新人"));
    t.save(at(2023, 2, 1), QStringLiteral("又一人"));
    EXPECT_EQ(test::modelDump(t.model), t.eager());
}

TEST(LazyTree, SavesInOpenAndClosedMonthsMatchTheTable)
{
    struct Case {
        const char* what;
        QDateTime time;
        bool openLastMonth; // before the save
        int nodesMade;      // by the save
    };
    const Case cases[] = {
        {"a patient in the last month, open", at(2023, 1, 20), true, 1},
        {"a patient in the last month, closed", at(2023, 1, 20), false, 0},
        {"a new month", at(2023, 5, 1), false, 2},
        {"a new year", at(2024, 2, 1), false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LazyTree t;
        if (c.openLastMonth)
            t.model.fetchMore(t.model.indexOfItem(Jan23));
        const int made = t.model.nodesMade();
        t.save(c.time, QStringLiteral("新人"));
        EXPECT_EQ(t.model.nodesMade(), made + c.nodesMade);
        EXPECT_EQ(t.model.canFetchMore(t.model.indexOfItem(Jan23)), !c.openLastMonth);
        // A second save lands where the first one did.
        t.save(c.time.addSecs(3600), QStringLiteral("又一人"));
        EXPECT_EQ(test::modelDump(t.model), t.eager());
    }
}

TEST(LazyTree, AClosedMonthEmptiedSaysItHasNothingToShow)
{
    LazyTree t;
    RecordTreeModel& m = t.model;
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    t.remove(Jan23 + 1);
    EXPECT_TRUE(m.hasChildren(m.indexOfItem(Jan23)));
    EXPECT_EQ(changed.count(), 0);
    t.remove(Jan23 + 1);
    EXPECT_FALSE(m.hasChildren(m.indexOfItem(Jan23)));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), m.indexOfItem(Jan23));
    EXPECT_EQ(m.nodesMade(), kFolders);
    // A save into it then has rows to read again.
    t.save(at(2023, 1, 25), QStringLiteral("新人"));
    EXPECT_TRUE(m.hasChildren(m.indexOfItem(Jan23)));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(test::modelDump(m), t.eager());
}

TEST(LazyTree, DeletionsRenumberOpenAndClosedMonths)
{
    struct Case {
        const char* what;
        int deleted;
        QList<int> opened; // months open before the deletion
    };
    const Case cases[] = {
        {"a patient of an open month", Feb22 + 2, {Feb22, Jul22}},
        {"a patient of a closed month, later months open", Feb22 + 2, {Jan21, Jan23}},
        {"a closed month between open ones", Feb22, {Jan22, Jul22}},
        {"an open month", Feb22, {Feb22, Jan23}},
        {"a year with one month open", Y2022, {Jan22, Jan23}},
        {"a closed year", Y2021, {}},
        {"the last patient of the table", Jan23 + 2, {Jan23}},
        {"the only patient of a closed month", Jul22 + 1, {Jan23}},
        {"the last month of the table, closed", Jan23, {Jul22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LazyTree t;
        RecordTreeModel& m = t.model;
        for (int month : c.opened)
            m.fetchMore(m.indexOfItem(month));
        const int made = m.nodesMade();
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);

        const SubtreeDeletion deletion = t.remove(c.deleted);
        ASSERT_TRUE(deletion.ok);
        EXPECT_EQ(reset.count(), 0);
        EXPECT_EQ(m.nodeCount(), kRows - deletion.removed);
        EXPECT_EQ(m.nodesMade(), made); // nothing read for the deletion
        // Open months keep their nodes, under their new numbers.
        for (int month : c.opened) {
            const int now = month > deletion.last ? month - deletion.removed : month;
            if (month < deletion.first || month > deletion.last)
                EXPECT_FALSE(m.canFetchMore(m.indexOfItem(now))) << month;
        }
        // The node shown next, and every node, answer to their new numbers.
        if (deletion.nextCurrent >= 0)
            EXPECT_EQ(m.itemIndexOf(m.indexOfItem(deletion.nextCurrent)), deletion.nextCurrent);
        for (int item = 0; item < m.nodeCount(); ++item) {
            const QModelIndex index = m.indexOfItem(item);
            ASSERT_TRUE(index.isValid()) << item;
            EXPECT_EQ(m.itemIndexOf(index), item);
            EXPECT_EQ(index.data().toString(), t.table().row(item)->itemName) << item;
        }
        EXPECT_EQ(test::modelDump(m), t.eager());
    }
}

TEST(LazyTree, ARangeThatIsNotASubtreeRebuildsFromTheTable)
{
    {
        LazyTree t;
        EXPECT_FALSE(t.model.removeSubtree(Jan22, kRows));
        EXPECT_FALSE(t.model.removeSubtree(-1, Jan22));
        EXPECT_EQ(t.model.nodeCount(), kRows);
    }
    // The table's rows are as they were: a month without its patients, two
    // patients that are not one subtree, a range running past the end of a
    // closed month. The model no longer knows what is where and reads the
    // table again.
    const std::pair<int, int> ranges[] = {{Feb21, Feb21}, {Feb21 + 1, Feb21 + 2}, {Jan22 + 1, Feb22}};
    for (const auto& [first, last] : ranges) {
        SCOPED_TRACE(first);
        LazyTree t;
        t.model.fetchMore(t.model.indexOfItem(Feb21));
        QSignalSpy reset(&t.model, &QAbstractItemModel::modelReset);
        EXPECT_TRUE(t.model.removeSubtree(first, last));
        EXPECT_EQ(reset.count(), 1);
        EXPECT_EQ(t.model.nodesMade(), kFolders);
        EXPECT_EQ(t.model.nodeCount(), kRows);
        EXPECT_EQ(test::modelDump(t.model), t.eager());
    }
}

TEST(LazyTree, AMonthThatCannotBeReadIsToldOnce)
{
    LazyTree t;
    RecordTreeModel& m = t.model;
    QSignalSpy failed(&m, &RecordTreeModel::readFailed);
    // The table goes from under the model, as a failing disk takes it.
    ASSERT_TRUE(t.db.store->exec(QStringLiteral("ALTER TABLE records RENAME TO gone")));
    const QModelIndex month = m.indexOfItem(Feb22);
    ASSERT_TRUE(m.canFetchMore(month));
    m.fetchMore(month);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(m.canFetchMore(month));
    EXPECT_FALSE(m.hasChildren(month));
    EXPECT_FALSE(m.indexOfItem(Feb22 + 1).isValid());
    EXPECT_EQ(m.textOf(Feb22 + 1), QString());
    EXPECT_EQ(failed.count(), 1);
    // Its rows still count, and the rows after it keep their numbers.
    EXPECT_EQ(m.nodeCount(), kRows);
    EXPECT_EQ(m.itemIndexOf(m.indexOfItem(Jul22)), Jul22);
}

} // namespace
