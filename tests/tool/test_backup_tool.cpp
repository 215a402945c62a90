// `wolanws-tool backup` and `restore-backup`: a backup taken while another
// process saves is complete and holds every examination saved before it
// began; the advisory lock still keeps a second writer out while a backup
// reads; a kill during a backup leaves no file under the backup's name and
// the database as it was; a restore refuses a damaged backup and a
// destination a workstation holds, and otherwise puts the backup back.
#include "crash_run.h"
#include "records/migrations.h"
#include "records/exam_table.h"
#include "support/files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace wolan;

namespace {

// Runs the real tool as a child process on generated databases and judges it by exit code,
// messages and the files it leaves. Each test starts from a source made by db-gen, then runs
// backup or restore-backup. Results are examined by db-check in a separate process and by direct
// reads in the test process. Those reads open the file exclusively, so a store or table opened
// here must be closed before a tool run that has to write the same file. Refusals and kills are
// judged by byte digests taken before and after, restored databases by a digest of their rows.
QByteArray fileBytesDigest(const QString& path)
{
    QFile file(path);
    // An empty result means the file could not be opened; an empty file still gives a 32-byte
    // digest.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// GoogleTest builds a new fixture for each test, so no test sees another's databases.
class BackupToolTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QProcessEnvironment environment() const { return test::toolEnvironment(m_runtime.path()); }
    test::ToolRun tool(const QStringList& arguments) const { return test::runTool(arguments, environment()); }

    void generate(const QString& file, int exams) const
    {
        // ASSERT macros return from the enclosing function, which is why this helper returns void
        // and hands back no success flag.
        const test::ToolRun run = tool({QStringLiteral("db-gen"), file, QStringLiteral("--exams"), QString::number(exams)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }

    // The rows named `name` in the examination database at `file`.
    static int rowsNamed(const QString& file, const QString& name)
    {
        auto store = RecordStore::open(file, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
        // -1 cannot be a real count, so a file that does not open fails the callers' comparisons
        // with 0 or 1.
        if (!store)
            return -1;
        // The name is passed as the value of the placeholder, so it needs no quoting in the
        // condition.
        return store->count({QStringLiteral("\"姓名\" = ?"), {name}});
    }

    QTemporaryDir m_dir;
    // Kept apart from m_dir because two tests list that folder to look for leftovers, and runtime
    // files must not show up there.
    QTemporaryDir m_runtime;
};

TEST_F(BackupToolTest, ABackupTakenWhileAnotherProcessSavesHoldsEverySaveFinishedBeforeIt)
{
    const QString file = path(QStringLiteral("超声库.edb"));
    generate(file, 3000);
    // 200 examinations saved one process after the other, each saying when
    // its save is done.
    QProcess writer;
    writer.setProcessEnvironment(environment());
    // bash -c takes the arguments after the script as $0 and $1, here the tool and the database,
    // so neither path is pasted into the script. The tool's own output is dropped to leave only
    // "done" lines on stdout, and a failed save ends the loop with exit code 1.
    const QString script = QStringLiteral(
        "for i in $(seq 1 200); do \"$0\" save \"$1\" 姓名=备份患者$i 性别=女 时间=2027-01-05T09:00:00 "
        "送检科室=内科 描述=肝脏大小正常。 >/dev/null || exit 1; echo done $i; done");
    writer.start(QStringLiteral("bash"), {QStringLiteral("-c"), script, QStringLiteral(WOLANWS_TOOL_PATH), file});
    ASSERT_TRUE(writer.waitForStarted());

    QByteArray said;
    // Gives the number of the latest save reported so far, or 0 before the first. Output is
    // gathered in `said` across calls, because one read may bring several lines or part of one.
    const auto lastDone = [&] {
        // Besides waiting for output, this lets QProcess notice that the writer has exited; no
        // event loop runs here to update state().
        writer.waitForReadyRead(1);
        said += writer.readAllStandardOutput();
        const QList<QByteArray> lines = said.trimmed().split('\n');
        // The last line may be cut off. "done 12" read as "done 1" gives 1, and a bare "done" is
        // skipped for the line before it, so the result can be too low but not too high.
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (it->startsWith("done "))
                return it->mid(5).toInt();
        }
        return 0;
    };
    int backups = 0;
    for (int round = 0; round < 40 && writer.state() == QProcess::Running; ++round) {
        // Taken before the backup starts, since only these saves are certain to be in the copy. A
        // save that ends while the backup runs may be in it or not, and is not checked.
        const int finishedBefore = lastDone();
        const QString copy = path(QStringLiteral("备份%1.edb").arg(round));
        const test::ToolRun run = tool({QStringLiteral("backup"), file, copy});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        ++backups;
        const test::ToolRun check = tool({QStringLiteral("db-check"), copy});
        ASSERT_EQ(check.exitCode, 0) << check.err.toStdString();
        // A self-contained file: no log beside it.
        EXPECT_FALSE(QFile::exists(copy + QStringLiteral("-wal")));
        for (int i = 1; i <= finishedBefore; ++i)
            ASSERT_EQ(rowsNamed(copy, QStringLiteral("备份患者%1").arg(i)), 1) << "save " << i << " of round " << round;
        QFile::remove(copy);
    }
    // waitForFinished() returns false for a process that has already ended, so it is called only
    // while the writer still runs.
    if (writer.state() != QProcess::NotRunning)
        ASSERT_TRUE(writer.waitForFinished(300000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    EXPECT_GE(backups, 2) << "the saves ended before backups could overlap them";
    // Reads what the writer printed after the last round; all 200 saves must have been reported.
    EXPECT_EQ(lastDone(), 200);
    // Saves that overlapped the backups all arrived.
    const test::ToolRun check = tool({QStringLiteral("db-check"), file});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    EXPECT_EQ(rowsNamed(file, QStringLiteral("备份患者200")), 1);
}

TEST_F(BackupToolTest, AHeldFileIsBackedUpAndStillAdmitsNoSecondWriter)
{
    const QString file = path(QStringLiteral("超声库.edb"));
    generate(file, 500);
    QString error;
    // `held` lives to the end of the test, so the save and the backup below both meet a file that
    // this process has open.
    auto held = ExamTable::open(file, &error);
    ASSERT_TRUE(held) << error.toStdString();

    const test::ToolRun save = tool({QStringLiteral("save"), file, QStringLiteral("姓名=第二台"),
                                     QStringLiteral("时间=2027-01-05T09:00:00")});
    EXPECT_NE(save.exitCode, 0);
    EXPECT_TRUE(save.err.contains(QStringLiteral("another program"))) << save.err.toStdString();

    const QString copy = path(QStringLiteral("副本.edb"));
    const test::ToolRun run = tool({QStringLiteral("backup"), file, copy});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const test::ToolRun check = tool({QStringLiteral("db-check"), copy});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    // The expected row count comes from the holder, because the table also has rows for the tree's
    // years and months; only the patient count equals the 500 generated examinations.
    EXPECT_EQ(check.out, QStringLiteral("rows %1 patients 500\nschema %2\n").arg(held->rowCount()).arg(migrations::kCurrentVersion));
    // The holder goes on saving after the backup.
    EXPECT_EQ(rowsNamed(copy, QStringLiteral("第二台")), 0);
}

TEST_F(BackupToolTest, RefusalsLeaveNothingBehind)
{
    const QString file = path(QStringLiteral("超声库.edb"));
    generate(file, 200);
    // The size limit further down is 102,500 bytes. A source above 204,800 bytes makes the copy
    // hit it about half-way instead of fitting under it.
    ASSERT_GT(QFileInfo(file).size(), 200 * 1024);
    ASSERT_TRUE(test::writeFile(path(QStringLiteral("garbage.edb")), QByteArray(8192, 'g')));
    struct Case {
        QString source, destination, says;
    } cases[] = {
        {path(QStringLiteral("missing.edb")), path(QStringLiteral("a.edb")), QStringLiteral("no such file")},
        {file, path(QStringLiteral("no/such/folder/a.edb")), QStringLiteral("does not exist")},
        {path(QStringLiteral("garbage.edb")), path(QStringLiteral("b.edb")), QStringLiteral("not a database")},
        {file, file, QStringLiteral("its own source")},
    };
    const QByteArray before = fileBytesDigest(file);
    for (const Case& c : cases) {
        const test::ToolRun run = tool({QStringLiteral("backup"), c.source, c.destination});
        EXPECT_EQ(run.exitCode, 1) << c.says.toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        // In the last case the destination is the source itself, which must of course still exist;
        // its bytes are compared after the loop.
        if (c.destination != file)
            EXPECT_FALSE(QFile::exists(c.destination)) << c.destination.toStdString();
    }
    {
        // A full disk, as a file size limit on the tool: the copy fails
        // half-way and is thrown away.
        const QString copy = path(QStringLiteral("满.edb"));
        const test::ToolRun run = test::runTool({QStringLiteral("backup"), file, copy}, environment(), [] {
            // By default SIGXFSZ kills a process that writes past its file size limit. Ignored,
            // the write fails with an error instead, which the tool can report and clean up after.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit small {};
            // Reading the limits first keeps the hard limit as it is; only the soft one is
            // lowered.
            getrlimit(RLIMIT_FSIZE, &small);
            small.rlim_cur = 100 * 1024 + 100;
            setrlimit(RLIMIT_FSIZE, &small);
        });
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("disk is full"))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(copy));
    }
    EXPECT_EQ(fileBytesDigest(file), before);
    // Only the files put there: no temporary copy was left.
    QStringList names = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    // The log and shared-memory files may stay beside the source after it was opened, and they do
    // not count as leftovers.
    names.removeAll(QStringLiteral("超声库.edb-wal"));
    names.removeAll(QStringLiteral("超声库.edb-shm"));
    EXPECT_EQ(names, (QStringList {QStringLiteral("garbage.edb"), QStringLiteral("超声库.edb")}));
}

TEST_F(BackupToolTest, AKillDuringABackupLeavesNoBackupAndTheDatabaseAsItWas)
{
    const QString file = path(QStringLiteral("超声库.edb"));
    generate(file, 20000);
    const QByteArray before = fileBytesDigest(file);
    const QString copy = path(QStringLiteral("备份.edb"));
    bool killedMidway = false;
    // The delays run from the marker, and none is negative, so every run waits for the
    // announcement before its kill. They are spread out because the speed of the host decides
    // which of them land inside the copying.
    for (qint64 delayUs : {0, 2000, 10000, 40000, 150000}) {
        QFile::remove(copy);
        const test::KilledRun run = test::runAndKill({QStringLiteral("backup"), file, copy}, environment(),
                                                     "backing up", delayUs);
        ASSERT_TRUE(run.sawMarker) << run.err.toStdString();
        if (run.killed) {
            killedMidway = true;
            EXPECT_FALSE(QFile::exists(copy)) << "a partial backup under its name after " << delayUs << " us";
        } else {
            // Finished before the kill: then whole.
            EXPECT_EQ(tool({QStringLiteral("db-check"), copy}).exitCode, 0);
        }
        EXPECT_EQ(fileBytesDigest(file), before) << delayUs;
    }
    // Without this the test would pass on a fast host where each backup had finished and no kill
    // was ever tried.
    EXPECT_TRUE(killedMidway) << "every backup ended before its kill";
    EXPECT_EQ(tool({QStringLiteral("db-check"), file}).exitCode, 0);
}

TEST_F(BackupToolTest, RestoreRefusesADamagedBackupAndAHeldDestination)
{
    const QString file = path(QStringLiteral("超声库.edb"));
    generate(file, 300);
    const QString backup = path(QStringLiteral("备份.edb"));
    ASSERT_EQ(tool({QStringLiteral("backup"), file, backup}).exitCode, 0);
    const QString backupCheck = tool({QStringLiteral("db-check"), backup}).out;
    const QByteArray backupContent = test::contentDigest(backup);
    // A failed read gives an empty array, which the size check below turns into a test failure.
    const QByteArray bytes = [&] {
        QFile f(backup);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_GT(bytes.size(), 8192);

    // Damaged backups, each beside a destination that must stay as it was.
    const QString broken = path(QStringLiteral("坏备份.edb"));
    ASSERT_TRUE(QFile::copy(backup, broken));
    {
        // The store is closed at the end of this block, before the tool is given the file. The
        // result is still a readable database, so only a check of the tree itself can reject it.
        auto store = RecordStore::open(broken, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        // The first row is the tree's first year: its months lose their parent.
        ASSERT_TRUE(store->exec(QStringLiteral("DELETE FROM records WHERE id = (SELECT min(id) FROM records)")));
    }
    QByteArray scrambled = bytes;
    // The first 4096 bytes stay intact, so the file still begins like a database and the damage
    // lies further in. XOR with a non-zero value changes each byte it touches: offsets 4096, 4193,
    // 4290 and so on.
    for (qsizetype i = 4096; i < scrambled.size(); i += 97)
        scrambled[i] = char(scrambled[i] ^ 0x5a);
    ASSERT_TRUE(test::writeFile(path(QStringLiteral("乱码.edb")), scrambled));
    ASSERT_TRUE(test::writeFile(path(QStringLiteral("截断.edb")), bytes.left(bytes.size() / 2)));
    ASSERT_TRUE(test::writeFile(path(QStringLiteral("空.edb")), QByteArray()));
    const QString destination = path(QStringLiteral("目标.edb"));
    generate(destination, 5);
    const QString destinationCheck = tool({QStringLiteral("db-check"), destination}).out;
    const QByteArray destinationBefore = fileBytesDigest(destination);
    // The last name was never created and stands for a missing backup. One destination serves all
    // the cases, as each must leave it byte for byte the same.
    for (const QString& name : {QStringLiteral("坏备份.edb"), QStringLiteral("乱码.edb"), QStringLiteral("截断.edb"),
                                QStringLiteral("空.edb"), QStringLiteral("无此文件.edb")}) {
        const test::ToolRun run = tool({QStringLiteral("restore-backup"), path(name), destination});
        EXPECT_EQ(run.exitCode, 1) << name.toStdString();
        EXPECT_FALSE(run.err.isEmpty()) << name.toStdString();
        EXPECT_EQ(fileBytesDigest(destination), destinationBefore) << name.toStdString();
    }

    // A destination a workstation holds is never replaced.
    {
        QString error;
        // `held` goes at the end of this block, which frees the destination for the restore that
        // must succeed below.
        auto held = ExamTable::open(destination, &error);
        ASSERT_TRUE(held) << error.toStdString();
        const test::ToolRun run = tool({QStringLiteral("restore-backup"), backup, destination});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("held"))) << run.err.toStdString();
        // Builds the db-check text from the open table and compares it with the text from before,
        // to show that the holder still sees its own 5 patients.
        EXPECT_EQ(QStringLiteral("rows %1 patients 5\nschema %2\n").arg(held->rowCount()).arg(migrations::kCurrentVersion), destinationCheck);
    }

    // A good backup replaces the destination, and makes a new one.
    for (const QString& target : {destination, path(QStringLiteral("新库.edb"))}) {
        const test::ToolRun run = tool({QStringLiteral("restore-backup"), backup, target});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // restore-backup prints the same summary as db-check, so its output can be compared with
        // that of the backup.
        EXPECT_EQ(run.out, backupCheck);
        EXPECT_EQ(tool({QStringLiteral("db-check"), target}).exitCode, 0);
        // Compares field names and row values rather than file bytes, so the restored file may be
        // laid out differently.
        EXPECT_EQ(test::contentDigest(target), backupContent);
    }
    // Only the files put there: no temporary copy was left.
    for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.endsWith(QStringLiteral(".tmp"))) << name.toStdString();
}

} // namespace
