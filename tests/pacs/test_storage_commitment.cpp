// Storage commitment against Orthanc: a study sent with commitment on is
// committed after the archive's report (which Orthanc sends on a new
// association to the workstation's port), and a restart remembers it; with
// commitment off nothing is asked; a report that never comes leaves the
// study sent within the bound, the queue goes on and asks again after the
// next send. The listener alone:
// reports only from the archive's AE title and only for this service, kept
// by transaction; the settings in set.dll.
#include "pacs_support.h"

#include "dicom/association.h"
#include "dicom/dicom_settings.h"
#include "dicom/dicom_uid.h"
#include "dicom/storage_commitment.h"
#include "platform/ini_file.h"
#include "dicom/send_queue.h"
#include "dicom/widgets/pacs_sending.h"
#include "support/orthanc_peer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>

using namespace wolan;
using namespace wolan::test;
using dicom::SendState;

namespace {

const QString kOwnAe = QStringLiteral("WOLANWS");

template <typename F>
bool waitUntil(F condition, int ms)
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

struct CommitmentSetup {
    OrthancPeer archive;
    QTemporaryDir dir;
    int listenPort = 0;

    // Orthanc reports to `reportPort` (0: the port the workstation listens on).
    bool start(int reportPort = 0)
    {
        listenPort = freeLoopbackPort();
        OrthancPeer::Options options;
        options.workstationPort = reportPort > 0 ? reportPort : listenPort;
        return listenPort > 0 && archive.start(options);
    }
    dicom::ArchiveSettings settings(bool commitment) const
    {
        dicom::ArchiveSettings s;
        s.ownAeTitle = kOwnAe;
        s.archive = archive.peer();
        s.commitment = commitment;
        s.commitmentPort = listenPort;
        return s;
    }
    std::unique_ptr<dicom::SendQueue> queue(int waitSeconds = 30) const
    {
        dicom::SendQueueOptions options;
        options.retryBase = std::chrono::milliseconds(200);
        options.timeouts = {5, 5, 15};
        options.commitmentWaitSeconds = waitSeconds;
        return std::make_unique<dicom::SendQueue>(dir.filePath(QStringLiteral("queue")), options);
    }
};

} // namespace

TEST(StorageCommitment, ACommittedStudyIsConfirmedAndARestartRemembersIt)
{
    CommitmentSetup setup;
    ASSERT_TRUE(setup.start()) << setup.archive.error().toStdString();
    const QString uid = dicom::newUid(QString());
    {
        auto queue = setup.queue();
        queue->setArchive(setup.settings(true));
        QString error;
        ASSERT_TRUE(queue->enqueueStudy(sampleStudy(uid), {}, &error)) << error.toStdString();
        ASSERT_TRUE(waitUntil([&] { return queue->state(uid).commitment == SendState::Committed; }, 60000))
            << PacsSending::statusText(queue->state(uid)).toStdString() << "\n" << setup.archive.log().toStdString();
        const SendState state = queue->state(uid);
        EXPECT_EQ(state.kind, SendState::Sent);
        EXPECT_EQ(state.commitFailed, 0);
        EXPECT_EQ(PacsSending::statusText(state), QStringLiteral("PACS：已确认归档"));
        EXPECT_EQ(setup.archive.count(QStringLiteral("instances")), state.total);
    }
    // A new queue on the same folder reads it from the disk.
    auto again = setup.queue();
    EXPECT_EQ(again->state(uid).commitment, SendState::Committed);
    EXPECT_EQ(PacsSending::statusText(again->state(uid)), QStringLiteral("PACS：已确认归档"));
}

TEST(StorageCommitment, WithCommitmentOffNothingIsAsked)
{
    CommitmentSetup setup;
    ASSERT_TRUE(setup.start()) << setup.archive.error().toStdString();
    auto queue = setup.queue();
    queue->setArchive(setup.settings(false));
    const QString uid = dicom::newUid(QString());
    QString error;
    ASSERT_TRUE(queue->enqueueStudy(sampleStudy(uid), {}, &error)) << error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return queue->state(uid).kind == SendState::Sent; }, 30000));
    // Long enough for a report that would come.
    QThread::msleep(1500);
    EXPECT_EQ(queue->state(uid).commitment, SendState::NotCommitted);
    EXPECT_EQ(PacsSending::statusText(queue->state(uid)), QStringLiteral("PACS：已发送"));
    EXPECT_FALSE(QFile::exists(queue->folder() + QStringLiteral("/commitment.txt")));
}

TEST(StorageCommitment, AReportThatNeverComesLeavesTheStudySentWithinTheBound)
{
    CommitmentSetup setup;
    // Orthanc reports to a port nobody listens on.
    ASSERT_TRUE(setup.start(freeLoopbackPort())) << setup.archive.error().toStdString();
    auto queue = setup.queue(3);
    queue->setArchive(setup.settings(true));
    const QString first = dicom::newUid(QString());
    const QString second = dicom::newUid(QString());
    QString error;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(queue->enqueueStudy(sampleStudy(first), {}, &error)) << error.toStdString();
    ASSERT_TRUE(queue->enqueueStudy(sampleStudy(second, QStringLiteral("李四")), {}, &error)) << error.toStdString();
    // Both are sent: the wait for the first one's report ends at its bound.
    ASSERT_TRUE(waitUntil([&] { return queue->state(second).kind == SendState::Sent; }, 40000));
    EXPECT_LT(clock.elapsed(), 30000);
    for (const QString& uid : {first, second}) {
        EXPECT_EQ(queue->state(uid).kind, SendState::Sent);
        EXPECT_EQ(queue->state(uid).commitment, SendState::NotCommitted);
        EXPECT_EQ(PacsSending::statusText(queue->state(uid)), QStringLiteral("PACS：已发送"));
    }
    // The first study, still unanswered, is asked again after the second
    // one's send: its instances wait on the disk, asked twice.
    const QString outstanding = queue->folder() + QStringLiteral("/commitment/") + first + QStringLiteral(".json");
    const auto askedTimes = [&] {
        QFile file(outstanding);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("asked")).toInt();
    };
    EXPECT_TRUE(waitUntil([&] { return askedTimes() >= 2; }, 30000)) << askedTimes();
    EXPECT_EQ(queue->state(first).commitment, SendState::NotCommitted);
}

namespace {

// Sends one N-EVENT-REPORT to the listener as `callingAe`; the status of
// the response, or -1 when no association was had.
int reportTo(int port, const QString& callingAe, const QString& transactionUid, Uint16 eventType, int failed)
{
    dicom::Association association(callingAe, {kOwnAe, QStringLiteral("127.0.0.1"), port}, 5);
    association.offer({QByteArray(dicom::uid::kStorageCommitmentPush), {}});
    if (!association.open())
        return -1;
    DcmDataset dataset;
    dataset.putAndInsertString(DCM_TransactionUID, transactionUid.toLatin1().constData());
    DcmItem* item = nullptr;
    dataset.findOrCreateSequenceItem(DCM_ReferencedSOPSequence, item, -2);
    item->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.3.4");
    for (int i = 0; i < failed; ++i) {
        dataset.findOrCreateSequenceItem(DCM_FailedSOPSequence, item, -2);
        item->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.3.5");
    }
    Uint16 status = 0xFFFF;
    const OFCondition sent = association.scu().sendEVENTREPORTRequest(
        association.acceptedContext(dicom::uid::kStorageCommitmentPush), dicom::uid::kStorageCommitmentInstance, eventType,
        &dataset, status);
    association.release();
    return sent.good() ? int(status) : -1;
}

} // namespace

TEST(CommitmentListener, TakesReportsFromTheArchiveOnlyAndKeepsThemByTransaction)
{
    const int port = freeLoopbackPort();
    dicom::CommitmentListener listener(kOwnAe, QStringLiteral("ARCHIVE"), port);
    QString error;
    ASSERT_TRUE(listener.start(&error)) << error.toStdString();
    // A second listener cannot have the same port, and says so.
    dicom::CommitmentListener other(kOwnAe, QStringLiteral("ARCHIVE"), port);
    EXPECT_FALSE(other.start(&error));
    EXPECT_TRUE(error.contains(QString::number(port))) << error.toStdString();

    struct Case {
        const char* caller;
        Uint16 eventType;
        int failed;
        bool recorded;
    };
    const Case cases[] = {
        {"ARCHIVE", 1, 0, true},
        {"ARCHIVE", 2, 2, true},
        {"INTRUDER", 1, 0, false}, // another AE title is rejected
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller + std::to_string(c.eventType));
        const QString transaction = dicom::newUid(QString());
        const int status = reportTo(port, QString::fromLatin1(c.caller), transaction, c.eventType, c.failed);
        EXPECT_EQ(status, c.recorded ? 0 : -1);
        const auto report = listener.waitFor(transaction, c.recorded ? 5 : 1);
        ASSERT_EQ(report.has_value(), c.recorded);
        if (report) {
            EXPECT_EQ(report->eventType, c.eventType);
            EXPECT_EQ(report->failed, c.failed);
            EXPECT_EQ(report->allCommitted(), c.failed == 0);
            // Taken out once read.
            EXPECT_FALSE(listener.has(transaction));
        }
    }
    // Only this service: an association for verification alone is
    // rejected (the listener answers, and takes nothing of it).
    dicom::Association echo(QStringLiteral("ARCHIVE"), {kOwnAe, QStringLiteral("127.0.0.1"), port}, 5);
    echo.offer({QByteArray(dicom::uid::kVerification), {}});
    EXPECT_FALSE(echo.open());
    EXPECT_TRUE(echo.failureKind() == dicom::AssociationFailure::Rejected
                || echo.failureKind() == dicom::AssociationFailure::NoService)
        << echo.error().toStdString();
}

TEST(CommitmentSettings, AreKeptInSetDllAndNeedAPort)
{
    QTemporaryDir dir;
    DicomSettings s;
    s.ownAeTitle = kOwnAe;
    s.archiveAeTitle = QStringLiteral("PACS");
    s.archiveHost = QStringLiteral("127.0.0.1");
    s.archivePort = 104;
    EXPECT_FALSE(s.storageCommitment); // off unless set
    s.storageCommitment = true;
    EXPECT_FALSE(s.problem().isEmpty()); // no port
    s.commitmentPort = 11113;
    EXPECT_TRUE(s.problem().isEmpty()) << s.problem().toStdString();
    IniFile file(dir.filePath(QStringLiteral("set.dll")));
    ASSERT_TRUE(s.write(file));
    EXPECT_EQ(file.readValue(dicomsettings::kSection, dicomsettings::kStorageCommitment), QStringLiteral("1"));
    EXPECT_EQ(DicomSettings::read(file), s);
}
