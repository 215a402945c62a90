/*
 * Tests the instance lock from both sides: the test process holds or tries the lock, while forked
 * children play a second or a dying copy of the program. Nearly all tests put the marker in a
 * temporary folder of their own, so they cannot disturb each other or a running program. Where a
 * child must stay alive during a check, pipes set the order between it and the parent. The last
 * test needs no lock and only checks how the marker's folder follows an environment variable.
 */
#include "platform/instance_lock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

using namespace wolan;

namespace {

// What a second copy of the program sees: a fresh process trying to take
// the lock. True when it got it.
bool otherProcessAcquires(const QString& marker)
{
    // fork copies unflushed stdio buffers, so without this pending test output could be printed
    // twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        InstanceLock lock;
        // _exit skips the destructors and exit handlers inherited from the test runner; the answer
        // travels in the exit code, 0 for acquired.
        _exit(lock.acquire(marker) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal counts as not having got the lock.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // The placeholder keeps a file that cannot be opened apart from one that is merely empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Puts a variable back when the scope ends, and tells an unset variable from one set to nothing.
// Only the name's pointer is kept, so the name must outlive the object; a literal does.
class EnvironmentVariable {
public:
    explicit EnvironmentVariable(const char* name)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {}
    ~EnvironmentVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

} // namespace

TEST(InstanceLock, SecondCopyFailsWhileTheFirstHoldsTheMarker)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("wolanws.txt"));
    {
        InstanceLock first;
        ASSERT_TRUE(first.acquire(marker));
        EXPECT_TRUE(first.held());
        EXPECT_FALSE(otherProcessAcquires(marker));
        EXPECT_FALSE(otherProcessAcquires(marker)) << "a failed attempt must not unlock";
        EXPECT_TRUE(first.held());
    }
    EXPECT_TRUE(otherProcessAcquires(marker)) << "free once the first copy is gone";
    EXPECT_TRUE(QFile::exists(marker)) << "the marker is never deleted";
}

TEST(InstanceLock, ReleaseFreesTheMarkerForAnotherCopy)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("wolanws.txt"));
    InstanceLock lock;
    ASSERT_TRUE(lock.acquire(marker));
    lock.release();
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(otherProcessAcquires(marker));
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_TRUE(lock.acquire(marker)) << "can be taken again";
}

TEST(InstanceLock, EndedHolderLeavesTheMarkerFree)
{
    // A copy that dies without cleaning up must not block the next start.
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("wolanws.txt"));
    // ready tells the parent that the child has tried the lock; finish keeps the child alive until
    // the parent has seen its own attempt fail.
    int ready[2];
    int finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        InstanceLock lock;
        const char held = lock.acquire(marker) ? 'y' : 'n';
        (void)!write(ready[1], &held, 1);
        char go;
        (void)!read(finish[0], &go, 1);
        _exit(0); // no destructor: the lock goes with the process
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    InstanceLock second;
    EXPECT_FALSE(second.acquire(marker));
    (void)!write(finish[1], "x", 1);
    // The lock goes only when the process has ended, so the retry must come after this wait. The
    // same object that failed before is used again.
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(second.acquire(marker));
    for (int fd : {ready[0], ready[1], finish[0], finish[1]})
        close(fd);
}

TEST(InstanceLock, MarkerIsEmptiedOnlyByTheCopyThatGetsTheLock)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("wolanws.txt"));
    {
        QFile old(marker);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("left over");
    }
    InstanceLock first;
    ASSERT_TRUE(first.acquire(marker));
    EXPECT_EQ(contentOf(marker), QByteArray());

    {
        // Opening and closing the marker in the holding process must not drop the lock, as it
        // would with classic fcntl record locks, which go when any descriptor of the file is
        // closed.
        QFile note(marker);
        ASSERT_TRUE(note.open(QIODevice::WriteOnly | QIODevice::Append));
        note.write("running");
    }
    EXPECT_FALSE(otherProcessAcquires(marker));
    EXPECT_EQ(contentOf(marker), QByteArray("running"));
}

TEST(InstanceLock, ProgramsStartedByTheHolderDoNotKeepTheLock)
{
    // Pictures are opened in other programs, which may outlive us: a copy
    // that ends while such a program runs must not block the next start.
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("wolanws.txt"));
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    std::fflush(nullptr);
    const pid_t holder = fork();
    if (holder == 0) {
        InstanceLock lock;
        pid_t viewer = -1;
        // Closed on exec: its end of file tells that the viewer has started.
        int started[2];
        if (lock.acquire(marker) && pipe2(started, O_CLOEXEC) == 0) {
            viewer = fork();
            if (viewer == 0) {
                execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
                _exit(127);
            }
            // While the holder keeps its own write end open, the read below would never see end of
            // file.
            close(started[1]);
            char none;
            (void)!read(started[0], &none, 1);
        }
        (void)!write(report[1], &viewer, sizeof viewer);
        _exit(0); // ends without releasing, as a crash would
    }
    pid_t viewer = -1;
    ASSERT_EQ(read(report[0], &viewer, sizeof viewer), ssize_t(sizeof viewer));
    // The holder must be gone before the lock is tried. The viewer is a grandchild, so it cannot
    // be waited for here and is killed by its pid instead.
    waitpid(holder, nullptr, 0);
    ASSERT_GT(viewer, 0);

    EXPECT_TRUE(otherProcessAcquires(marker));
    kill(viewer, SIGKILL);
    close(report[0]);
    close(report[1]);
}

TEST(InstanceLock, UnwritableFolderFails)
{
    InstanceLock lock;
    EXPECT_FALSE(lock.acquire(QStringLiteral("/nonexistent-folder/wolanws.txt")));
    EXPECT_FALSE(lock.held());
}

TEST(InstanceLock, MarkerFolderComesFromTempVariable)
{
    // Declared before the folder and the changes, so that it restores the variable last.
    EnvironmentVariable restore("temp");
    QTemporaryDir dir;

    qputenv("temp", QFile::encodeName(dir.path()));
    EXPECT_EQ(InstanceLock::markerFolder(), dir.path());
    EXPECT_EQ(InstanceLock::markerPath(), dir.path() + QStringLiteral("/wolanws.txt"));

    qputenv("temp", QFile::encodeName(dir.path() + QStringLiteral("/")));
    EXPECT_EQ(InstanceLock::markerPath(), dir.path() + QStringLiteral("/wolanws.txt"));

    // Set but empty has to behave like unset.
    qputenv("temp", QByteArray());
    EXPECT_EQ(InstanceLock::markerFolder(), QDir::tempPath());

    qunsetenv("temp");
    EXPECT_EQ(InstanceLock::markerFolder(), QDir::tempPath());
}
