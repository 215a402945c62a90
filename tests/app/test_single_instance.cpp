// The real program: a second copy started while the first runs ends at
// once with exit code 0, and the first goes on.
#include "support/program.h"

#include <gtest/gtest.h>

using namespace wolan::test;

TEST(SingleInstance, SecondCopyEndsSilentlyWhileFirstRuns)
{
    RunDir dir;
    const QString program = installProgram(dir, QStringLiteral(WOLANWS_PROGRAM_PATH));

    QProcess first;
    first.setProcessEnvironment(isolatedEnvironment(dir));
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());
    // The temporary database is made just before the window opens.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(dir.inAttached(QStringLiteral("临时库.edb"))); }));

    QProcess second;
    second.setProcessEnvironment(isolatedEnvironment(dir));
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().isEmpty());

    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(QFile::exists(dir.root() + QStringLiteral("/wolanws.txt")));
    first.kill();
    first.waitForFinished();

    // With the first copy gone the lock is free again.
    QProcess third;
    third.setProcessEnvironment(isolatedEnvironment(dir));
    third.start(program, {});
    ASSERT_TRUE(third.waitForStarted());
    EXPECT_FALSE(third.waitForFinished(1500));
    third.kill();
    third.waitForFinished();
}
