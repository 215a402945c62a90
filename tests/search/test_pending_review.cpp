// The "待审核" list's logic against a real department database: the
// examinations that wait for a signature (never signed, or amended since)
// as result lines in the order the table gives (newest first), numbered
// from 1, each with the path a search shows; a signed one leaves the list,
// an amended one comes back, a deleted one is not listed. On a file the
// list is empty.
#include "records/exam_table.h"
#include "records/database_open.h"
#include "records/schema.h"
#include "search/pending_review.h"
#include "support/doctor_logins.h"
#include "support/pg_cluster.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::test;

namespace {

// Only the name and the day vary between the examinations; sex 1 is what the result lines later
// show as "男".
Examination examinationOn(const QString& name, int year, int month, int day)
{
    Examination e;
    e.name = name;
    e.sex = 1;
    e.age = QStringLiteral("40");
    e.time = ExamTime(year, month, day, 9, 30, 0);
    e.findings = name + QStringLiteral("：肝脏大小正常");
    e.conclusion = QStringLiteral("未见异常");
    return e;
}

// The tests share one cluster, started once, while each gets a database of its own. The two tables
// are members of the fixture, which gtest destroys after each test, so they are gone before the
// suite deletes the cluster.
class PendingReviewResults : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_cluster = new PgCluster;
        // A failed start is not reported here: SetUp asserts isRunning() and fails each test with
        // the cluster's error.
        if (s_cluster->start())
            s_cluster->usePasswordFileInThisProcess();
    }
    static void TearDownTestSuite()
    {
        delete s_cluster;
        s_cluster = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_cluster->isRunning()) << s_cluster->error().toStdString();
        // Static, so the count outlives the fixture object and the names run pending_1, pending_2
        // and so on within the one cluster.
        static int databases = 0;
        database = QStringLiteral("pending_%1").arg(++databases);
        ASSERT_TRUE(s_cluster->createDatabase(database)) << s_cluster->error().toStdString();
        QString why;
        owner = ExamTable::createAndOpen(s_cluster->address(database), kExaminationDatabaseName, &why);
        ASSERT_TRUE(owner) << why.toStdString();
        // The doctors come after the owner has created the tables and before the reviewer, who
        // logs in as the third of them.
        ASSERT_TRUE(addTestDoctors(*s_cluster, database)) << s_cluster->error().toStdString();
        reviewer = ExamTable::open(testDoctorAddress(*s_cluster, database, testDoctors(database)[2]), &why);
        ASSERT_TRUE(reviewer) << why.toStdString();
    }

    // Appends through the owner, then finds the new row's key by walking the table and comparing
    // names. Names must therefore be unique within a test: with two alike, the last row visited
    // wins. 0 means that no row was found.
    qint64 save(const Examination& exam)
    {
        const auto outcome = owner->append(exam);
        EXPECT_TRUE(outcome.ok);
        qint64 key = 0;
        EXPECT_TRUE(owner->forEachRow(RowFields::TreeAndName, [&](const TableRow& row) {
            if (row.exam.name == exam.name)
                key = row.key;
        }));
        return key;
    }

    static inline PgCluster* s_cluster = nullptr;
    QString database;
    std::unique_ptr<ExamTable> owner;
    std::unique_ptr<ExamTable> reviewer;
};

TEST_F(PendingReviewResults, ListsWhatWaitsInTheTablesOrderWithPaths)
{
    const qint64 zhang = save(examinationOn(QStringLiteral("张三"), 2023, 3, 1));
    const qint64 li = save(examinationOn(QStringLiteral("李四"), 2023, 4, 2));
    const qint64 wang = save(examinationOn(QStringLiteral("王五"), 2024, 1, 5));
    ASSERT_TRUE(zhang && li && wang);

    // Compares the keys as a set: equal size plus each expected key present, so the order of the
    // argument does not matter. Order is checked below, between the result lines and unsignedKeys.
    // A failed ASSERT leaves only this lambda, and the test goes on with its next step.
    const auto expectListed = [&](const QList<qint64>& expectedKeys) {
        QList<qint64> keys;
        ASSERT_TRUE(owner->unsignedKeys(&keys));
        EXPECT_EQ(keys.size(), expectedKeys.size());
        for (qint64 key : expectedKeys)
            EXPECT_TRUE(keys.contains(key)) << key;
        QList<search::SearchResult> results;
        ASSERT_TRUE(search::pendingReviewResults(*owner, &results));
        // Must stop here on a difference, since the loop indexes keys by the position in results.
        ASSERT_EQ(results.size(), keys.size());
        for (int i = 0; i < results.size(); ++i) {
            SCOPED_TRACE(i);
            const search::SearchResult& r = results[i];
            EXPECT_EQ(r.key, keys[i]);
            EXPECT_EQ(r.number, i + 1);
            EXPECT_EQ(r.itemIndex, owner->placeOfRow(r.key).itemIndex);
            EXPECT_EQ(r.path, owner->nodePath(r.itemIndex));
            EXPECT_EQ(r.sexText, QStringLiteral("男"));
            EXPECT_FALSE(r.text.isEmpty());
        }
    };
    expectListed({zhang, li, wang});

    // Signed: off the list.
    ASSERT_TRUE(reviewer->sign(li).ok);
    expectListed({zhang, wang});
    // Amended since its signature: back on it.
    std::optional<TableRow> row = owner->row(owner->placeOfRow(li).itemIndex);
    // The item index is looked up from the key at each use, as the key is what the test holds on
    // to. The assertion guards the dereference below.
    ASSERT_TRUE(row);
    // A copy of the stored examination, so that the conclusion is the only field the amendment
    // changes.
    Examination changed = row->exam;
    changed.conclusion = QStringLiteral("肝囊肿");
    ASSERT_TRUE(reviewer->amend(li, changed, QStringLiteral("补充结论")).ok);
    expectListed({zhang, li, wang});
    // Deleted: not listed.
    ASSERT_TRUE(owner->deleteSubtree(owner->placeOfRow(zhang).itemIndex).ok);
    expectListed({li, wang});
}

TEST(PendingReviewOnAFile, ListsNothing)
{
    // Declared before the table, so the table is destroyed first and the directory is removed
    // after it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("记录库.edb"));
    QString why;
    std::unique_ptr<ExamTable> table = ExamTable::createAndOpen(path, kExaminationDatabaseName, &why);
    ASSERT_TRUE(table) << why.toStdString();
    // With an unsigned examination in the file, the empty list cannot come from an empty table.
    ASSERT_TRUE(table->append(examinationOn(QStringLiteral("张三"), 2023, 3, 1)).ok);
    // Starts with one dummy line, so the call has to clear the list and not just leave it alone.
    QList<search::SearchResult> results {search::SearchResult {}};
    EXPECT_TRUE(search::pendingReviewResults(*table, &results));
    EXPECT_TRUE(results.isEmpty());
}

} // namespace
