// Killing wolanws-tool while it deletes a year of a generated database: at
// whatever moment the kill lands, the file afterwards passes db-check and
// holds either the whole old table or the whole new one.
#include "crash_run.h"
#include "records/database_open.h"
#include "records/sample_generator.h"
#include "records/schema.h"
#include "records/exam_table.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

using namespace wolan;

namespace {

class CrashDeleteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        // About 400 days of examinations from December 2018: all of 2019
        // between a month of 2018 and the first days of 2020, so deleting
        // 2019 both removes some 15,000 rows and renumbers the rows after them.
        const QString master = s_dir->filePath(QStringLiteral("master.edb"));
        ASSERT_TRUE(createExaminationDatabase(master));
        {
            auto store = RecordStore::open(master, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
            ASSERT_TRUE(store);
            SampleGenerator generator(21, QDate(2018, 12, 1));
            for (int batch = 0; batch < 8; ++batch) {
                RecordStore::Transaction transaction(*store);
                for (int i = 0; i < 2000; ++i)
                    ASSERT_TRUE(ExamTable(*store).append(generator.next()).ok);
                ASSERT_TRUE(transaction.commit());
            }
            store->exec(QStringLiteral("SELECT \"项目索引\" FROM record_view WHERE \"父项索引\" = -1 AND \"项目名称\" = '2019年'"),
                        {}, [](const QVariantList& row) { s_year = row[0].toInt(); });
            ASSERT_GT(s_year, 0);
            s_last = ExamTable(*store).lastOfSubtree(s_year, -1);
            ASSERT_LT(s_last, store->recordCount() - 1);
            s_old = new QByteArray(test::contentDigest(*store));
        }
        const QString done = s_dir->filePath(QStringLiteral("done.edb"));
        ASSERT_TRUE(QFile::copy(master, done));
        {
            auto store = RecordStore::open(done, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
            ASSERT_TRUE(store);
            ASSERT_TRUE(ExamTable(*store).deleteSubtree(s_year).ok);
            s_new = new QByteArray(test::contentDigest(*store));
        }
        ASSERT_NE(*s_old, *s_new);
    }

    static void TearDownTestSuite()
    {
        delete s_old;
        delete s_new;
        delete s_dir;
    }

    QProcessEnvironment environment() const { return test::toolEnvironment(m_runtime.path()); }

    enum class Outcome { Old, New, Broken };

    // One run on a fresh copy of the master: kill, then db-check and compare.
    Outcome killDuringDeletion(qint64 delayUs, test::KilledRun* run)
    {
        const QString file = m_work.filePath(QStringLiteral("超声库.edb"));
        QFile::remove(file);
        QFile::remove(file + QStringLiteral("-wal"));
        if (!QFile::copy(s_dir->filePath(QStringLiteral("master.edb")), file))
            return Outcome::Broken;
        *run = test::runAndKill({QStringLiteral("delete"), file, QString::number(s_year)}, environment(),
                                "deleting", delayUs);

        QProcess check;
        check.setProcessEnvironment(environment());
        check.start(QStringLiteral(WOLANWS_TOOL_PATH), {QStringLiteral("db-check"), file});
        check.waitForFinished(120000);
        EXPECT_EQ(check.exitCode(), 0) << "delay " << delayUs << ": " << check.readAllStandardError().toStdString();
        if (check.exitCode() != 0)
            return Outcome::Broken;
        const QByteArray digest = test::contentDigest(file);
        if (digest == *s_old)
            return Outcome::Old;
        if (digest == *s_new)
            return Outcome::New;
        return Outcome::Broken;
    }

    static QTemporaryDir* s_dir;
    static QByteArray* s_old;
    static QByteArray* s_new;
    static int s_year;
    static int s_last;
    QTemporaryDir m_work;
    QTemporaryDir m_runtime;
};

QTemporaryDir* CrashDeleteTest::s_dir = nullptr;
QByteArray* CrashDeleteTest::s_old = nullptr;
QByteArray* CrashDeleteTest::s_new = nullptr;
int CrashDeleteTest::s_year = -1;
int CrashDeleteTest::s_last = -1;

TEST_F(CrashDeleteTest, AKillAtAnyMomentLeavesTheOldTableOrTheNewOne)
{
    ASSERT_NE(s_old, nullptr);
    // How long a whole deletion takes from its announcement to the exit.
    const QString timed = m_work.filePath(QStringLiteral("timed.edb"));
    ASSERT_TRUE(QFile::copy(s_dir->filePath(QStringLiteral("master.edb")), timed));
    const qint64 whole = test::markerToExitUs({QStringLiteral("delete"), timed, QString::number(s_year)}, environment(),
                                              "deleting");
    ASSERT_GT(whole, 0);
    std::cout << "  a whole deletion of rows " << s_year << " to " << s_last << " takes " << whole
              << " us from its announcement to the exit\n";

    // Kills measured from the announcement "deleting ..." (printed just
    // before the transaction begins), and two from the start, while the
    // tool is still opening the file.
    QList<qint64> delays {-20000, -60000, 0, 1000, 2000, 5000, 10000, 20000, 40000, 80000, 160000};
    // and through the rest of it, where the commit, the purge and the exit fall.
    for (int percent : {30, 50, 65, 75, 85, 90, 95, 110})
        delays << whole * percent / 100;
    int midDeletion = 0, afterCommit = 0, finished = 0, beforeStart = 0;
    for (int round = 0; round < 2; ++round) {
        for (qint64 delay : delays) {
            test::KilledRun run;
            const Outcome outcome = killDuringDeletion(delay, &run);
            ASSERT_NE(outcome, Outcome::Broken) << "delay " << delay << " us: neither the old table nor the new one";
            if (!run.killed) {
                // It finished first: the deletion went through.
                EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
                EXPECT_EQ(outcome, Outcome::New) << "delay " << delay;
                ++finished;
            } else if (!run.sawMarker) {
                EXPECT_EQ(outcome, Outcome::Old) << "delay " << delay;
                ++beforeStart;
            } else if (outcome == Outcome::Old) {
                ++midDeletion; // announced, not committed: killed inside the deletion
            } else {
                ++afterCommit;
            }
            std::cout << "  kill " << delay << " us" << (delay < 0 ? " after start" : " after announcement") << ": "
                      << (run.killed ? "killed" : "had finished") << ", table "
                      << (outcome == Outcome::Old ? "old" : "new") << "\n";
        }
        if (midDeletion > 0)
            break;
        // None landed inside: spread the kills evenly over the measured
        // length of a whole deletion instead.
        delays.clear();
        for (int step = 1; step < 10; ++step)
            delays << whole * step / 10;
    }
    std::cout << "  " << midDeletion << " mid-deletion, " << afterCommit << " after the commit, " << finished
              << " finished, " << beforeStart << " before the deletion began (year rows " << s_year << " to " << s_last
              << ")\n";
    EXPECT_GT(midDeletion, 0) << "no kill landed inside the deletion";
}

} // namespace
