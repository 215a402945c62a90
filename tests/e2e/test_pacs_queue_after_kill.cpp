// The real workstation program killed with a study waiting for the archive:
// started again once the archive is back, it sends the study from the queue
// in its attached-files folder, every instance once.
#include "dicom/dicom_uid.h"
#include "dicom/send_queue.h"
#include "dicom/study_files.h"
#include "platform/ini_file.h"
#include "dicom/dicom_settings.h"
#include "support/program.h"
#include "support/storage_peer.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <csignal>

using namespace wolan;
using namespace wolan::test;

namespace {

// The workstation, on the offscreen platform, in its own run directory.
class Workstation {
public:
    explicit Workstation(const RunDir& dir) : m_dir(dir) {}
    ~Workstation() { kill(); }

    bool start()
    {
        m_process = std::make_unique<QProcess>();
        m_process->setProcessEnvironment(isolatedEnvironment(m_dir));
        m_process->setWorkingDirectory(m_dir.run());
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->start(installProgram(m_dir, QStringLiteral(WOLANWS_PROGRAM_PATH)), {});
        return m_process->waitForStarted(10000);
    }
    bool running() const { return m_process && m_process->state() == QProcess::Running; }
    // SIGKILL: no clean-up of any kind.
    void kill()
    {
        if (!running())
            return;
        ::kill(pid_t(m_process->processId()), SIGKILL);
        m_process->waitForFinished(10000);
    }

private:
    const RunDir& m_dir;
    std::unique_ptr<QProcess> m_process;
};

QList<dicom::StudyFile> buildStudy(const QString& folder, QString* uid)
{
    dicom::StudyInput input;
    input.exam.name = QStringLiteral("王五");
    input.exam.sex = 1;
    input.exam.time = QDateTime::currentDateTime();
    input.exam.studyUid = dicom::newUid(QString());
    for (const QColor& colour : {QColor(Qt::red), QColor(Qt::blue)}) {
        QImage grab(640, 480, QImage::Format_RGB32);
        grab.fill(colour);
        input.pictures << dicom::StudyPicture {grab, {}};
    }
    input.reportPdf = "%PDF-1.4\n% a report\n%%EOF\n";
    QString error;
    const auto files = dicom::buildStudyFiles(input, {}, folder, &error);
    EXPECT_TRUE(files) << error.toStdString();
    *uid = input.studyUid();
    return files.value_or(QList<dicom::StudyFile> {});
}

TEST(PacsQueueAfterKill, TheStudyWaitingAtTheKillIsSentOnceAfterTheRestart)
{
    RunDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.attached()));
    StoragePeer archive;
    ASSERT_TRUE(archive.start()) << archive.error().toStdString();
    ASSERT_TRUE(archive.stop());
    {
        using namespace dicomsettings;
        IniFile settings(dir.attached() + QStringLiteral("/set.dll"));
        DicomSettings dicom;
        dicom.ownAeTitle = QStringLiteral("ROOM1");
        dicom.archiveAeTitle = StoragePeer::aeTitle();
        dicom.archiveHost = QStringLiteral("127.0.0.1");
        dicom.archivePort = archive.port();
        ASSERT_TRUE(dicom.write(settings));
    }
    // A study as a save leaves it: in the queue, not yet confirmed.
    QString uid;
    const QString queueFolder = dir.attached() + QStringLiteral("/DICOM发送队列");
    const QList<dicom::StudyFile> files = buildStudy(dir.root() + QStringLiteral("/built"), &uid);
    ASSERT_EQ(files.size(), 3);
    {
        dicom::SendQueue queue(queueFolder);
        QString error;
        ASSERT_TRUE(queue.enqueue(uid, files, &error)) << error.toStdString();
    }

    // The workstation tries while the archive is down and is killed.
    Workstation workstation(dir);
    ASSERT_TRUE(workstation.start());
    const QString items = queueFolder + QStringLiteral("/items");
    // Read afresh each time: a QDir keeps the list it read.
    const auto itemFolders = [&] { return QDir(items).entryList(QDir::Dirs | QDir::NoDotAndDotDot); };
    ASSERT_EQ(itemFolders().size(), 1);
    const QString retries = items + QLatin1Char('/') + itemFolders().first() + QStringLiteral("/retry.json");
    ASSERT_TRUE(waitFor([&] {
        return QFileInfo::exists(retries);
    }, 30000)) << "the workstation never tried the archive";
    ASSERT_TRUE(workstation.running());
    workstation.kill();
    EXPECT_EQ(archive.receivedCount(), 0);

    // The archive comes back; so does the workstation.
    ASSERT_TRUE(archive.start()) << archive.error().toStdString();
    ASSERT_TRUE(workstation.start());
    ASSERT_TRUE(waitFor([&] { return archive.receivedCount() >= 3; }, 90000)) << archive.log().toStdString();
    ASSERT_TRUE(waitFor([&] { return itemFolders().isEmpty(); }, 20000));
    workstation.kill();

    const QMap<QString, int> counts = archive.storeCounts();
    ASSERT_EQ(counts.size(), 3);
    for (const dicom::StudyFile& file : files)
        EXPECT_EQ(counts.value(file.sopInstanceUid), 1) << file.sopInstanceUid.toStdString();
    // Remembered as sent by whoever opens the queue next.
    dicom::SendQueue again(queueFolder);
    EXPECT_EQ(again.state(uid).kind, dicom::SendState::Sent);
}

} // namespace
