// The backup policy: when the next backup is due, the backup files' names,
// the pruning that keeps the newest N and touches nothing else, the
// settings and the last outcome in set.dll; and the runner, driven by a
// clock of the test's own, making real copies of a real database.
#include "platform/record_store.h"
#include "preferences/backup_runner.h"
#include "records/exam_table.h"
#include "records/sample_generator.h"
#include "records/schema.h"
#include "support/files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wolan;

namespace {

QDateTime at(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

TEST(BackupPolicy, NextDueFollowsTheDailyTimeAndTheLastAttempt)
{
    BackupSettings s;
    s.folder = QStringLiteral("/backups");
    s.time = QTime(2, 0);
    struct Case {
        const char* last; // "" when never
        const char* now;
        const char* due;
    } cases[] = {
        // Never attempted: the next occurrence, not at once.
        {"", "2027-01-05 01:00", "2027-01-05 02:00"},
        {"", "2027-01-05 10:00", "2027-01-06 02:00"},
        // Done today after the time: tomorrow.
        {"2027-01-05 02:00", "2027-01-05 02:00", "2027-01-06 02:00"},
        {"2027-01-05 02:01", "2027-01-05 23:59", "2027-01-06 02:00"},
        // Done yesterday: today's time, still ahead or already passed.
        {"2027-01-04 02:00", "2027-01-05 01:59", "2027-01-05 02:00"},
        {"2027-01-04 02:00", "2027-01-05 02:00", "2027-01-05 02:00"},
        // Off for days: caught up at once (the latest missed time).
        {"2027-01-01 02:00", "2027-01-05 09:30", "2027-01-05 02:00"},
        // A "立即备份" before today's time does not skip it.
        {"2027-01-05 01:00", "2027-01-05 01:30", "2027-01-05 02:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.last) + " / " + c.now);
        const QDateTime last = *c.last ? at(QString::fromLatin1(c.last)) : QDateTime();
        EXPECT_EQ(nextBackupDue(s, last, at(QString::fromLatin1(c.now))), at(QString::fromLatin1(c.due)));
    }
    // Nothing scheduled without a folder or a time.
    EXPECT_FALSE(nextBackupDue({}, {}, at(QStringLiteral("2027-01-05 01:00"))).isValid());
    s.folder.clear();
    EXPECT_FALSE(nextBackupDue(s, {}, at(QStringLiteral("2027-01-05 01:00"))).isValid());
}

TEST(BackupPolicy, NamesCarryTheDateAndTimeAndPruningKeepsTheNewest)
{
    QTemporaryDir dir;
    const QString db = QStringLiteral("/data/超声库.edb");
    EXPECT_EQ(backupFileName(db, at(QStringLiteral("2027-01-05 02:00"))), QStringLiteral("超声库-20270105-020000.edb"));
    const QStringList stamps {QStringLiteral("20261231-235959"), QStringLiteral("20270101-020000"),
                              QStringLiteral("20270102-020000"), QStringLiteral("20270103-020000")};
    // Written out of order: the order comes from the names.
    for (int i : {2, 0, 3, 1})
        ASSERT_TRUE(test::writeFile(dir.filePath(QStringLiteral("超声库-%1.edb").arg(stamps[i])), "x"));
    // Not backups of this database: never listed, never removed.
    const QStringList others {QStringLiteral("其他库-20200101-000000.edb"), QStringLiteral("超声库.edb"),
                              QStringLiteral("超声库-20200101-000000.edb.bak"), QStringLiteral("超声库-2020.edb")};
    for (const QString& name : others)
        ASSERT_TRUE(test::writeFile(dir.filePath(name), "y"));
    EXPECT_EQ(backupFiles(dir.path(), db).size(), 4);
    EXPECT_EQ(backupFiles(dir.path(), db).first(), QStringLiteral("超声库-20261231-235959.edb"));

    // What a backup killed half-way left: removed once old, kept while one
    // may still be writing it.
    const QString killed = dir.filePath(QStringLiteral(".超声库-20270101-020000.edb.4242-0.tmp"));
    const QString writing = dir.filePath(QStringLiteral(".超声库-20270104-020000.edb.4343-0.tmp"));
    ASSERT_TRUE(test::writeFile(killed, "partial"));
    ASSERT_TRUE(test::writeFile(writing, "partial"));
    {
        QFile old(killed);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(pruneBackups(dir.path(), db, 2),
              (QStringList {QStringLiteral(".超声库-20270101-020000.edb.4242-0.tmp"),
                            QStringLiteral("超声库-20261231-235959.edb"), QStringLiteral("超声库-20270101-020000.edb")}));
    EXPECT_FALSE(QFile::exists(killed));
    EXPECT_TRUE(QFile::exists(writing));
    EXPECT_EQ(backupFiles(dir.path(), db),
              (QStringList {QStringLiteral("超声库-20270102-020000.edb"), QStringLiteral("超声库-20270103-020000.edb")}));
    EXPECT_TRUE(pruneBackups(dir.path(), db, 5).isEmpty());
    for (const QString& name : others)
        EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name.toStdString();
}

TEST(BackupPolicy, SettingsAndOutcomeLiveInSetDll)
{
    QTemporaryDir dir;
    IniFile file(dir.filePath(QStringLiteral("set.dll")));
    // Missing or damaged values read as their defaults.
    EXPECT_EQ(BackupSettings::read(file), BackupSettings {});
    EXPECT_FALSE(BackupOutcome::read(file).time.isValid());
    EXPECT_EQ(BackupOutcome::read(file).text(), QStringLiteral("尚未备份"));
    file.writeValue(backupsettings::kSection, backupsettings::kKeep, QStringLiteral("0"));
    file.writeValue(backupsettings::kSection, backupsettings::kTime, QStringLiteral("25:99"));
    EXPECT_EQ(BackupSettings::read(file).keep, backupsettings::kDefaultKeep);
    EXPECT_FALSE(BackupSettings::read(file).time.isValid());

    BackupSettings s;
    s.folder = QStringLiteral("/媒体/备份盘");
    s.time = QTime(12, 30);
    s.keep = 14;
    EXPECT_TRUE(s.problem().isEmpty());
    ASSERT_TRUE(s.write(file));
    EXPECT_EQ(BackupSettings::read(file), s);

    BackupOutcome failed {at(QStringLiteral("2027-01-05 12:30")), false, QStringLiteral("磁盘已满\n第二行")};
    ASSERT_TRUE(failed.write(file));
    const BackupOutcome back = BackupOutcome::read(file);
    EXPECT_EQ(back.time, failed.time);
    EXPECT_FALSE(back.ok);
    EXPECT_EQ(back.text(), QStringLiteral("2027-01-05 12:30 备份失败：磁盘已满 第二行"));

    // Refused settings: half given, a relative folder, a count out of range.
    BackupSettings half;
    half.folder = QStringLiteral("/x");
    EXPECT_FALSE(half.problem().isEmpty());
    BackupSettings relative = s;
    relative.folder = QStringLiteral("备份");
    EXPECT_FALSE(relative.problem().isEmpty());
    BackupSettings none = s;
    none.keep = 0;
    EXPECT_FALSE(none.problem().isEmpty());
}

class BackupRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_database = m_dir.filePath(QStringLiteral("超声库.edb"));
        ASSERT_TRUE(schema::createDatabase(m_database));
        m_store = RecordStore::open(m_database, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(m_store);
        ExamTable table(*m_store);
        ASSERT_TRUE(appendSamples(table, 300, 3));
        m_folder = m_dir.filePath(QStringLiteral("备份"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }

    QTemporaryDir m_dir;
    QString m_database;
    QString m_folder;
    std::unique_ptr<RecordStore> m_store;
};

TEST_F(BackupRunnerTest, ScheduledBackupsRunAtTheirTimeKeepNCopiesAndReportFailures)
{
    IniFile file(m_dir.filePath(QStringLiteral("set.dll")));
    BackupSettings s;
    s.folder = m_folder;
    s.time = QTime(2, 0);
    s.keep = 2;
    ASSERT_TRUE(s.write(file));
    QDateTime now = at(QStringLiteral("2027-01-05 01:00"));
    const QString database = m_database;
    BackupRunner runner(file, [database] { return database; });
    runner.setClock([&now] { return now; });
    QSignalSpy finished(&runner, &BackupRunner::finished);

    EXPECT_FALSE(runner.checkSchedule());
    EXPECT_EQ(runner.nextDue(), at(QStringLiteral("2027-01-05 02:00")));
    // Four nights; the window saves between them through the held store.
    int rowsAtLastBackup = 0;
    for (int day = 0; day < 4; ++day) {
        rowsAtLastBackup = m_store->recordCount();
        now = at(QStringLiteral("2027-01-05 02:00")).addDays(day);
        ASSERT_TRUE(runner.checkSchedule()) << day;
        EXPECT_FALSE(runner.checkSchedule()) << "a second backup while one runs";
        runner.waitForCopy();
        ASSERT_EQ(finished.size(), day + 1);
        EXPECT_TRUE(runner.lastOutcome().ok) << runner.lastOutcome().message.toStdString();
        EXPECT_FALSE(runner.checkSchedule()) << "the same night twice";
        ExamTable table(*m_store);
        ASSERT_TRUE(appendSamples(table, 5, 100 + day));
    }
    const QStringList kept = backupFiles(m_folder, m_database);
    EXPECT_EQ(kept, (QStringList {QStringLiteral("超声库-20270107-020000.edb"), QStringLiteral("超声库-20270108-020000.edb")}));
    {
        // The last night's copy holds what was saved before it, not after.
        auto copy = RecordStore::open(QDir(m_folder).filePath(kept.last()), QStringLiteral("x"),
                                      RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->recordCount(), rowsAtLastBackup);
        EXPECT_LT(copy->recordCount(), m_store->recordCount());
        EXPECT_TRUE(ExamTable(*copy).check().ok);
    }

    // The backup disk gone: a failure, kept and told, and the database untouched.
    ASSERT_TRUE(QDir(m_folder).removeRecursively());
    now = at(QStringLiteral("2027-01-09 02:00"));
    const int rows = m_store->recordCount();
    ASSERT_TRUE(runner.checkSchedule());
    runner.waitForCopy();
    EXPECT_FALSE(runner.lastOutcome().ok);
    EXPECT_EQ(runner.lastOutcome().message, QStringLiteral("备份文件夹不存在"));
    EXPECT_FALSE(QFileInfo::exists(m_folder)) << "the folder was made";
    EXPECT_EQ(m_store->recordCount(), rows);
    // Not tried again until the next night.
    now = now.addSecs(3600);
    EXPECT_FALSE(runner.checkSchedule());

    // Without an open database nothing is due to run.
    BackupRunner idle(file, [] { return QString(); });
    idle.setClock([] { return at(QStringLiteral("2027-01-20 03:00")); });
    EXPECT_FALSE(idle.checkSchedule());
    QString refusal;
    EXPECT_FALSE(idle.startNow(&refusal));
    EXPECT_FALSE(refusal.isEmpty());
}

} // namespace
