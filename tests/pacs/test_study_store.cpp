// C-STORE against DCMTK's own storescp: a study arrives whole; an archive
// that accepts no JPEG (or none of the files), refuses the association,
// refuses a file with a status, aborts in the middle or is not there gives
// each file its reason; a host that does not resolve, a port that never
// connects and an archive that never answers end at their timeouts with
// the association's reason; a send held up by a silent archive, before or
// after the association, can be cut short.
#include "pacs_support.h"

#include "dicom/dicom_uid.h"
#include "dicom/study_store.h"
#include "support/files.h"
#include "support/storage_peer.h"
#include "support/worklist_peer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

using namespace wolan;
using namespace wolan::test;

namespace {

class StudyStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        const auto files = dicom::buildStudyFiles(sampleStudy(dicom::newUid(QString())), {},
                                                  m_dir.filePath(QStringLiteral("study")), &error);
        ASSERT_TRUE(files) << error.toStdString();
        m_files = *files;
    }

    QTemporaryDir m_dir;
    QList<dicom::StudyFile> m_files;
};

TEST_F(StudyStore, TheWholeStudyArrivesOnce)
{
    StoragePeer archive;
    ASSERT_TRUE(archive.start()) << archive.error().toStdString();
    QList<int> reported;
    const auto outcomes = dicom::storeFiles(QStringLiteral("WOLANWS"), archive.peer(), m_files, {}, nullptr,
                                            [&](int index, const dicom::StoreOutcome&) { reported.append(index); });
    ASSERT_EQ(outcomes.size(), 3);
    EXPECT_EQ(reported, (QList<int> {0, 1, 2}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(outcomes[i].ok) << outcomes[i].reason.toStdString();
        EXPECT_TRUE(outcomes[i].responded);
        EXPECT_EQ(outcomes[i].status, 0);
        const QString received = archive.receivedFile(m_files[i].sopInstanceUid);
        ASSERT_FALSE(received.isEmpty());
        const auto sent = dumpAttributes(m_files[i].path);
        const auto got = dumpAttributes(received);
        for (const char* tag : {"0002,0010", "0008,0016", "0010,0010", "0020,000d", "0020,000e"})
            EXPECT_EQ(got.value(tag), sent.value(tag)) << tag;
    }
    EXPECT_EQ(archive.storeCounts().size(), 3);
    for (int count : archive.storeCounts())
        EXPECT_EQ(count, 1);
}

// Every way the archive can say no, each file with its reason; none of
// them ends the program (a peer going away mid-write raises no SIGPIPE).
TEST_F(StudyStore, EachRefusalGivesItsReason)
{
    struct Case {
        const char* what;
        StoragePeer::Options options;
        bool breakFolder;
        QList<dicom::StoreFailure> failures; // per file: None when stored
        QString reason;                      // in every failed file's reason
    };
    using F = dicom::StoreFailure;
    const QList<Case> cases {
        {"no ultrasound image accepted", {true, false, 0, {}, false}, false, {F::NotAccepted, F::NotAccepted, F::None}, QStringLiteral("PACS不接收")},
        {"association refused", {true, true, 0, {}}, false, {F::Rejected, F::Rejected, F::Rejected}, QStringLiteral("PACS")},
        {"files refused", {true, false, 0, {}}, true, {F::Refused, F::Refused, F::Refused}, QStringLiteral("PACS拒收（状态 A700）")},
        {"aborted mid-store", {true, false, 0, {QStringLiteral("--abort-during")}}, false,
         {F::Unreachable, F::Unreachable, F::Unreachable}, QStringLiteral("PACS")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoragePeer archive;
        ASSERT_TRUE(archive.start(c.options)) << archive.error().toStdString();
        if (c.breakFolder)
            ASSERT_TRUE(archive.breakFolder());
        const auto outcomes = dicom::storeFiles(QStringLiteral("WOLANWS"), archive.peer(), m_files);
        ASSERT_EQ(outcomes.size(), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(outcomes[i].failure, c.failures[i]) << outcomes[i].reason.toStdString();
            EXPECT_EQ(outcomes[i].ok, c.failures[i] == F::None);
            if (!outcomes[i].ok) {
                EXPECT_TRUE(outcomes[i].reason.contains(c.reason)) << outcomes[i].reason.toStdString();
                EXPECT_FALSE(outcomes[i].reason.contains(QLatin1Char('\n')));
            }
        }
        if (c.breakFolder)
            EXPECT_EQ(outcomes[0].status, 0xA700);
    }
}

// An archive that cannot keep JPEG gets the pictures decoded, in explicit
// little endian, in the same association: every file is stored once, the
// pictures with their pixels within JPEG tolerance of what was sent.
TEST_F(StudyStore, AnArchiveWithoutJpegGetsThePicturesUncompressed)
{
    StoragePeer archive;
    ASSERT_TRUE(archive.start({false, false, 0, {}})) << archive.error().toStdString();
    const auto outcomes = dicom::storeFiles(QStringLiteral("WOLANWS"), archive.peer(), m_files);
    ASSERT_EQ(outcomes.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(outcomes[i].ok) << outcomes[i].reason.toStdString();
        const QString received = archive.receivedFile(m_files[i].sopInstanceUid);
        ASSERT_FALSE(received.isEmpty());
        EXPECT_EQ(dumpAttributes(received).value("0002,0010"), "1.2.840.10008.1.2.1");
    }
    EXPECT_EQ(archive.log().count(QStringLiteral("Association Release")), 1);
    for (int i = 0; i < 2; ++i) {
        const QString png = m_dir.filePath(QStringLiteral("picture%1.png").arg(i));
        const ProgramRun sent = runProgram(QStringLiteral("dcmj2pnm"), {QStringLiteral("+on"), m_files[i].path, png});
        ASSERT_EQ(sent.exitCode, 0) << sent.err.toStdString();
        const QString pngBack = m_dir.filePath(QStringLiteral("back%1.png").arg(i));
        const ProgramRun back = runProgram(QStringLiteral("dcmj2pnm"),
                                           {QStringLiteral("+on"), archive.receivedFile(m_files[i].sopInstanceUid), pngBack});
        ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
        EXPECT_LT(meanDifference(QImage(png), QImage(pngBack)), 2.0);
    }
}

// The archive accepts neither JPEG image of a study without its report:
// the association brings no service, and each file is refused for its
// own kind, as when some other file was taken.
TEST_F(StudyStore, AnArchiveThatAcceptsNoneOfTheFilesRefusesEachForItsKind)
{
    StoragePeer archive;
    ASSERT_TRUE(archive.start({true, false, 0, {}, false})) << archive.error().toStdString();
    const QList<dicom::StudyFile> pictures = m_files.mid(0, 2);
    const auto outcomes = dicom::storeFiles(QStringLiteral("WOLANWS"), archive.peer(), pictures);
    ASSERT_EQ(outcomes.size(), 2);
    for (const dicom::StoreOutcome& outcome : outcomes) {
        EXPECT_EQ(outcome.failure, dicom::StoreFailure::NotAccepted) << outcome.reason.toStdString();
        EXPECT_TRUE(outcome.reason.contains(QStringLiteral("PACS不接收"))) << outcome.reason.toStdString();
        EXPECT_TRUE(outcome.reason.contains(QStringLiteral("JPEG"))) << outcome.reason.toStdString();
    }
    EXPECT_EQ(archive.receivedCount(), 0);
}

// Every wait of the send is the association's, with its reason naming the
// archive: each file fails as unreachable (tried again soon) once the
// stated timeout has passed, not later.
TEST_F(StudyStore, AnArchiveThatDoesNotAnswerEndsAtItsTimeout)
{
    RawDicomPeer silent(RawDicomPeer::Mode::Silent);
    ASSERT_TRUE(silent.start());
    UnansweredPort unanswered;
    ASSERT_NE(unanswered.port(), 0);
    struct Case {
        const char* what;
        dicom::Peer archive;
        dicom::StoreTimeouts timeouts;
        QStringList reason; // each in every file's reason
    };
    const QList<Case> cases {
        {"a host that does not resolve", {StoragePeer::aeTitle(), QStringLiteral("no-such-host.invalid"), 104}, {2, 2, 2},
         {QStringLiteral("PACS主机"), QStringLiteral("no-such-host.invalid")}},
        {"a port that never connects", unanswered.peer(), {2, 5, 5},
         {QStringLiteral("连接PACS（127.0.0.1:%1）超时").arg(unanswered.port()), QStringLiteral("2 秒")}},
        {"an archive that never answers the association", silent.peer(StoragePeer::aeTitle()), {5, 2, 5},
         {QStringLiteral("等待PACS（127.0.0.1:%1）应答超时（2 秒）").arg(silent.port())}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer clock;
        clock.start();
        const auto outcomes = dicom::storeFiles(QStringLiteral("WOLANWS"), c.archive, m_files, c.timeouts);
        EXPECT_LT(clock.elapsed(), 20000) << "a wait went past its timeout";
        ASSERT_EQ(outcomes.size(), 3);
        for (const dicom::StoreOutcome& outcome : outcomes) {
            EXPECT_EQ(outcome.failure, dicom::StoreFailure::Unreachable) << outcome.reason.toStdString();
            EXPECT_FALSE(outcome.responded);
            EXPECT_EQ(outcome.reason, outcomes[0].reason);
            EXPECT_FALSE(outcome.reason.contains(QLatin1Char('\n')));
            for (const QString& part : c.reason)
                EXPECT_TRUE(outcome.reason.contains(part)) << outcome.reason.toStdString();
        }
    }
}

TEST_F(StudyStore, AnArchiveThatIsNotThereFailsAtOnce)
{
    StoragePeer archive;
    ASSERT_TRUE(archive.start());
    ASSERT_TRUE(archive.stop());
    const auto outcomes = dicom::storeFiles(QStringLiteral("WOLANWS"), archive.peer(), m_files);
    for (const dicom::StoreOutcome& outcome : outcomes) {
        EXPECT_EQ(outcome.failure, dicom::StoreFailure::Unreachable);
        EXPECT_TRUE(outcome.reason.contains(QStringLiteral("无法连接PACS"))) << outcome.reason.toStdString();
    }
    // A file that is not there, or not DICOM, is that file's failure alone.
    ASSERT_TRUE(archive.start());
    QList<dicom::StudyFile> files = m_files;
    ASSERT_TRUE(writeFile(m_dir.filePath(QStringLiteral("junk.dcm")), "not dicom"));
    files.insert(1, {m_dir.filePath(QStringLiteral("junk.dcm")), dicom::kUltrasoundImageStorage, QStringLiteral("1.2.3")});
    const auto mixed = dicom::storeFiles(QStringLiteral("WOLANWS"), archive.peer(), files);
    ASSERT_EQ(mixed.size(), 4);
    EXPECT_EQ(mixed[1].failure, dicom::StoreFailure::Unreadable);
    EXPECT_TRUE(mixed[0].ok && mixed[2].ok && mixed[3].ok);
}

// The archive takes the first file and then sleeps before reading on;
// cancel() from another thread ends the wait for its answer at once
// rather than at the response timeout.
TEST_F(StudyStore, CancelEndsAWaitForTheArchive)
{
    StoragePeer archive;
    ASSERT_TRUE(archive.start({true, false, 60, {}}));
    dicom::StoreCancel cancel;
    dicom::StoreTimeouts timeouts;
    timeouts.responseSeconds = 120;
    QElapsedTimer clock;
    std::thread canceller([&] {
        for (int waited = 0; waited < 20000 && archive.receivedCount() == 0; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel.cancel();
    });
    clock.start();
    const auto outcomes = dicom::storeFiles(QStringLiteral("WOLANWS"), archive.peer(), m_files, timeouts, &cancel);
    const qint64 took = clock.elapsed();
    canceller.join();
    EXPECT_TRUE(outcomes[0].ok);
    EXPECT_EQ(outcomes[1].failure, dicom::StoreFailure::Cancelled);
    EXPECT_EQ(outcomes[2].failure, dicom::StoreFailure::Cancelled);
    EXPECT_LT(took, 50000) << "the send waited for the archive's sleep to end";
}
// An archive that takes the connection but never answers the association
// request: cancel() ends that wait too, long before the association's
// timeout; and a send cancelled before it began never connects.
TEST_F(StudyStore, CancelEndsAWaitForTheAssociation)
{
    RawDicomPeer silent(RawDicomPeer::Mode::Silent);
    ASSERT_TRUE(silent.start());
    dicom::StoreCancel cancel;
    QElapsedTimer clock;
    std::thread canceller([&] {
        for (int waited = 0; waited < 20000 && silent.connections() == 0; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel.cancel();
    });
    clock.start();
    const auto outcomes =
        dicom::storeFiles(QStringLiteral("WOLANWS"), silent.peer(StoragePeer::aeTitle()), m_files, {5, 120, 120}, &cancel);
    const qint64 took = clock.elapsed();
    canceller.join();
    ASSERT_EQ(outcomes.size(), 3);
    for (const dicom::StoreOutcome& outcome : outcomes)
        EXPECT_EQ(outcome.failure, dicom::StoreFailure::Cancelled) << outcome.reason.toStdString();
    EXPECT_LT(took, 60000) << "the send waited for the association's timeout";

    const int connections = silent.connections();
    const auto again = dicom::storeFiles(QStringLiteral("WOLANWS"), silent.peer(StoragePeer::aeTitle()), m_files, {}, &cancel);
    for (const dicom::StoreOutcome& outcome : again)
        EXPECT_EQ(outcome.failure, dicom::StoreFailure::Cancelled);
    EXPECT_EQ(silent.connections(), connections);
}

} // namespace
