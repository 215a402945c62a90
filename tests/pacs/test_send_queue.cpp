// The send queue against DCMTK's storescp: an archive down while studies are
// queued (they wait, then arrive once), the growing retry intervals and
// their schedule kept across a restart, a refusal (Failed, tried again), a
// kill of the process holding the queue (every instance still arrives, and
// only the one on its way at the kill can arrive twice), what a crash left
// in the folder, the ledger of sent studies across restarts, and a stop
// while the archive stays silent.
#include "pacs_support.h"

#include "dicom/dicom_uid.h"
#include "dicom/send_queue.h"
#include "support/files.h"
#include "support/storage_peer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace wolan;
using namespace wolan::test;
using dicom::SendState;

namespace {

const QString kOwnAe = QStringLiteral("WOLANWS");

dicom::SendQueueOptions fastOptions(int retryBaseMs = 200)
{
    dicom::SendQueueOptions options;
    options.retryBase = std::chrono::milliseconds(retryBaseMs);
    options.timeouts = {5, 5, 15};
    return options;
}

// Waits (bounded) until `condition`, letting queued signals through.
template <typename F>
bool waitUntil(F condition, int ms = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

bool waitForKind(const dicom::SendQueue& queue, const QString& uid, SendState::Kind kind, int ms = 30000)
{
    return waitUntil([&] { return queue.state(uid).kind == kind; }, ms);
}

// The files still waiting in the queue's folder.
int queuedFiles(const QString& folder)
{
    int count = 0;
    const QDir items(folder + QStringLiteral("/items"));
    for (const QString& item : items.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        count += int(QDir(items.filePath(item)).entryList({QStringLiteral("*.dcm")}, QDir::Files).size());
    return count;
}

// The SOP instance UIDs every item's manifest lists.
QStringList manifestInstances(const QString& folder)
{
    QStringList uids;
    const QDir items(folder + QStringLiteral("/items"));
    for (const QString& item : items.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QJsonObject manifest =
            QJsonDocument::fromJson(readFile(items.filePath(item) + QStringLiteral("/manifest.json"))).object();
        for (const QJsonValue& file : manifest.value(QStringLiteral("files")).toArray())
            uids << file.toObject().value(QStringLiteral("sopInstance")).toString();
    }
    return uids;
}

class SendQueueTest : public ::testing::Test {
protected:
    QString folder() const { return m_dir.filePath(QStringLiteral("DICOM发送队列")); }

    std::unique_ptr<dicom::SendQueue> makeQueue(const StoragePeer& archive, int retryBaseMs = 200)
    {
        auto queue = std::make_unique<dicom::SendQueue>(folder(), fastOptions(retryBaseMs));
        queue->setArchive({kOwnAe, archive.peer()});
        return queue;
    }

    QString enqueueSample(dicom::SendQueue& queue, const QString& studyUid = dicom::newUid(QString()))
    {
        QString error;
        EXPECT_TRUE(queue.enqueueStudy(sampleStudy(studyUid), {}, &error)) << error.toStdString();
        return studyUid;
    }

    static void expectEachOnce(const StoragePeer& archive, int instances)
    {
        const QMap<QString, int> counts = archive.storeCounts();
        EXPECT_EQ(counts.size(), instances);
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    }

    QTemporaryDir m_dir;
};

TEST_F(SendQueueTest, AStudyQueuedWhileTheArchiveIsDownArrivesOnceItIsBack)
{
    StoragePeer archive;
    ASSERT_TRUE(archive.start()) << archive.error().toStdString();
    ASSERT_TRUE(archive.stop());

    // Files built elsewhere are copied in; the caller's stay.
    QString error;
    const QString studyUid = dicom::newUid(QString());
    const auto files = dicom::buildStudyFiles(sampleStudy(studyUid), {}, m_dir.filePath(QStringLiteral("built")), &error);
    ASSERT_TRUE(files) << error.toStdString();
    auto queue = makeQueue(archive);
    QSignalSpy changes(queue.get(), &dicom::SendQueue::stateChanged);
    ASSERT_TRUE(queue->enqueue(studyUid, *files, &error)) << error.toStdString();
    EXPECT_GE(changes.count(), 1);
    EXPECT_TRUE(QFile::exists(files->first().path));
    EXPECT_EQ(queuedFiles(folder()), 3);

    ASSERT_TRUE(waitUntil([&] { return queue->state(studyUid).nextTry.isValid(); }));
    const SendState waiting = queue->state(studyUid);
    EXPECT_EQ(waiting.kind, SendState::Waiting);
    EXPECT_EQ(waiting.total, 3);
    EXPECT_EQ(waiting.acknowledged, 0);
    EXPECT_TRUE(waiting.detail.contains(QStringLiteral("无法连接PACS"))) << waiting.detail.toStdString();
    EXPECT_EQ(queuedFiles(folder()), 3);

    ASSERT_TRUE(archive.start());
    changes.clear();
    queue->sendNow();
    ASSERT_TRUE(waitForKind(*queue, studyUid, SendState::Sent)) << queue->state(studyUid).detail.toStdString();
    EXPECT_EQ(queue->state(studyUid).acknowledged, 3);
    EXPECT_TRUE(waitUntil([&] { return changes.count() > 0; }, 5000)) << "no stateChanged from the sender";
    EXPECT_EQ(queuedFiles(folder()), 0);
    expectEachOnce(archive, 3);
}

// 200 ms base: tries after 200 ms, 600 ms, 2.4 s, then 12 s. The schedule
// is on the disk: a queue started again neither tries before the next try
// nor starts the intervals over.
TEST_F(SendQueueTest, RetriesGrowAndTheScheduleSurvivesARestart)
{
    StoragePeer archive;
    ASSERT_TRUE(archive.start());
    ASSERT_TRUE(archive.stop());
    QString studyUid;
    QList<QDateTime> tries;
    {
        auto queue = makeQueue(archive);
        studyUid = enqueueSample(*queue);
        ASSERT_TRUE(waitUntil([&] {
            const QDateTime next = queue->state(studyUid).nextTry;
            if (next.isValid() && (tries.isEmpty() || tries.last() != next))
                tries.append(next);
            return tries.size() == 3;
        }, 20000));
    }
    const qint64 second = tries[0].msecsTo(tries[1]);
    const qint64 third = tries[1].msecsTo(tries[2]);
    EXPECT_GE(second, 550);
    EXPECT_LT(second, 2000);
    EXPECT_GE(third, 2350);
    EXPECT_LT(third, 6000);

    {
        // Still down: the fourth failure waits 60 bases, not one.
        auto queue = makeQueue(archive);
        EXPECT_EQ(queue->state(studyUid).nextTry, tries[2]);
        ASSERT_TRUE(waitUntil([&] { return queue->state(studyUid).nextTry != tries[2]; }, 15000));
        EXPECT_GE(tries[2].msecsTo(queue->state(studyUid).nextTry), 6000);
        EXPECT_EQ(queue->state(studyUid).kind, SendState::Waiting);
    }
    ASSERT_TRUE(archive.start());
    auto queue = makeQueue(archive);
    const QDateTime next = queue->state(studyUid).nextTry;
    ASSERT_GT(QDateTime::currentDateTime().msecsTo(next), 3000);
    // Nothing goes before the try on the disk ...
    for (int waited = 0; waited < 1500; waited += 100) {
        EXPECT_EQ(archive.receivedCount(), 0);
        QThread::msleep(100);
    }
    // ... and the doctor can ask for it at once.
    queue->sendNow();
    ASSERT_TRUE(waitForKind(*queue, studyUid, SendState::Sent));
    expectEachOnce(archive, 3);
}

TEST_F(SendQueueTest, RefusalsMakeTheStudyFailedAndItIsTriedAgain)
{
    struct Case {
        const char* what;
        StoragePeer::Options options;
        bool breakFolder;
        QString detail;
        int acknowledged;
        bool permanent; // refused for good: not tried again until asked
    };
    const QList<Case> cases {
        {"files refused", {}, true, QStringLiteral("PACS拒收（状态 A700）"), 0, false},
        {"association refused", {true, true, 0, {}}, false, QStringLiteral("拒绝"), 0, false},
        {"no ultrasound image accepted", {true, false, 0, {}, false}, false, QStringLiteral("PACS不接收"), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder()).removeRecursively();
        StoragePeer archive;
        ASSERT_TRUE(archive.start(c.options)) << archive.error().toStdString();
        if (c.breakFolder)
            ASSERT_TRUE(archive.breakFolder());
        auto queue = makeQueue(archive, 60000);
        const QString studyUid = enqueueSample(*queue);
        ASSERT_TRUE(waitForKind(*queue, studyUid, SendState::Failed)) << queue->state(studyUid).detail.toStdString();
        const SendState failed = queue->state(studyUid);
        EXPECT_TRUE(failed.detail.contains(c.detail)) << failed.detail.toStdString();
        EXPECT_EQ(failed.acknowledged, c.acknowledged);
        EXPECT_EQ(failed.total, 3);
        EXPECT_EQ(failed.nextTry.isValid(), !c.permanent);
        EXPECT_EQ(failed.permanent, c.permanent);
        EXPECT_EQ(queuedFiles(folder()), 3 - c.acknowledged);

        // The archive is put right; the study goes at the next try.
        if (c.breakFolder)
            ASSERT_TRUE(archive.restoreFolder());
        else
            ASSERT_TRUE(archive.stop() && archive.start());
        queue->sendNow();
        ASSERT_TRUE(waitForKind(*queue, studyUid, SendState::Sent)) << queue->state(studyUid).detail.toStdString();
        EXPECT_EQ(archive.storeCounts().size(), 3);
    }
}

// A study refused for good is not tried again by itself, however short the
// retry schedule, nor after a restart; asked to (sendNow, as "发送PACS"
// does), it is tried once more.
TEST_F(SendQueueTest, ARefusalForGoodIsTriedAgainOnlyWhenAsked)
{
    StoragePeer archive;
    ASSERT_TRUE(archive.start({true, false, 0, {}, false})) << archive.error().toStdString();
    // Each attempt is an association the archive receives.
    const auto attempts = [&] { return int(archive.log().count(QStringLiteral("Association Received"))); };
    QString studyUid;
    int first = 0;
    {
        auto queue = makeQueue(archive, 10);
        studyUid = enqueueSample(*queue);
        ASSERT_TRUE(waitForKind(*queue, studyUid, SendState::Failed)) << queue->state(studyUid).detail.toStdString();
        EXPECT_TRUE(queue->state(studyUid).permanent);
        first = attempts();
        // The retry base many times over: still the one attempt.
        EXPECT_FALSE(waitUntil([&] { return attempts() > first; }, 1500));
    }
    auto queue = makeQueue(archive, 10);
    EXPECT_EQ(queue->state(studyUid).kind, SendState::Failed);
    EXPECT_FALSE(waitUntil([&] { return attempts() > first; }, 500));
    queue->sendNow();
    EXPECT_TRUE(waitUntil([&] { return attempts() > first; }, 20000)) << archive.log().toStdString();
    EXPECT_TRUE(waitForKind(*queue, studyUid, SendState::Failed));
}

// Sent studies are remembered across restarts; queued again they wait and
// go again.
TEST_F(SendQueueTest, SentStaysSentAndCanBeSentAgain)
{
    StoragePeer archive;
    ASSERT_TRUE(archive.start());
    QString studyUid;
    {
        auto queue = makeQueue(archive);
        studyUid = enqueueSample(*queue);
        ASSERT_TRUE(waitForKind(*queue, studyUid, SendState::Sent));
    }
    auto queue = makeQueue(archive);
    SendState sent = queue->state(studyUid);
    EXPECT_EQ(sent.kind, SendState::Sent);
    EXPECT_EQ(sent.acknowledged, 3);
    EXPECT_EQ(sent.total, 3);
    EXPECT_EQ(queue->state(dicom::newUid(QString())).kind, SendState::NotQueued);

    archive.stop();
    enqueueSample(*queue, studyUid);
    EXPECT_EQ(queue->state(studyUid).kind, SendState::Waiting);
    ASSERT_TRUE(archive.start());
    queue->sendNow();
    ASSERT_TRUE(waitForKind(*queue, studyUid, SendState::Sent));
    expectEachOnce(archive, 6);
}

TEST_F(SendQueueTest, WithoutAnArchiveTheQueueKeeps)
{
    StoragePeer archive;
    ASSERT_TRUE(archive.start());
    dicom::SendQueue queue(folder(), fastOptions());
    const QString studyUid = enqueueSample(queue);
    QThread::msleep(500);
    const SendState state = queue.state(studyUid);
    EXPECT_EQ(state.kind, SendState::Waiting);
    EXPECT_TRUE(state.detail.contains(QStringLiteral("未设置PACS"))) << state.detail.toStdString();
    EXPECT_EQ(archive.receivedCount(), 0);
    queue.setArchive({kOwnAe, archive.peer()});
    ASSERT_TRUE(waitForKind(queue, studyUid, SendState::Sent));
}

// What a crash leaves: a half-enqueued item (never sent, cleared), an item
// whose files were all confirmed but whose folder was not yet removed
// (finished: Sent), and an emptied folder without its manifest (cleared).
TEST_F(SendQueueTest, WhatACrashLeftIsTidiedAtTheNextStart)
{
    StoragePeer archive;
    ASSERT_TRUE(archive.start());
    QString sentUid;
    QString finishedItem;
    {
        StoragePeer down;
        ASSERT_TRUE(down.start());
        ASSERT_TRUE(down.stop());
        auto queue = makeQueue(down, 60000);
        sentUid = enqueueSample(*queue);
    }
    // Its files "confirmed": gone from the item, which keeps its manifest.
    const QDir items(folder() + QStringLiteral("/items"));
    ASSERT_EQ(items.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    finishedItem = items.filePath(items.entryList(QDir::Dirs | QDir::NoDotAndDotDot).first());
    for (const QString& file : QDir(finishedItem).entryList({QStringLiteral("*.dcm")}, QDir::Files))
        QFile::remove(finishedItem + QLatin1Char('/') + file);

    const QString halfEnqueued = folder() + QStringLiteral("/incoming/20240101T000000000-00000001");
    ASSERT_TRUE(writeFile(halfEnqueued + QStringLiteral("/1.2.3.dcm"), "half"));
    ASSERT_TRUE(writeFile(halfEnqueued + QStringLiteral("/manifest.json"),
                          R"({"study":"1.2.3","files":[{"sopClass":"1.2","sopInstance":"1.2.3"}]})"));
    const QString emptied = folder() + QStringLiteral("/items/20240101T000000000-00000002");
    ASSERT_TRUE(writeFile(emptied + QStringLiteral("/retry.json"), "{}"));
    ASSERT_TRUE(writeFile(finishedItem + QStringLiteral("/.1.2.3.dcm.part"), "torn"));

    auto queue = makeQueue(archive);
    EXPECT_EQ(queue->state(sentUid).kind, SendState::Sent);
    EXPECT_EQ(queue->state(QStringLiteral("1.2.3")).kind, SendState::NotQueued);
    EXPECT_FALSE(QFileInfo::exists(halfEnqueued));
    EXPECT_FALSE(QFileInfo::exists(emptied));
    EXPECT_FALSE(QFileInfo::exists(finishedItem));
    QThread::msleep(300);
    EXPECT_EQ(archive.receivedCount(), 0);
}

// A stop while the archive takes the connection but never answers ends
// within the association timeout, not never.
TEST_F(SendQueueTest, AStopDuringASilentArchiveIsBounded)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const dicom::Peer silent {QStringLiteral("ARCHIVE"), QStringLiteral("127.0.0.1"), ntohs(address.sin_port)};

    QElapsedTimer clock;
    {
        dicom::SendQueueOptions options = fastOptions();
        options.timeouts = {5, 3, 3};
        dicom::SendQueue queue(folder(), options);
        queue.setArchive({kOwnAe, silent});
        enqueueSample(queue);
        QThread::msleep(500);
        clock.start();
    }
    EXPECT_LT(clock.elapsed(), 20000);
    close(listener);
    EXPECT_EQ(queuedFiles(folder()), 3);
}

// ---- A kill of the process that holds the queue

// Run as a child by the test below (never on its own): enqueues a study,
// says so on stdout and waits to be killed.
TEST(SendQueueChild, DISABLED_EnqueuesAndWaitsToBeKilled)
{
    const QString folder = qEnvironmentVariable("WOLAN_QUEUE_CHILD_FOLDER");
    const int port = qEnvironmentVariableIntValue("WOLAN_QUEUE_CHILD_PORT");
    const QString studyUid = qEnvironmentVariable("WOLAN_QUEUE_CHILD_STUDY");
    if (folder.isEmpty() || port <= 0 || studyUid.isEmpty())
        GTEST_SKIP() << "run by SendQueueKill only";
    dicom::SendQueue queue(folder, fastOptions());
    queue.setArchive({kOwnAe, {StoragePeer::aeTitle(), QStringLiteral("127.0.0.1"), port}});
    QString error;
    ASSERT_TRUE(queue.enqueueStudy(sampleStudy(studyUid), {}, &error)) << error.toStdString();
    std::fputs("ENQUEUED\n", stdout);
    std::fflush(stdout);
    QThread::sleep(120);
    FAIL() << "not killed";
}

TEST_F(SendQueueTest, AKillLosesNothingAndRepeatsAtMostTheFileOnItsWay)
{
    struct Case {
        const char* what;
        bool archiveUp;      // else down at the kill
        int sleepAfterStore; // the archive sleeps after each store: the kill lands mid-send
    };
    for (const Case& c : {Case {"archive down", false, 0}, Case {"in the middle of sending", true, 3}}) {
        SCOPED_TRACE(c.what);
        QDir(folder()).removeRecursively();
        StoragePeer archive;
        ASSERT_TRUE(archive.start({true, false, c.sleepAfterStore, {}}));
        if (!c.archiveUp)
            ASSERT_TRUE(archive.stop());
        const QString studyUid = dicom::newUid(QString());

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WOLAN_QUEUE_CHILD_FOLDER"), folder());
        env.insert(QStringLiteral("WOLAN_QUEUE_CHILD_PORT"), QString::number(archive.port()));
        env.insert(QStringLiteral("WOLAN_QUEUE_CHILD_STUDY"), studyUid);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=SendQueueChild.DISABLED_EnqueuesAndWaitsToBeKilled")});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray said;
        ASSERT_TRUE(waitUntil([&] {
            said += child.readAllStandardOutput();
            return said.contains("ENQUEUED") || child.state() != QProcess::Running;
        }, 60000));
        ASSERT_TRUE(said.contains("ENQUEUED")) << said.toStdString() << child.readAllStandardError().toStdString();
        // Mid-send: the kill lands once a file was confirmed, while the
        // archive sleeps before it reads the next one.
        if (c.archiveUp)
            ASSERT_TRUE(waitUntil([&] { return queuedFiles(folder()) < 3; }, 30000));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));

        // The item is on the disk, whole.
        const QStringList instances = manifestInstances(folder());
        ASSERT_EQ(instances.size(), 3);
        // A file no longer in the queue was confirmed before the kill.
        QStringList confirmedBeforeKill;
        const QDir items(folder() + QStringLiteral("/items"));
        for (const QString& uid : instances) {
            bool queued = false;
            for (const QString& item : items.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                queued = queued || QFile::exists(items.filePath(item) + QLatin1Char('/') + uid + QStringLiteral(".dcm"));
            if (!queued)
                confirmedBeforeKill << uid;
        }
        if (c.archiveUp) {
            EXPECT_FALSE(confirmedBeforeKill.isEmpty());
            archive.stop();
        }
        ASSERT_TRUE(archive.start());

        auto queue = makeQueue(archive);
        ASSERT_TRUE(waitForKind(*queue, studyUid, SendState::Sent)) << queue->state(studyUid).detail.toStdString();
        const QMap<QString, int> counts = archive.storeCounts();
        int repeats = 0;
        for (const QString& uid : instances) {
            EXPECT_GE(counts.value(uid), 1) << uid.toStdString();
            EXPECT_LE(counts.value(uid), 2) << uid.toStdString();
            repeats += qMax(0, counts.value(uid) - 1);
            if (confirmedBeforeKill.contains(uid))
                EXPECT_EQ(counts.value(uid), 1) << "confirmed before the kill, sent again: " << uid.toStdString();
        }
        EXPECT_LE(repeats, 1);
        if (!c.archiveUp)
            EXPECT_EQ(repeats, 0);
    }
}

} // namespace
