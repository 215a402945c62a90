// Killing `wolanws-tool upgrade` while it rebuilds a database of the oldest
// schema: at whatever moment the kill lands, the file is either the old one,
// byte for byte, or the complete upgraded one, and an interrupted upgrade
// can be run again.
#include "crash_run.h"
#include "records/database_open.h"
#include "records/older_schema.h"
#include "records/sample_generator.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

using namespace wolan;

namespace {

// Interrupts the upgrade of an old database at many moments and sorts what is left on disk into
// old, new or broken. The suite setup writes the old file once, keeps its bytes, and upgrades a
// copy inside the test process to learn the digest of a complete result. Each trial puts the old
// bytes back, kills the tool and classifies the file. Where the old file survived a kill, the
// upgrade is run again in the same folder, among whatever the killed run left there.
class CrashUpgradeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        const QString master = s_dir->filePath(QStringLiteral("master.edb"));
        ASSERT_TRUE(test::writeOlderDatabase(master, s_dir->filePath(QStringLiteral("scratch.edb")),
                                             test::kOlderSchemas[0], [](RecordStore& store) {
                                                 ExamTable table(store);
                                                 ASSERT_TRUE(appendSamples(table, 12000, 17));
                                             }));
        // The old state is kept as exact bytes because an unfinished upgrade must not alter the
        // file at all. The new state is known only by a digest of its contents.
        s_oldBytes = new QByteArray(test::readFile(master));
        ASSERT_FALSE(s_oldBytes->isEmpty());

        const QString done = s_dir->filePath(QStringLiteral("done.edb"));
        ASSERT_TRUE(QFile::copy(master, done));
        OpenCallbacks yes;
        yes.confirmUpgrade = [] { return true; };
        OpenOutcome outcome = openExaminationDatabase(done, s_dir->filePath(QStringLiteral("排序库.edb")), yes);
        ASSERT_EQ(outcome.status, OpenOutcome::Opened) << outcome.error.toStdString();
        // The digest is read through the store that the opened table already holds, so the file is
        // not opened a second time.
        s_new = new QByteArray(test::contentDigest(*outcome.table->fileStore()));
    }

    static void TearDownTestSuite()
    {
        delete s_oldBytes;
        delete s_new;
        delete s_dir;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        // With the offscreen platform the tool's Qt needs no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The tool's sort database goes here, not into the system's temp folder.
        env.insert(QStringLiteral("TMPDIR"), m_temp.path());
        return env;
    }

    // The scan for leftovers in the test skips this file by its literal name, so the two must
    // change together.
    QString file() const { return m_work.filePath(QStringLiteral("旧库.edb")); }

    enum class Outcome { Old, New, Broken };

    Outcome outcomeOnDisk()
    {
        // Equal bytes settle the old case without opening the file. Anything else must pass
        // db-check and also carry the expected contents.
        if (test::readFile(file()) == *s_oldBytes)
            return Outcome::Old;
        QProcess check;
        check.setProcessEnvironment(environment());
        check.start(QStringLiteral(WOLANWS_TOOL_PATH), {QStringLiteral("db-check"), file()});
        check.waitForFinished(120000);
        if (check.exitCode() != 0)
            return Outcome::Broken;
        return test::contentDigest(file()) == *s_new ? Outcome::New : Outcome::Broken;
    }

    struct ToolRun {
        int exitCode;
        QString err;
    };

    ToolRun upgradeToTheEnd()
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(WOLANWS_TOOL_PATH), {QStringLiteral("upgrade"), file()});
        process.waitForFinished(300000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

    static QTemporaryDir* s_dir;
    static QByteArray* s_oldBytes;
    static QByteArray* s_new;
    QTemporaryDir m_work;
    QTemporaryDir m_temp;
    QTemporaryDir m_runtime;
};

QTemporaryDir* CrashUpgradeTest::s_dir = nullptr;
QByteArray* CrashUpgradeTest::s_oldBytes = nullptr;
QByteArray* CrashUpgradeTest::s_new = nullptr;

TEST_F(CrashUpgradeTest, AKillAtAnyMomentLeavesTheOldFileOrTheUpgradedOne)
{
    ASSERT_NE(s_new, nullptr);
    ASSERT_TRUE(test::writeFile(file(), *s_oldBytes));
    const qint64 whole = test::markerToExitUs({QStringLiteral("upgrade"), file()}, environment(), "upgrading");
    ASSERT_GT(whole, 0);
    // This also shows that an upgrade by the tool gives the same contents as the one made in the
    // setup through openExaminationDatabase.
    ASSERT_EQ(outcomeOnDisk(), Outcome::New);
    std::cout << "  a whole upgrade takes " << whole << " us from its announcement to the exit\n";

    // A negative delay is counted from the start of the process instead of the announcement, so
    // -30000 aims at a kill before the upgrade begins.
    QList<qint64> delays {-30000, 0, 2000, 10000};
    // The steps narrow towards the end, where the kills are set closer together. With a whole
    // upgrade of 500000 us, 98, 100 and 103 percent give 490000, 500000 and 515000.
    for (int percent : {10, 20, 30, 40, 50, 60, 70, 80, 85, 90, 95, 98, 100, 103, 110})
        delays << whole * percent / 100;
    int midUpgrade = 0, afterRename = 0, finished = 0, beforeStart = 0;
    QSet<QString> leftovers;
    for (qint64 delay : delays) {
        // Clearing the folder keeps one trial's leftovers out of the next. removeRecursively
        // deletes the folder itself too, so it has to be made again before the file is written.
        QDir(m_work.path()).removeRecursively();
        QDir().mkpath(m_work.path());
        ASSERT_TRUE(test::writeFile(file(), *s_oldBytes));
        const test::KilledRun run = test::runAndKill({QStringLiteral("upgrade"), file()}, environment(), "upgrading", delay);
        const Outcome outcome = outcomeOnDisk();
        ASSERT_NE(outcome, Outcome::Broken) << "delay " << delay << " us: neither the old file nor the upgraded one";
        if (!run.killed) {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_EQ(outcome, Outcome::New) << "delay " << delay;
            ++finished;
        } else if (!run.sawMarker) {
            // A kill before the announcement must find the old file untouched.
            EXPECT_EQ(outcome, Outcome::Old) << "delay " << delay;
            ++beforeStart;
        } else if (outcome == Outcome::Old) {
            ++midUpgrade;
        } else {
            ++afterRename;
        }
        // Leftovers are reported, not judged. Hidden files are listed as well, and each run of
        // digits becomes N, so that part12.tmp and part7.tmp would be printed once, as partN.tmp.
        for (const QString& name : QDir(m_work.path()).entryList(QDir::Files | QDir::Hidden)) {
            if (name != QStringLiteral("旧库.edb"))
                leftovers << QString(name).replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("N"));
        }
        std::cout << "  kill " << delay << " us" << (delay < 0 ? " after start" : " after announcement") << ": "
                  << (run.killed ? "killed" : "had finished") << ", file "
                  << (outcome == Outcome::Old ? "old" : "upgraded") << "\n";

        // An interrupted upgrade is simply run again.
        if (outcome == Outcome::Old && run.killed) {
            // The folder has not been cleared since the kill, so this run must succeed in spite of
            // the files lying beside the database.
            const ToolRun again = upgradeToTheEnd();
            EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
            EXPECT_EQ(outcomeOnDisk(), Outcome::New) << "delay " << delay;
        }
    }
    std::cout << "  " << midUpgrade << " mid-upgrade, " << afterRename << " after the rename, " << finished
              << " finished, " << beforeStart << " before the upgrade began; files left beside the database: "
              << QStringList(leftovers.values()).join(QStringLiteral(", ")).toStdString() << "\n";
    // At least one kill must come after the announcement and still leave the old file, or no
    // upgrade was really interrupted.
    EXPECT_GT(midUpgrade, 0) << "no kill landed inside the upgrade";
}

} // namespace
