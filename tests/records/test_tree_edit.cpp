/*
 * Tests how ExamTable deletes a node with its subtree, and how RecordTreeModel follows that edit
 * without being rebuilt. Most deletions go through deleteAndCheck, which snapshots the table,
 * deletes in the table first, compares the result with independently computed rows, paths and long
 * fields, and then hands the reported range to the model. Row positions are the currency
 * throughout: a node is named by its index, parents are stored as indexes, and a deletion shifts
 * the rows behind it, so an index taken earlier may name another node afterwards. The remaining
 * tests cover failed deletions, node kinds and the day, month and year counts.
 */
#include "records/exam_table.h"

#include "exam_fixture.h"
#include "records/exam_table.h"
#include "records/record_tree_model.h"
#include "records/sample_generator.h"
#include "tree_model_dump.h"
#include "support/record_fields.h"

#include <QAbstractItemModelTester>
#include <QHash>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::schema;
using test::at;
using test::ExamDatabase;
using test::examination;
using test::TreeRow;

namespace {

// The fixture (项目索引 text, parent):
//    0 2022年 -1 |  1 11月 0  |  2 3—甲 1   |  3 4—乙 1  |  4 12月 0  |  5 5—丙 4
//    6 2023年 -1 |  7 1月 6   |  8 1—丁 7   |  9 1—戊 7  | 10 10—庚 7 | 11 11—辛 7
//   12 19—壬 7   | 13 2月 6   | 14 1—己 13  | 15 3月 6   | 16 2—癸 15 | 17 3—子 15
// 项目编号 runs 1..18; 甲, 丁 and 己 are male.
void fillFixture(RecordStore& store)
{
    // Listed in date order so that appending produces the layout above. Eleven patients plus the
    // two year rows and five month rows that the saves create give the 18 rows asserted at the
    // end.
    const struct { QDateTime time; const char* name; const char* sex; } saves[] = {
        {at(2022, 11, 3), "甲", "男"}, {at(2022, 11, 4), "乙", "女"}, {at(2022, 12, 5), "丙", "女"},
        {at(2023, 1, 1), "丁", "男"}, {at(2023, 1, 1), "戊", "女"}, {at(2023, 1, 10), "庚", "女"},
        {at(2023, 1, 11), "辛", "女"}, {at(2023, 1, 19), "壬", "女"}, {at(2023, 2, 1), "己", "男"},
        {at(2023, 3, 2), "癸", "女"}, {at(2023, 3, 3), "子", "女"},
    };
    // One transaction spans all the saves. A failed ASSERT returns from this function only, not
    // from the test that called it.
    RecordStore::Transaction transaction(store);
    for (const auto& save : saves) {
        Examination exam = examination(save.time, QString::fromUtf8(save.name), QString::fromUtf8(save.sex));
        // The name goes into both long fields so that findings or a picture attached to the wrong
        // row after a deletion shows up in findingsInOrder.
        exam.findings = QStringLiteral("所见：") + QString::fromUtf8(save.name);
        exam.picture = QByteArray("picture ") + save.name;
        ASSERT_TRUE(ExamTable(store).append(exam).ok);
    }
    ASSERT_TRUE(transaction.commit());
    ASSERT_EQ(store.recordCount(), 18);
}

// Collects the full path of each row, such as 2022年\12月. Since a path includes the ancestors'
// texts, a parent index pointing at the wrong folder changes it even when the row's own text is
// right.
QStringList nodePaths(RecordStore& store)
{
    QStringList paths;
    for (int i = 0; i < store.recordCount(); ++i)
        paths << ExamTable(store).nodePath(i);
    return paths;
}

// What the table must hold after removing rows first..last, worked out
// from the rows before: later rows take their new positions, parents follow
// the rows they name, and an open parent folder is closed.
QList<TreeRow> expectedRows(const QList<TreeRow>& before, int first, int last, int parent)
{
    // Maps the old position of each kept row to its new one. With rows 13..14 removed, 15 maps to
    // 13 and 17 to 15, while 0..12 map to themselves.
    QHash<int, int> newIndex;
    QList<TreeRow> after;
    for (const TreeRow& row : before) {
        if (row.index >= first && row.index <= last)
            continue;
        // The size before the append is the position the row is about to take.
        newIndex.insert(row.index, int(after.size()));
        after << row;
    }
    for (TreeRow& row : after) {
        row.index = newIndex.value(row.index);
        // Roots keep -1. The fallback -99 matches no real parent, so a surviving row whose parent
        // was removed, which means the range was cut too short, makes the comparison fail instead
        // of passing as row 0.
        if (row.parent >= 0)
            row.parent = newIndex.value(row.parent, -99);
    }
    // The parent comes before the removed range and is not part of it, so the lookup finds it.
    // Only this direct parent is closed; an open grandparent keeps its image.
    if (parent >= 0 && before[parent].image == FolderOpenImage) {
        after[newIndex.value(parent)].image = FolderImage;
        after[newIndex.value(parent)].selected = FolderSelectedImage;
    }
    return after;
}

// The long fields of each remaining row, in record order.
QStringList findingsInOrder(const RecordStore& store)
{
    QStringList list;
    // The picture is read as hex so that its bytes can be compared as text together with the other
    // two columns.
    store.exec(QStringLiteral("SELECT \"项目名称\", \"描述\", hex(\"图象\") FROM record_view ORDER BY id"), {},
               [&](const QVariantList& row) { list << row[0].toString() + QLatin1Char('|') + row[1].toString()
                                                     + QLatin1Char('|') + row[2].toString(); });
    return list;
}

int orphanLongRows(const RecordStore& store)
{
    // Starts at -1 so that a query delivering no row cannot be mistaken for a count of zero
    // orphans.
    int orphans = -1;
    store.exec(QStringLiteral("SELECT count(*) FROM record_large WHERE rid NOT IN (SELECT id FROM records)"), {},
               [&](const QVariantList& row) { orphans = row[0].toInt(); });
    return orphans;
}

// Deletes subtree `index` and checks the table against the rows before, the
// rebuilt tree against the edited one, and db-check. Returns the deletion.
SubtreeDeletion deleteAndCheck(RecordStore& store, RecordTreeModel& edited, int index, const std::string& what)
{
    // Read through SQL because the function receives a bare RecordStore, not an ExamDatabase with
    // its rows(). The list is later subscripted by node index, which relies on record order and
    // index order being the same.
    const QList<TreeRow> before = [&] {
        QList<TreeRow> rows;
        store.exec(QStringLiteral("SELECT \"项目编号\", \"项目索引\", \"父项索引\", \"图片索引\", \"选中图片索引\", \"项目名称\" "
                                  "FROM record_view ORDER BY id"),
                   {}, [&](const QVariantList& row) {
                       rows << TreeRow {row[0].toLongLong(), row[1].toInt(), row[2].toInt(), row[3].toInt(),
                                        row[4].toInt(), row[5].toString()};
                   });
        return rows;
    }();
    // Both snapshots must be taken before the deletion, since the expected lists are made by
    // cutting the deleted range out of them.
    const QStringList pathsBefore = nodePaths(store);
    const QStringList longBefore = findingsInOrder(store);

    const SubtreeDeletion deletion = ExamTable(store).deleteSubtree(index);
    EXPECT_TRUE(deletion.ok) << what;
    // A plain return after EXPECT is used because ASSERT needs a function returning void. On this
    // path the model is left untouched, so callers that go on must check ok themselves.
    if (!deletion.ok)
        return deletion;
    EXPECT_EQ(deletion.first, index) << what;
    EXPECT_EQ(deletion.parent, before[index].parent) << what;
    EXPECT_EQ(deletion.removed, deletion.last - deletion.first + 1) << what;
    // The subtree is the node and the rows below it: everything up to the
    // next row that is not deeper.
    int last = index;
    // Depth is the number of parent links up to a root: 0 for a year, 1 for a month, 2 for a
    // patient. For index 13 (depth 1), row 14 is deeper and row 15 is not, so last becomes 14. For
    // the first year the walk runs to 5 and stops at 6, the next root.
    const auto depth = [&](int i) { int d = 0; for (int p = before[i].parent; p >= 0; p = before[p].parent) ++d; return d; };
    while (last + 1 < before.size() && depth(last + 1) > depth(index))
        ++last;
    EXPECT_EQ(deletion.last, last) << what;

    QList<TreeRow> rows;
    store.exec(QStringLiteral("SELECT \"项目编号\", \"项目索引\", \"父项索引\", \"图片索引\", \"选中图片索引\", \"项目名称\" "
                              "FROM record_view ORDER BY id"),
               {}, [&](const QVariantList& row) {
                   rows << TreeRow {row[0].toLongLong(), row[1].toInt(), row[2].toInt(), row[3].toInt(),
                                    row[4].toInt(), row[5].toString()};
               });
    EXPECT_EQ(rows, expectedRows(before, deletion.first, deletion.last, deletion.parent)) << what;

    QStringList pathsAfter = pathsBefore;
    // Surviving paths must be unchanged, not just shifted, because renumbering may alter indexes
    // but not what a node is called or where it hangs.
    pathsAfter.remove(deletion.first, deletion.removed);
    EXPECT_EQ(nodePaths(store), pathsAfter) << what;
    QStringList longAfter = longBefore;
    longAfter.remove(deletion.first, deletion.removed);
    EXPECT_EQ(findingsInOrder(store), longAfter) << what;
    EXPECT_EQ(orphanLongRows(store), 0) << what;

    const CheckResult check = ExamTable(store).check();
    EXPECT_TRUE(check.ok) << what << ": " << check.problem.toStdString();

    // The model is edited with the range the table reported, so this step has to follow a
    // successful deletion. The rebuilt model reads the table as it now stands and serves as the
    // reference.
    EXPECT_TRUE(edited.removeSubtree(deletion.first, deletion.last)) << what;
    RecordTreeModel rebuilt;
    rebuilt.build(ExamTable(store));
    // When the parent folder was closed in the table, the edited tree still shows the open image
    // while a rebuilt one reads the closed image, so the two dumps differ by design and are not
    // compared.
    if (!deletion.parentClosed)
        EXPECT_EQ(test::modelDump(edited), test::modelDump(rebuilt)) << what;
    return deletion;
}

// GoogleTest creates a new object for each test, so a deletion in one test is not seen by the
// next. The model is built after the rows are in place and mirrors them from then on. Tests that
// loop over cases create their own database per case, because the indexes in their tables refer to
// the unedited fixture.
class TreeEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fillFixture(*db.store);
        model.build(ExamTable(*db.store));
    }
    ExamDatabase db;
    RecordTreeModel model;
};

// Checks which node is shown after a deletion. If a sibling follows, it moves into the deleted
// index and that index is returned. Otherwise the row before is chosen: deleting 4..5 gives 3, as
// the row after them is a year and no sibling of a month. Deleting the last year gives -1, even
// though rows 0..5 remain.
TEST_F(TreeEditTest, EachDeletionRenumbersTheRowsAfterItAndChoosesTheNodeToShow)
{
    struct Case {
        const char* what;
        int index;
        int last;
        int next; // the node shown afterwards, -1 for none
    };
    const Case cases[] = {
        {"a month in the middle of a year", 13, 14, 13},   // 3月 takes its place
        {"the last patient of the table", 17, 17, 16},     // the row before it
        {"the last year", 6, 17, -1},                      // nothing left at 6
        {"the only patient of a month", 5, 5, 4},          // its month, now empty
        {"a patient with a later sibling", 8, 8, 8},       // 1—戊 takes its place
        {"the first year", 0, 5, 0},                       // 2023年 takes its place
        {"the last month of a year before the next year", 4, 5, 3},
        {"the last month of the table", 15, 17, 14},
        {"the last patient of a month before the next month", 12, 12, 11},
        {"a month with five patients", 7, 12, 7},
    };
    for (const Case& c : cases) {
        ExamDatabase fresh;
        fillFixture(*fresh.store);
        RecordTreeModel edited;
        edited.build(ExamTable(*fresh.store));
        const SubtreeDeletion deletion = deleteAndCheck(*fresh.store, edited, c.index, c.what);
        EXPECT_EQ(deletion.last, c.last) << c.what;
        EXPECT_EQ(deletion.nextCurrent, c.next) << c.what;
        EXPECT_FALSE(deletion.parentClosed) << c.what;
    }
}

TEST_F(TreeEditTest, TheOnlyPatientOfAMonthLeavesTheEmptyMonthInPlace)
{
    ASSERT_TRUE(ExamTable(*db.store).deleteSubtree(5).ok);
    EXPECT_EQ(ExamTable(*db.store).nodePath(4), QStringLiteral("2022年\\12月"));
    EXPECT_EQ(ExamTable(*db.store).nodePath(5), QStringLiteral("2023年"));
    // Zero means that the month exists and is empty; an index without a row gives -1 instead.
    EXPECT_EQ(ExamTable(*db.store).monthCount(4), 0);
    EXPECT_EQ(ExamTable(*db.store).countMessage(4), QStringLiteral("此月人数为：0"));
    EXPECT_EQ(ExamTable(*db.store).yearCount(0), 2);
    // A save into the later year is unaffected by the empty month.
    const AppendedRows saved = ExamTable(*db.store).append(examination(at(2023, 3, 9), QStringLiteral("丑")));
    ASSERT_TRUE(saved.ok);
    // March was row 15 and moved to 14 when row 5 went. The save must find the month at its new
    // position and hang the patient there.
    EXPECT_EQ(saved.parentIndex, 14);
    EXPECT_TRUE(ExamTable(*db.store).check().ok);
}

// Item numbers, unlike indexes, stay with their row. Deleting January removes indexes 7..12, which
// carry the numbers 8..13, and leaves that gap in the sequence.
TEST_F(TreeEditTest, ItemNumbersAreNeverRenumbered)
{
    ASSERT_TRUE(ExamTable(*db.store).deleteSubtree(7).ok);
    QList<qint64> numbers;
    for (const TreeRow& row : db.rows())
        numbers << row.number;
    EXPECT_EQ(numbers, (QList<qint64> {1, 2, 3, 4, 5, 6, 7, 14, 15, 16, 17, 18}));
    // The next save continues after the greatest number left.
    ASSERT_TRUE(ExamTable(*db.store).append(examination(at(2023, 3, 9), QStringLiteral("丑"))).ok);
    EXPECT_EQ(db.rows().last().number, 19);
}

// Only the direct parent of the deleted node may change from open to closed. Deleting patient 9
// closes month 7 if it was open but leaves an open year 6 alone, since the patient's parent is the
// month.
TEST_F(TreeEditTest, TheParentFolderLosesItsOpenImage)
{
    struct Case {
        const char* what;
        int open;   // the folder written with the open image
        int index;  // the node deleted
        bool closed;
    };
    const Case cases[] = {
        {"open month, patient deleted", 7, 9, true},
        {"open year, month deleted", 6, 13, true},
        {"open year, patient deleted: only the parent is touched", 6, 9, false},
        {"open year deleted itself", 6, 6, false},
        {"closed month", -1, 9, false},
    };
    for (const Case& c : cases) {
        ExamDatabase fresh;
        fillFixture(*fresh.store);
        if (c.open >= 0)
            ASSERT_TRUE(fresh.store->exec(QStringLiteral("UPDATE records SET \"图片索引\" = 6, \"选中图片索引\" = 7, "
                                                         "\"展开项目\" = 1 WHERE \"项目索引\" = ?"), {c.open}));
        RecordTreeModel edited;
        edited.build(ExamTable(*fresh.store));
        const SubtreeDeletion deletion = deleteAndCheck(*fresh.store, edited, c.index, c.what);
        EXPECT_EQ(deletion.parentClosed, c.closed) << c.what;
        // Skips the case without an open folder and the one where the open folder is itself
        // deleted. In the others the folder lies before the deleted node, so its index is still
        // valid.
        if (c.open >= 0 && c.open < c.index) {
            // fieldAt counts records from 1 while node indexes start at 0, so folder 7 is record
            // 8.
            const int record = c.open + 1;
            const bool closed = c.closed;
            EXPECT_EQ(test::fieldAt(*fresh.store, record, kImageIndex).toInt(), closed ? 4 : 6) << c.what;
            EXPECT_EQ(test::fieldAt(*fresh.store, record, kSelectedImageIndex).toInt(), closed ? 5 : 7) << c.what;
            EXPECT_EQ(test::fieldAt(*fresh.store, record, kExpanded).toBool(), !closed) << c.what;
            // The tree item keeps the picture it shows until it is collapsed.
            EXPECT_EQ(edited.imageOf(c.open), 6) << c.what;
        }
    }
}

// Makes one step of the deletion fail at a time and expects rows and long fields to be exactly as
// before. The triggers stand for the row removal, the entry in index_gaps and the closing of the
// parent, so each failure comes at a different stage.
TEST_F(TreeEditTest, ADeletionThatFailsHalfWayLeavesTheTableAsItWas)
{
    struct Case {
        const char* what;
        const char* trigger;
        int index;
    };
    const Case cases[] = {
        {"removing the rows fails", "BEFORE DELETE ON main.records", 13},
        {"recording the gap fails", "BEFORE INSERT ON main.index_gaps", 13},
        {"closing the parent folder fails", "BEFORE UPDATE OF \"图片索引\" ON main.records", 9},
    };
    for (const Case& c : cases) {
        ExamDatabase fresh;
        fillFixture(*fresh.store);
        // January is opened in every case, but only the deletion of patient 9 has it as parent and
        // so reaches the image update. Deleting month 13 leaves it alone.
        ASSERT_TRUE(fresh.store->exec(QStringLiteral("UPDATE records SET \"图片索引\" = 6, \"选中图片索引\" = 7 "
                                                     "WHERE \"项目索引\" = 7")));
        const QList<TreeRow> before = fresh.rows();
        const QStringList longBefore = findingsInOrder(*fresh.store);
        // A temporary trigger belongs to the connection and is not written to the database file.
        // RAISE(ABORT) undoes just the statement that hit it and leaves an open transaction open,
        // so the deletion must roll back its earlier statements itself.
        ASSERT_TRUE(fresh.store->exec(QStringLiteral("CREATE TEMP TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                          .arg(QString::fromUtf8(c.trigger))));
        const SubtreeDeletion deletion = ExamTable(*fresh.store).deleteSubtree(c.index);
        EXPECT_FALSE(deletion.ok) << c.what;
        EXPECT_EQ(fresh.rows(), before) << c.what;
        EXPECT_EQ(findingsInOrder(*fresh.store), longBefore) << c.what;
        // A transaction left open here would swallow later writes, and the retried deletion below
        // would run inside it.
        EXPECT_FALSE(fresh.store->inTransaction()) << c.what;
        // Once the fault is gone the same deletion goes through.
        ASSERT_TRUE(fresh.store->exec(QStringLiteral("DROP TRIGGER temp.refuse")));
        EXPECT_TRUE(ExamTable(*fresh.store).deleteSubtree(c.index).ok) << c.what;
        EXPECT_TRUE(ExamTable(*fresh.store).check().ok) << c.what;
    }
}

TEST_F(TreeEditTest, NoRowNoDeletion)
{
    const QList<TreeRow> before = db.rows();
    // 18 is the first index past the end of the fixture, the closest miss; 100 and -1 lie further
    // out and below the range.
    for (int index : {18, 100, -1}) {
        const SubtreeDeletion deletion = ExamTable(*db.store).deleteSubtree(index);
        EXPECT_FALSE(deletion.ok) << index;
        EXPECT_EQ(deletion.nextCurrent, -1) << index;
    }
    EXPECT_EQ(db.rows(), before);
}

// Runs one model through a chain of edits, where an index error in one step would carry into the
// next, with Qt's model tester aborting on inconsistent signals or indexes. From 9 the chain
// removes January's patients, then the months of 2023 and the year itself. That returns -1, so the
// walk restarts at 0 and takes 2022 in one step.
TEST_F(TreeEditTest, DeletingEverythingOneNodeAtATimeKeepsTableAndTreeInStep)
{
    // Always the node a doctor might pick next: the shown one, else the first.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    int shown = 9;
    int steps = 0;
    while (db.store->recordCount() > 0) {
        const int index = shown >= 0 ? shown : 0;
        const SubtreeDeletion deletion = deleteAndCheck(*db.store, model, index, "step " + std::to_string(steps));
        ASSERT_TRUE(deletion.ok);
        shown = deletion.nextCurrent;
        // A successful deletion removes at least one row, so 18 rows need at most 18 steps. The
        // bound ends the loop if the table stops shrinking.
        ASSERT_LT(++steps, 40);
    }
    EXPECT_EQ(model.nodeCount(), 0);
    EXPECT_EQ(model.rowCount(), 0);
}

// Repeats the checks on a larger table with irregular months. Each pick works on a new copy of the
// same database, so the picks stay valid and do not affect one another.
TEST(TreeEditGenerated, EveryKindOfNodeOfAGeneratedDatabase)
{
    // Generated examinations spread thinly over three and a half years, so
    // that the table has many years and months of a few patients each.
    ExamDatabase db;
    {
        SampleGenerator generator(11);
        RecordStore::Transaction transaction(*db.store);
        for (int i = 0; i < 640; ++i) {
            Examination exam = generator.next();
            // The date is replaced and the generated time of day kept. One examination every
            // second day puts the last one 1278 days after the first, in May 2023, so the saves
            // arrive in date order and touch five calendar years.
            exam.time = QDateTime(QDate(2019, 11, 20).addDays(i * 2), exam.time.toDateTime().time());
            ASSERT_TRUE(ExamTable(*db.store).append(exam).ok);
        }
        ASSERT_TRUE(transaction.commit());
    }
    const QList<TreeRow> rows = db.rows();
    ASSERT_TRUE(ExamTable(*db.store).check().ok);

    QList<int> picks;
    int years = 0;
    // Takes every year, and those months whose index is divisible by three, to keep the number of
    // copies down. Folder images are numbered from FolderImage upwards, which is what separates
    // months from patients here.
    for (const TreeRow& row : rows) {
        if (row.parent == -1) {
            picks << row.index;
            ++years;
        } else if (row.image >= FolderImage && row.index % 3 == 0) {
            picks << row.index;
        }
    }
    ASSERT_GE(years, 4);
    // Adds patients at the edges: rows 2 and 3 are the first two patients, below the first year
    // and month, and the last two rows test the end of the table. A row picked twice does no harm.
    for (int index : {rows[2].index, rows[3].index, rows[200].index, int(rows.size()) - 1, int(rows.size()) - 2})
        picks << index;

    for (int index : picks) {
        const QString copy = db.folder() + QStringLiteral("/copy.edb");
        ASSERT_TRUE(db.store->copyToFile(copy));
        auto store = RecordStore::open(copy, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        RecordTreeModel edited;
        edited.build(ExamTable(*store));
        // The path is read before the deletion, because afterwards the index names another node or
        // none.
        const std::string what = ExamTable(*store).nodePath(index).toStdString();
        const SubtreeDeletion deletion = deleteAndCheck(*store, edited, index, what);
        // The node shown next: the next sibling when there is one.
        const int next = deletion.last + 1 < rows.size() && rows[deletion.last + 1].parent == rows[index].parent
            ? index : (deletion.last + 1 < rows.size() || rows[index].parent >= 0 ? index - 1 : -1);
        // The expectation comes from the original rows, which equal the copy's rows before its
        // deletion. Without a following sibling it is index - 1, except for a root at the end of
        // the table, which gives -1.
        EXPECT_EQ(deletion.nextCurrent, next) << what;
    }
}

// ---------------------------------------------------------------- counts

TEST_F(TreeEditTest, NodeKinds)
{
    EXPECT_EQ(ExamTable(*db.store).nodeKind(0), NodeKind::Year);
    EXPECT_EQ(ExamTable(*db.store).nodeKind(6), NodeKind::Year);
    EXPECT_EQ(ExamTable(*db.store).nodeKind(13), NodeKind::Month);
    EXPECT_EQ(ExamTable(*db.store).nodeKind(8), NodeKind::Patient);
    EXPECT_EQ(ExamTable(*db.store).nodeKind(14), NodeKind::Patient); // a male patient
    EXPECT_EQ(ExamTable(*db.store).nodeKind(18), NodeKind::None);
    EXPECT_EQ(ExamTable(*db.store).nodeKind(-1), NodeKind::None);
    // An open folder is still a folder.
    ASSERT_TRUE(db.store->exec(QStringLiteral("UPDATE records SET \"图片索引\" = 6, \"选中图片索引\" = 7 WHERE \"项目索引\" IN (6, 7)")));
    EXPECT_EQ(ExamTable(*db.store).nodeKind(6), NodeKind::Year);
    EXPECT_EQ(ExamTable(*db.store).nodeKind(7), NodeKind::Month);
}

// A patient's message counts the patients of the same day within the same month, a month's its own
// patients, and a year's those of all its months: 2023 has 5 + 1 + 2 = 8. Month rows are not
// counted as people.
TEST_F(TreeEditTest, CountMessagesForEachKindOfNode)
{
    struct Case { int index; const char* message; };
    const Case cases[] = {
        {8, "此日人数为：2"},   // 1—丁: day 1 of January, not days 10 to 19
        {9, "此日人数为：2"},
        {10, "此日人数为：1"},  // 10—庚
        {12, "此日人数为：1"},  // 19—壬
        {14, "此日人数为：1"},  // 1—己 in February: January's day 1 is not counted
        {2, "此日人数为：1"},
        {7, "此月人数为：5"},
        {13, "此月人数为：1"},
        {15, "此月人数为：2"},
        {1, "此月人数为：2"},
        {0, "此年人数为：3"},
        {6, "此年人数为：8"},
        {18, ""},
        {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExamTable(*db.store).countMessage(c.index), QString::fromUtf8(c.message)) << c.index;
    // The bare counts report a missing row as -1, which keeps it apart from a folder that has no
    // patients.
    EXPECT_EQ(ExamTable(*db.store).dayCount(18), -1);
    EXPECT_EQ(ExamTable(*db.store).monthCount(18), -1);
    EXPECT_EQ(ExamTable(*db.store).yearCount(18), -1);
}

// Both months hold the same days, so a count that leaked across months would show. The rows are
// year 0, April 1 with patients 2..4, and May 5 with patients 6..8.
TEST(TreeEditCounts, AYearOfTwoMonthsOfThreePatientsCountsSix)
{
    ExamDatabase db;
    for (int month : {4, 5})
        for (int day : {1, 1, 12})
            ASSERT_TRUE(ExamTable(*db.store).append(examination(at(2024, month, day), QStringLiteral("患者"))).ok);
    EXPECT_EQ(ExamTable(*db.store).yearCount(0), 6);
    EXPECT_EQ(ExamTable(*db.store).monthCount(1), 3);
    // Row 2 is a patient of day 1 and finds two. Day 12 also begins with the digit 1 but must not
    // be counted, nor must May's two patients of day 1.
    EXPECT_EQ(ExamTable(*db.store).dayCount(2), 2);
    EXPECT_EQ(ExamTable(*db.store).dayCount(4), 1);
    EXPECT_EQ(ExamTable(*db.store).countMessage(0), QStringLiteral("此年人数为：6"));
}

TEST(TreeEditCounts, DayCountTakesTheTextUpToTheFirstDash)
{
    ExamDatabase db;
    // Names carrying a dash themselves, and a day with two digits.
    const char* names[] = {"欧阳—明", "李", "王—五", "赵"};
    const int days[] = {1, 1, 11, 11};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(ExamTable(*db.store).append(examination(at(2024, 6, days[i]), QString::fromUtf8(names[i]))).ok);
    // The text of row 2 is 1—欧阳—明. Cutting at the last dash would give 1—欧阳 and miss the other
    // patient of that day; cutting at the first gives 1 and finds both. Row 4 does the same for
    // day 11.
    EXPECT_EQ(ExamTable(*db.store).dayCount(2), 2);
    EXPECT_EQ(ExamTable(*db.store).dayCount(4), 2);
    // A node text without a dash counts the nodes that begin with it and a dash.
    ASSERT_TRUE(db.store->exec(QStringLiteral("UPDATE records SET \"项目名称\" = '11' WHERE \"项目索引\" = 5")));
    // Row 5 now reads just 11. Row 4, which begins with 11 and a dash, is counted, while row 5
    // itself has no dash and is not, so the result is 1.
    EXPECT_EQ(ExamTable(*db.store).dayCount(5), 1);
}

} // namespace
