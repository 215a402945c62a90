// Several rooms saving into one department database at once, and savers
// killed at any moment: every save is whole or absent, the tree in the
// table stays contiguous, and a save the tool reported is there.
#include "department_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <memory>
#include <vector>

using namespace wolan;
using namespace wolan::test;

namespace {

struct KilledSaver {
    bool killed = false; // still running when the kill came
    QString out;
};

// Starts the tool, waits for its "saving" line, waits `delayUs` more and
// kills it (SIGKILL).
KilledSaver runAndKill(const QStringList& arguments, const QProcessEnvironment& environment, qint64 delayUs)
{
    KilledSaver run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(WOLANWS_TOOL_PATH), arguments);
    if (!process.waitForStarted())
        return run;
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (process.state() == QProcess::Running && !out.contains("saving") && clock.elapsed() < 60000) {
        process.waitForReadyRead(5);
        out += process.readAllStandardOutput();
    }
    QThread::usleep(static_cast<unsigned long>(delayUs));
    run.killed = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished(60000);
    out += process.readAllStandardOutput();
    run.out = QString::fromUtf8(out);
    return run;
}

class DepartmentRoomsTest : public DepartmentTest {
protected:
    QString emptyDepartment()
    {
        const QString address = freshDatabase();
        const ToolRun made = tool({QStringLiteral("db-gen"), address, QStringLiteral("--exams"), QStringLiteral("0")});
        EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
        return address;
    }

    // "rows R patients P" of db-check, which must pass.
    std::pair<int, int> checked(const QString& address)
    {
        const ToolRun run = tool({QStringLiteral("db-check"), address});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const auto match = QRegularExpression(QStringLiteral("^rows (\\d+) patients (\\d+)\\nschema \\d+\\n$")).match(run.out);
        EXPECT_TRUE(match.hasMatch()) << run.out.toStdString();
        return {match.captured(1).toInt(), match.captured(2).toInt()};
    }
};

TEST_F(DepartmentRoomsTest, FourRoomsSavingAtOnceLeaveOneContiguousTree)
{
    const QString address = emptyDepartment();
    constexpr int kRooms = 4;
    constexpr int kEach = 250;
    std::vector<std::unique_ptr<QProcess>> rooms;
    for (int room = 0; room < kRooms; ++room) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->start(QStringLiteral(WOLANWS_TOOL_PATH),
                       {QStringLiteral("db-gen"), address, QStringLiteral("--exams"), QString::number(kEach),
                        QStringLiteral("--seed"), QString::number(room + 1), QStringLiteral("--now")});
        rooms.push_back(std::move(process));
    }
    for (auto& process : rooms) {
        ASSERT_TRUE(process->waitForFinished(600000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    const auto [rows, patients] = checked(address);
    EXPECT_EQ(patients, kRooms * kEach);

    // Every year and month row once: the saves are dated now, so one year
    // and one month unless a month ended while they ran.
    const ToolRun tree = tool({QStringLiteral("tree"), address});
    ASSERT_EQ(tree.exitCode, 0);
    QStringList folders;
    int patientLines = 0;
    for (const QString& line : tree.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString path = line.section(QLatin1Char('\t'), -1);
        if (path.count(QLatin1Char('\\')) < 2)
            folders << path;
        else
            ++patientLines;
    }
    EXPECT_EQ(patientLines, kRooms * kEach);
    EXPECT_EQ(folders.size(), rows - patients);
    EXPECT_EQ(QSet<QString>(folders.begin(), folders.end()).size(), folders.size()) << folders.join(' ').toStdString();
    EXPECT_LE(folders.size(), 4);
}

TEST_F(DepartmentRoomsTest, ASaverKilledAtAnyMomentLeavesWholeSavesOnly)
{
    const QString address = emptyDepartment();
    int patients = 0;
    QRandomGenerator random(20261214);
    for (int round = 0; round < 30; ++round) {
        // From the first save to well into them.
        const qint64 delayUs = qint64(random.bounded(150000));
        const KilledSaver run = runAndKill({QStringLiteral("db-gen"), address, QStringLiteral("--exams"),
                                            QStringLiteral("40"), QStringLiteral("--seed"), QString::number(round + 1),
                                            QStringLiteral("--now")},
                                           environment(), delayUs);
        // What the tool reported stored must be there; at most the one it
        // was committing when it died may be there unreported.
        int reported = 0;
        for (const auto& match : QRegularExpression(QStringLiteral("saved (\\d+)")).globalMatch(run.out))
            reported = std::max(reported, match.captured(1).toInt());
        const auto [rows, now] = checked(address);
        ASSERT_GE(now, patients + reported) << "round " << round;
        ASSERT_LE(now, patients + (run.killed ? reported + 1 : 40)) << "round " << round;
        patients = now;
    }
    EXPECT_GT(patients, 0);
}

} // namespace
