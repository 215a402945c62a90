// Deletions leave gaps in the stored 项目索引; every reader must still see
// the contiguous values a renumbering would have given. A random run of
// appends, deletions and upkeep steps is compared after each step with a
// plain list that renumbers as the table used to.
#include "exam_fixture.h"

#include "records/item_gaps.h"

#include <QRandomGenerator>

namespace wolan::test {
namespace {

// A row is known only by its place in the vector, so parent is a position too and has to be
// rewritten when rows before that parent go.
struct RefNode {
    QString text;
    int parent = -1; // position in the list
};

// The tree as a renumbering table would hold it.
class Reference {
public:
    // Only the last year and the last month under it are compared, so a date that goes back to an
    // earlier year or month starts a new folder. The first save into an empty list adds three
    // nodes: the year at 0 with parent -1, the month at 1 with parent 0, the patient at 2 with
    // parent 1.
    void append(const QDate& date, const QString& name)
    {
        const QString year = schema::yearText(date);
        const QString month = schema::monthText(date);
        int lastYear = -1;
        int lastMonth = -1;
        for (int i = 0; i < int(nodes.size()); ++i) {
            if (nodes[i].parent == -1)
                lastYear = i;
        }
        for (int i = lastYear + 1; lastYear >= 0 && i < int(nodes.size()); ++i) {
            if (nodes[i].parent == lastYear)
                lastMonth = i;
        }
        // A new year has to forget the last month as well: after January 2020, a save in January
        // 2021 finds the same month text but needs a month row of its own.
        if (lastYear < 0 || nodes[lastYear].text != year) {
            nodes.push_back({year, -1});
            lastYear = int(nodes.size()) - 1;
            lastMonth = -1;
        }
        if (lastMonth < 0 || nodes[lastMonth].text != month) {
            nodes.push_back({month, lastYear});
            lastMonth = int(nodes.size()) - 1;
        }
        nodes.push_back({schema::patientNodeText(date, name), lastMonth});
    }

    // A folder's rows follow it directly, so the subtree of a ends before the first later row
    // whose parent is not beyond a's own parent. With parents -1, 0, 1, 0, 1, lastOf(1) takes row
    // 2 (parent 1 > 0) and stops before row 3 (parent 0), giving 2.
    int lastOf(int a) const
    {
        const int p = nodes[a].parent;
        int d = a;
        while (d + 1 < int(nodes.size()) && nodes[d + 1].parent > p)
            ++d;
        return d;
    }

    void remove(int a)
    {
        const int d = lastOf(a);
        const int n = d - a + 1;
        nodes.erase(nodes.begin() + a, nodes.begin() + d + 1);
        for (RefNode& node : nodes) {
            // Children of removed rows went with them, so just the parents past d move. With
            // parents -1, 0, 1, 0, 1, remove(1) drops rows 1 and 2, and the last patient's parent
            // 3 becomes 1.
            if (node.parent > d)
                node.parent -= n;
        }
    }

    std::vector<RefNode> nodes;
};

// Compares the table with the list by a full walk, the view, single rows and the range of each
// year. A failed ASSERT leaves only this function, so the caller has to look at HasFatalFailure
// itself.
void expectSame(ExamTable& table, RecordStore& store, const Reference& ref, const QString& step)
{
    SCOPED_TRACE(step.toStdString());
    QList<TableRow> rows;
    ASSERT_TRUE(table.forEachRow(RowFields::Tree, [&](const TableRow& row) { rows.append(row); }));
    ASSERT_EQ(rows.size(), qsizetype(ref.nodes.size()));
    for (int i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].itemIndex, i);
        ASSERT_EQ(rows[i].parentIndex, ref.nodes[i].parent) << "row " << i;
        ASSERT_EQ(rows[i].itemName, ref.nodes[i].text) << "row " << i;
    }
    // The view gives the administrator the same values.
    int at = 0;
    store.exec(QStringLiteral("SELECT \"项目索引\", \"父项索引\" FROM record_view ORDER BY id"), {},
               [&](const QVariantList& row) {
                   EXPECT_EQ(row[0].toInt(), at);
                   // No row has parent -2, so a surplus row of the view fails the comparison
                   // instead of reading past the end of the list.
                   EXPECT_EQ(row[1].toInt(), at < int(ref.nodes.size()) ? ref.nodes[at].parent : -2);
                   ++at;
               });
    EXPECT_EQ(at, int(ref.nodes.size()));
    EXPECT_EQ(table.lastItemIndex(), int(ref.nodes.size()) - 1);
    for (int i = 0; i < int(ref.nodes.size()); ++i) {
        const auto row = table.row(i, RowFields::Tree);
        ASSERT_TRUE(row) << i;
        EXPECT_EQ(row->itemName, ref.nodes[i].text) << i;
        EXPECT_EQ(table.lastOfSubtree(i, ref.nodes[i].parent), ref.lastOf(i)) << i;
        EXPECT_EQ(table.placeOfRow(row->key).itemIndex, i);
        if (ref.nodes[i].parent == -1) {
            QList<int> range;
            table.readItemRange(i, ref.lastOf(i), RowFields::Tree, [&](const TableRow& r) { range << r.itemIndex; });
            EXPECT_EQ(range.size(), ref.lastOf(i) - i + 1);
            EXPECT_EQ(range.value(0, -1), i);
        }
    }
    EXPECT_FALSE(table.row(int(ref.nodes.size()), RowFields::Tree));
    const CheckResult check = table.check();
    EXPECT_TRUE(check.ok) << check.problem.toStdString();
}

TEST(DeletionGaps, ARandomRunOfAppendsAndDeletionsReadsAsIfRenumbered)
{
    ExamDatabase db;
    ExamTable& table = db.table();
    Reference ref;
    // The fixed seed repeats the same run each time, so a failing step can be reproduced.
    QRandomGenerator random(20261214);
    QDate date(2015, 1, 1);
    int deletions = 0;
    for (int step = 0; step < 160; ++step) {
        const int what = random.bounded(10);
        // Of the ten values six append, three delete and one tidies. An empty list forces an
        // append, as there would be no row to pick for a deletion.
        if (what < 6 || ref.nodes.empty()) {
            // Mostly forward in time, now and then into the same month.
            date = date.addDays(random.bounded(3) == 0 ? 0 : random.bounded(1, 70));
            const QString name = QStringLiteral("病人%1").arg(step);
            ASSERT_TRUE(table.append(examination(QDateTime(date, QTime(9, 0)), name)).ok);
            ref.append(date, name);
        } else if (what < 9) {
            const int a = random.bounded(int(ref.nodes.size()));
            const SubtreeDeletion deletion = table.deleteSubtree(a);
            ASSERT_TRUE(deletion.ok) << step;
            // Compared before ref.remove, while the list still holds the subtree.
            EXPECT_EQ(deletion.last, ref.lastOf(a));
            ref.remove(a);
            ++deletions;
        } else {
            table.tidy(4);
        }
        expectSame(table, *db.store, ref, QStringLiteral("step %1").arg(step));
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(deletions, 20);
    // Gaps were really left behind rather than rows renumbered.
    const auto gaps = itemgaps::GapMap::load(*db.store);
    ASSERT_TRUE(gaps);
    EXPECT_FALSE(gaps->empty());
}

TEST(DeletionGaps, GapsBesideEachOtherMerge)
{
    ExamDatabase db;
    ExamTable& table = db.table();
    for (int month = 1; month <= 4; ++month)
        ASSERT_TRUE(table.append(examination(at(2020, month, 1), QStringLiteral("甲"))).ok);
    // 0 2020年, 1 1月, 2 甲, 3 2月, 4 甲, 5 3月, 6 甲, 7 4月, 8 甲
    ASSERT_TRUE(table.deleteSubtree(5).ok); // stored 5..6
    // Deleting from the back keeps the indexes passed in equal to the stored ones, since no gap
    // yet lies before the row.
    ASSERT_TRUE(table.deleteSubtree(3).ok); // stored 3..4, touching the first gap
    ASSERT_TRUE(table.deleteSubtree(1).ok); // stored 1..2
    const auto gaps = itemgaps::GapMap::load(*db.store);
    ASSERT_TRUE(gaps);
    ASSERT_EQ(gaps->gaps().size(), size_t(1));
    EXPECT_EQ(gaps->gaps()[0].at, 1);
    EXPECT_EQ(gaps->gaps()[0].count, 6);
    EXPECT_EQ(table.row(1, RowFields::Tree)->itemName, QStringLiteral("4月"));
    EXPECT_EQ(table.row(2, RowFields::Tree)->parentIndex, 1);
    // A new row goes after every gap and is seen right after the last one.
    const AppendedRows added = table.append(examination(at(2020, 4, 2), QStringLiteral("乙")));
    ASSERT_TRUE(added.ok);
    // Stored 9 less the gap of six. April is still the last month, so no folder is added and the
    // parent is the month at stored 7, now seen at 1.
    EXPECT_EQ(added.patientIndex, 3);
    EXPECT_EQ(added.parentIndex, 1);
    EXPECT_TRUE(table.check().ok);
}

TEST(DeletionGaps, TheUpkeepGivesTheSpaceBackAfterADeletion)
{
    ExamDatabase db;
    ExamTable& table = db.table();
    Examination exam = examination(at(2020, 1, 1), QStringLiteral("甲"));
    exam.picture = QByteArray(64 * 1024, 'p');
    for (int day = 1; day <= 28; ++day) {
        exam.time = at(2020, 1, day);
        ASSERT_TRUE(table.append(exam).ok);
    }
    exam.time = at(2021, 1, 1);
    ASSERT_TRUE(table.append(exam).ok);
    const auto freePages = [&] {
        // Starts at -1 so that a query giving no row is not taken for an empty free list.
        qint64 n = -1;
        db.store->exec(QStringLiteral("PRAGMA freelist_count"), {}, [&](const QVariantList& row) { n = row[0].toLongLong(); });
        return n;
    };
    ASSERT_TRUE(table.deleteSubtree(0).ok);
    // A 64 KiB picture needs at least 16 pages of 4096 bytes, so ten pages for each of the 28
    // deleted ones is a low bar.
    EXPECT_GT(freePages(), 28 * 10); // left for later: the deletion returned at once
    int steps = 0;
    // Called until tidy returns false; the cap keeps a tidy that never does from hanging the test.
    while (table.tidy(64) && steps < 10000)
        ++steps;
    EXPECT_GT(steps, 1); // in several small steps
    EXPECT_EQ(freePages(), 0);
    EXPECT_EQ(table.row(0, RowFields::Tree)->itemName, QStringLiteral("2021年"));
    EXPECT_TRUE(table.check().ok);
}

} // namespace
} // namespace wolan::test
