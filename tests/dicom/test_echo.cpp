// The connection test (C-ECHO) against real peers on loopback: DCMTK's
// wlmscpfs answering, refusing an AE title it does not know, stopped; a
// peer that never answers and one that answers with garbage. Then the
// tool's echo command, run as a program.
#include "dicom/echo.h"

#include "support/tool_run.h"
#include "support/worklist_peer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::test;

namespace {

// Calls dicom::echo() against peers that answer, refuse, stay silent or send nonsense, and checks
// the outcome, the one-line message and the time taken. The tests on the fixture share one running
// worklist server, s_peer, which is started before the first of them and deleted after the last.
// Those that need a wrong title change their own copy of its address and leave the server as it
// is. The other tests make a peer of their own or use an address where nothing should answer. The
// tool tests at the end separate a failed connection test, exit code 2, from wrong usage, exit
// code 1.
class EchoTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_peer = new WorklistPeer;
        ASSERT_TRUE(s_peer->start()) << s_peer->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_peer;
        // Cleared so that no pointer to the deleted server is left behind.
        s_peer = nullptr;
    }
    static WorklistPeer* s_peer;
};

WorklistPeer* EchoTest::s_peer = nullptr;

TEST_F(EchoTest, AnswersWithOneLine)
{
    // No timeout is passed, so this is also the one direct call that uses the default.
    const dicom::EchoResult result = dicom::echo(QStringLiteral("WOLANWS"), s_peer->peer());
    EXPECT_TRUE(result.ok) << result.message.toStdString() << "\n" << s_peer->log().toStdString();
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("连接测试成功"))) << result.message.toStdString();
    EXPECT_FALSE(result.message.contains(QLatin1Char('\n')));
}

TEST_F(EchoTest, UnknownCalledAeTitleIsRefused)
{
    dicom::Peer peer = s_peer->peer();
    // Host and port still lead to the running server, so the connection is made and the refusal
    // comes from the DICOM association.
    peer.aeTitle = QStringLiteral("NOSUCHAE");
    const dicom::EchoResult result = dicom::echo(QStringLiteral("WOLANWS"), peer, 5);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("连接测试失败：")));
    EXPECT_TRUE(result.message.contains(QStringLiteral("不认识被叫 AE 名称“NOSUCHAE”"))) << result.message.toStdString();
    EXPECT_FALSE(result.message.contains(QLatin1Char('\n')));
}

TEST(Echo, StoppedPeerFailsAtOnce)
{
    WorklistPeer peer;
    // Starting and then stopping a real peer yields an address whose port has just been given up,
    // so the system refuses the connection.
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    const dicom::Peer address = peer.peer();
    peer.stop();
    QElapsedTimer clock;
    clock.start();
    const dicom::EchoResult result = dicom::echo(QStringLiteral("WOLANWS"), address, 3);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("连接被拒绝"))) << result.message.toStdString();
    // The limit is the timeout itself: staying below it shows that the call did not wait it out.
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST(Echo, SilentPeerTimesOutWithinTheTimeout)
{
    RawDicomPeer silent(RawDicomPeer::Mode::Silent);
    ASSERT_TRUE(silent.start());
    QElapsedTimer clock;
    clock.start();
    const dicom::EchoResult result = dicom::echo(QStringLiteral("WOLANWS"), silent.peer(), 2);
    // Read straight after the call, so that the checks below add nothing to it.
    const qint64 elapsed = clock.elapsed();
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("超时"))) << result.message.toStdString();
    EXPECT_FALSE(result.message.contains(QLatin1Char('\n')));
    // The lower bound proves that the call really waited, with half a second of slack under the 2
    // s timeout. The upper one leaves room for a slow machine.
    EXPECT_GE(elapsed, 1500);
    EXPECT_LT(elapsed, 6000) << "the timeout is 2 s";
}

// Unlike the silent peer, this one lets the wait happen while connecting, so the timeout has to
// cover that stage too.
TEST(Echo, UnreachablePeerTimesOutConnecting)
{
    UnansweredPort unanswered;
    // Port 0 means that no port was set up, and the timing below would then say nothing.
    ASSERT_NE(unanswered.port(), 0);
    QElapsedTimer clock;
    clock.start();
    const dicom::EchoResult result = dicom::echo(QStringLiteral("WOLANWS"), unanswered.peer(), 2);
    const qint64 elapsed = clock.elapsed();
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("超时"))) << result.message.toStdString();
    EXPECT_GE(elapsed, 1500);
    EXPECT_LT(elapsed, 6000) << "the timeout is 2 s";
}

TEST(Echo, GarbageAnswerIsAnError)
{
    RawDicomPeer garbage(RawDicomPeer::Mode::Garbage);
    ASSERT_TRUE(garbage.start());
    QElapsedTimer clock;
    clock.start();
    const dicom::EchoResult result = dicom::echo(QStringLiteral("WOLANWS"), garbage.peer(), 3);
    EXPECT_FALSE(result.ok);
    // Only the general failure text is asked for, as the reason depends on how the garbage is
    // read.
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("连接测试失败："))) << result.message.toStdString();
    EXPECT_FALSE(result.message.contains(QLatin1Char('\n')));
    // Twice the 3 s timeout, so the call may fail on reading the bytes or run into the timeout.
    EXPECT_LT(clock.elapsed(), 6000);
}

TEST(Echo, BadTitlesAreRefusedBeforeConnecting)
{
    // Nothing is expected to listen here. If a connection were tried first, the message would be
    // about that and not about the title.
    const dicom::Peer peer {QStringLiteral("PEER"), QStringLiteral("127.0.0.1"), 1};
    // An AE title holds at most 16 characters, without a backslash and not only spaces. The cases
    // are an empty title, one of 17 characters, a backslash, characters outside ASCII, and spaces
    // alone.
    for (const QString& own : {QString(), QStringLiteral("SEVENTEEN_CHARS_X"), QStringLiteral("BACK\\SLASH"),
                               QStringLiteral("中文"), QStringLiteral("   ")}) {
        const dicom::EchoResult result = dicom::echo(own, peer, 2);
        EXPECT_FALSE(result.ok) << own.toStdString();
        EXPECT_TRUE(result.message.contains(QStringLiteral("本机 AE 名称"))) << result.message.toStdString();
    }
    const dicom::EchoResult noPeerTitle =
        dicom::echo(QStringLiteral("WOLANWS"), {QString(), QStringLiteral("127.0.0.1"), 104}, 2);
    EXPECT_FALSE(noPeerTitle.ok);
    // The message must name the other side's title, so that the user knows which of the two
    // settings to correct.
    EXPECT_TRUE(noPeerTitle.message.contains(QStringLiteral("对方 AE 名称"))) << noPeerTitle.message.toStdString();
}

TEST(Echo, UnknownHostIsNamed)
{
    // Names under .invalid are reserved and never assigned, so the lookup has nothing to find.
    const dicom::EchoResult result =
        dicom::echo(QStringLiteral("WOLANWS"), {QStringLiteral("PEER"), QStringLiteral("no-such-host.invalid"), 104}, 3);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("no-such-host.invalid"))) << result.message.toStdString();
}

TEST_F(EchoTest, ToolPrintsOneLineAndExitsZero)
{
    QTemporaryDir runtime;
    const ToolRun run = runTool({QStringLiteral("echo"), QStringLiteral("--aet"), QStringLiteral("WOLANWS"),
                                 QStringLiteral("--peer"), s_peer->peer().text()},
                                toolEnvironment(runtime.path()));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("连接测试成功"))) << run.out.toStdString();
    // Counted on the untrimmed text, so exactly one line with its line break is printed.
    EXPECT_EQ(run.out.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST_F(EchoTest, ToolExitsTwoWhenTheTestFails)
{
    QTemporaryDir runtime;
    dicom::Peer peer = s_peer->peer();
    peer.aeTitle = QStringLiteral("NOSUCHAE");
    const ToolRun run = runTool({QStringLiteral("echo"), QStringLiteral("--aet"), QStringLiteral("WOLANWS"),
                                 QStringLiteral("--peer"), peer.text()},
                                toolEnvironment(runtime.path()));
    // Code 2 says that the arguments were fine and the test itself failed. Wrong usage gives 1.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("连接测试失败："))) << run.err.toStdString();
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
}

TEST(EchoTool, UsageErrorsExitOne)
{
    QTemporaryDir runtime;
    // In order: no options, no peer, a peer without a port, an own title of 19 characters, an
    // unknown option, and a blank inside the peer's address.
    const QList<QStringList> wrong {
        {QStringLiteral("echo")},
        {QStringLiteral("echo"), QStringLiteral("--aet"), QStringLiteral("WOLANWS")},
        {QStringLiteral("echo"), QStringLiteral("--aet"), QStringLiteral("WOLANWS"), QStringLiteral("--peer"),
         QStringLiteral("no-port")},
        {QStringLiteral("echo"), QStringLiteral("--aet"), QStringLiteral("TOO_LONG_AE_TITLE_X"), QStringLiteral("--peer"),
         QStringLiteral("PEER@127.0.0.1:104")},
        {QStringLiteral("echo"), QStringLiteral("--aet"), QStringLiteral("WOLANWS"), QStringLiteral("--peer"),
         QStringLiteral("PEER@127.0.0.1:104"), QStringLiteral("--bogus"), QStringLiteral("1")},
        {QStringLiteral("echo"), QStringLiteral("--aet"), QStringLiteral("WOLANWS"), QStringLiteral("--peer"),
         QStringLiteral("PEER@127.0.0.1 :104")},
    };
    for (const QStringList& args : wrong) {
        const ToolRun run = runTool(args, toolEnvironment(runtime.path()));
        // Code 1 and not 2 shows that the arguments were refused and no connection test was
        // reported as failed.
        EXPECT_EQ(run.exitCode, 1) << args.join(QLatin1Char(' ')).toStdString() << ": " << run.err.toStdString();
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    }
}

} // namespace
