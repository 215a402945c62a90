// Storage commitment from the real window, against Orthanc: with the
// archive's commitment set in set.dll, "记录备案" stores the study and the
// record page then says the archive committed it ("PACS：已确认归档").
#include "dicom/dicom_settings.h"
#include "gui/save_window.h"
#include "capture/widgets/capture_picture_panel.h"
#include "compose/widgets/diagnosis_page.h"
#include "records/widgets/record_page.h"
#include "support/loopback_port.h"
#include "support/orthanc_peer.h"

#include <QPushButton>

using namespace wolan;
using namespace wolan::test;

TEST(DicomCommitmentWindow, TheRecordPageSaysTheArchiveCommittedTheStudy)
{
    // Chosen before either side starts, because both need it: the archive is told to reach the
    // workstation there, and the window's settings name it as the commitment port.
    const int listenPort = freeLoopbackPort();
    ASSERT_GT(listenPort, 0);
    // Declared before the window, so it is destroyed after it and the archive is still there while
    // the window closes.
    OrthancPeer archive;
    OrthancPeer::Options options;
    options.workstationAeTitle = QStringLiteral("ROOM1");
    options.workstationPort = listenPort;
    ASSERT_TRUE(archive.start(options)) << archive.error().toStdString();
    using namespace dicomsettings;
    // Built after archive.start(), as the settings carry the archive's DICOM port. The AE title
    // ROOM1 must match the one the archive was given for the workstation.
    DiagnosisWindow w(kLargeScreen, false,
                      {{kSection, kOwnAeTitle, QStringLiteral("ROOM1")},
                       {kSection, kArchiveAeTitle, OrthancPeer::aeTitle()},
                       {kSection, kArchiveHost, QStringLiteral("127.0.0.1")},
                       {kSection, kArchivePort, QString::number(archive.dicomPort())},
                       {kSection, kStorageCommitment, QStringLiteral("1")},
                       {kSection, kCommitmentPort, QString::number(listenPort)}});
    w.replaceText(QStringLiteral("姓名编辑框"), QStringLiteral("张三"));
    w.find<QLineEdit>(QStringLiteral("性别编辑框"))->setText(QStringLiteral("男"));
    w.replaceText(QStringLiteral("年龄编辑框"), QStringLiteral("42"));
    w.find<QDateTimeEdit>(QStringLiteral("检查日期框"))->setDateTime(QDateTime::currentDateTime());

    w.click(QStringLiteral("记录备案按钮"));
    ASSERT_EQ(w.find<QPushButton>(QStringLiteral("记录备案按钮"))->text(), QStringLiteral("记录成功！"));
    RecordPage* page = w.window->recordPage();
    // The save reports success before the archive has answered. Storing the study and the
    // commitment result come later, so the status is polled for up to 60 seconds, with the
    // archive's log printed on failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->sendStatus() == QStringLiteral("PACS：已确认归档"); }, 60000))
        << page->sendStatus().toStdString() << "\n" << archive.log().toStdString();
    // A lower bound: what matters is that the archive really holds something behind the status.
    EXPECT_GE(archive.count(QStringLiteral("instances")), 1);
}
