// Killing wolanws-tool while it saves into a generated database: at
// whatever moment the kill lands, the file passes db-check and holds the
// old table or the old table with the whole examination (its new year,
// month and patient rows), never a part of it.
#include "crash_run.h"
#include "records/exam_table.h"
#include "records/record_saving.h"
#include "records/sample_generator.h"
#include "records/schema.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

using namespace wolan;

namespace {

// The suite builds two reference digests once: one of a generated master database, one of a copy
// into which the same save ran to its end. The test then repeats that save on a fresh copy of the
// master for each delay, kills it, and compares what is left with both digests. A digest equal to
// neither counts as broken, so the method depends on the save storing identical rows on each run.
// fields() therefore supplies the arguments for the reference save, the timed save and the killed
// ones alike.
class CrashSaveTest : public ::testing::Test {
protected:
    static QStringList fields()
    {
        // A date in a new year: the save appends a year, a month and a patient.
        // The identity is given, so that every run stores the same rows.
        return {QStringLiteral("姓名=张三"), QStringLiteral("性别=男"), QStringLiteral("时间=2031-02-03T10:00:00"),
                QStringLiteral("送检科室=内科"), QStringLiteral("描述=肝脏大小正常。"),
                QStringLiteral("检查标识=5c0ffee05c0ffee05c0ffee05c0ffee0"),
                QStringLiteral("图象=") + s_dir->filePath(QStringLiteral("图.png"))};
    }

    static void SetUpTestSuite()
    {
        // Has to exist before fields() is called, which reads it for the path of the picture.
        s_dir = new QTemporaryDir;
        QImage picture(918, 358, QImage::Format_RGB32);
        picture.fill(QColor(90, 90, 90));
        ASSERT_TRUE(picture.save(s_dir->filePath(QStringLiteral("图.png"))));
        const QString master = s_dir->filePath(QStringLiteral("master.edb"));
        ASSERT_TRUE(schema::createDatabase(master));
        {
            // The block closes the store before master.edb is copied; a copy taken while it is
            // open could miss content not yet in the main file.
            auto store = RecordStore::open(master, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
            ASSERT_TRUE(store);
            ExamTable table(*store);
            ASSERT_TRUE(appendSamples(table, 20000, 7));
            s_old = new QByteArray(test::contentDigest(*store));
            s_oldRows = store->recordCount();
        }
        // The same save run to its end gives the new table.
        const QString done = s_dir->filePath(QStringLiteral("done.edb"));
        ASSERT_TRUE(QFile::copy(master, done));
        QProcess process;
        // Runs with the inherited environment: environment() needs the m_runtime of a test object,
        // and this function is static.
        process.start(QStringLiteral(WOLANWS_TOOL_PATH), QStringList{QStringLiteral("save"), done} + fields());
        ASSERT_TRUE(process.waitForFinished(120000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        s_new = new QByteArray(test::contentDigest(done));
        auto store = RecordStore::open(done, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        // Three rows are the year, the month and the patient. If the samples already held 2031,
        // fewer would be added and this would fail.
        ASSERT_EQ(store->recordCount(), s_oldRows + 3);
    }

    static void TearDownTestSuite()
    {
        // Setup may have stopped before all three were set; deleting a null pointer does nothing.
        delete s_old;
        delete s_new;
        delete s_dir;
    }

    QProcessEnvironment environment() const { return test::toolEnvironment(m_runtime.path()); }

    // Broken also covers a failed copy of the master and a failed db-check, not just a digest that
    // matches neither reference.
    enum class Outcome { Old, New, Broken };

    // Fills *run once the copy of the master has succeeded; before that it is left as the caller
    // made it.
    Outcome killDuringSave(qint64 delayUs, test::KilledRun* run)
    {
        const QString file = m_work.filePath(QStringLiteral("超声库.edb"));
        // The empty suffix is the database itself, which has to go because QFile::copy does not
        // overwrite. The others are side files an earlier kill may have left, which would
        // otherwise be taken as belonging to the new copy.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(file + QLatin1String(suffix));
        if (!QFile::copy(s_dir->filePath(QStringLiteral("master.edb")), file))
            return Outcome::Broken;
        *run = test::runAndKill(QStringList{QStringLiteral("save"), file} + fields(), environment(), "saving", delayUs);

        QProcess check;
        check.setProcessEnvironment(environment());
        check.start(QStringLiteral(WOLANWS_TOOL_PATH), {QStringLiteral("db-check"), file});
        check.waitForFinished(120000);
        EXPECT_EQ(check.exitCode(), 0) << "delay " << delayUs << ": " << check.readAllStandardError().toStdString();
        if (check.exitCode() != 0)
            return Outcome::Broken;
        const QByteArray digest = test::contentDigest(file);
        return digest == *s_old ? Outcome::Old : digest == *s_new ? Outcome::New : Outcome::Broken;
    }

    static QTemporaryDir* s_dir;
    static QByteArray* s_old;
    static QByteArray* s_new;
    static int s_oldRows;
    QTemporaryDir m_work;
    QTemporaryDir m_runtime;
};

QTemporaryDir* CrashSaveTest::s_dir = nullptr;
QByteArray* CrashSaveTest::s_old = nullptr;
QByteArray* CrashSaveTest::s_new = nullptr;
int CrashSaveTest::s_oldRows = 0;

TEST_F(CrashSaveTest, AKillAtAnyMomentLeavesWholeExaminationsOnly)
{
    // A failed ASSERT in SetUpTestSuite leaves that function alone, so the reference is checked
    // here again.
    ASSERT_NE(s_old, nullptr);
    const QString timed = m_work.filePath(QStringLiteral("timed.edb"));
    ASSERT_TRUE(QFile::copy(s_dir->filePath(QStringLiteral("master.edb")), timed));
    // Measured on a copy of its own, so that the delays below scale with the speed of the machine.
    const qint64 whole = test::markerToExitUs(QStringList{QStringLiteral("save"), timed} + fields(), environment(), "saving");
    ASSERT_GT(whole, 0);
    std::cout << "  a whole save takes " << whole << " us from its announcement to the exit\n";

    // Fixed delays in microseconds crowd around the start of the save; the percentages spread over
    // its length and beyond. With a whole save of 40000 us they run from 2000 to 48000 in steps of
    // 2000, which makes 30 kills in all.
    QList<qint64> delays{-20000, 0, 200, 500, 1000, 2000};
    for (int percent = 5; percent <= 120; percent += 5)
        delays << whole * percent / 100;
    int midSave = 0, afterCommit = 0, finished = 0, beforeStart = 0;
    for (qint64 delay : delays) {
        test::KilledRun run;
        const Outcome outcome = killDuringSave(delay, &run);
        ASSERT_NE(outcome, Outcome::Broken) << "delay " << delay << " us: a part of an examination";
        if (!run.killed) {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_EQ(outcome, Outcome::New);
            ++finished;
        } else if (!run.sawMarker) {
            // Without the marker the save had not announced itself, so nothing may have been
            // stored yet.
            EXPECT_EQ(outcome, Outcome::Old);
            ++beforeStart;
        } else if (outcome == Outcome::Old) {
            ++midSave;
        } else {
            // The new table is complete, yet the process was killed before it could exit.
            ++afterCommit;
        }
    }
    std::cout << "  " << midSave << " mid-save, " << afterCommit << " after the commit, " << finished << " finished, "
              << beforeStart << " before the save began\n";
    // Without a kill between the announcement and the commit, the run would say nothing about
    // interrupted saves.
    EXPECT_GT(midSave, 0) << "no kill landed inside the save";
}

} // namespace
