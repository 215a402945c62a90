// The study sent to the archive from the real window, against DCMTK's own
// storage server: "记录备案" sends the diagnosis pictures at the grab's size
// and the printed report as one study and the record page says it is sent;
// an archive that is down holds the study in the queue until it is back,
// across a restart, and nothing arrives twice; "发送PACS" sends a stored
// examination that never had a study UID, under the same UID each time.
#include "gui/archive_sending.h"
#include "dicom/widgets/pacs_sending.h"
#include "dicom/widgets/send_queue_dialog.h"
#include "gui/save_window.h"
#include "capture/widgets/capture_picture_panel.h"
#include "compose/widgets/diagnosis_page.h"
#include "dicom/dicom_settings.h"
#include "records/widgets/record_page.h"
#include "records/widgets/record_tree_view.h"
#include "support/files.h"
#include "support/storage_peer.h"

#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QPushButton>

using namespace wolan;
using namespace wolan::test;

namespace {

// Fills what the tests need for a save. The name is what they look for again, both in the received
// files and in the text of the report.
void fillHeader(DiagnosisWindow& w, const QString& name, const QString& sex)
{
    w.replaceText(QStringLiteral("姓名编辑框"), name);
    w.find<QLineEdit>(QStringLiteral("性别编辑框"))->setText(sex);
    w.replaceText(QStringLiteral("年龄编辑框"), QStringLiteral("42"));
    w.find<QDateTimeEdit>(QStringLiteral("检查日期框"))->setDateTime(QDateTime::currentDateTime());
}

// Full paths, sorted by file name and not by arrival, so nothing may be concluded from the order
// about which object was sent first.
QStringList receivedFiles(const StoragePeer& peer)
{
    QStringList files;
    for (const QString& name : QDir(peer.received()).entryList(QDir::Files, QDir::Name))
        files << QDir(peer.received()).filePath(name);
    return files;
}

// The parameter is the screen layout, handed on to the window.
class DicomSendingTest : public ::testing::TestWithParam<int> {};

TEST_P(DicomSendingTest, ASaveSendsTheGrabsAndTheReportAsOneStudy)
{
    // The server comes first because its port goes into the settings the window is started with.
    StoragePeer peer;
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    DiagnosisWindow w(GetParam(), false, archiveSettings(peer.port()));
    fillHeader(w, QStringLiteral("张三"), QStringLiteral("男"));
    PicturePanel& pictures = w.window->diagnosisPage()->pictures();
    const int middle = pictures.canvasMiddle();
    pictures.putPicture(grabBytes(QSize(800, 600), Qt::red), middle - 10);
    pictures.putPicture(grabBytes(QSize(720, 576), Qt::blue), middle + 10);
    // Makes sure that the second picture did not take the place of the first, since the count of
    // received files depends on it.
    ASSERT_EQ(pictures.pictures().pictures().size(), 2);

    w.click(QStringLiteral("记录备案按钮"));
    ASSERT_EQ(w.find<QPushButton>(QStringLiteral("记录备案按钮"))->text(), QStringLiteral("记录成功！")) << w.ws->examinationDatabase->lastError().toStdString();
    // After a save the tree's current item is the new record. Its row is read from the database,
    // so the checks concern what was stored and not what the window displays.
    const std::optional<TableRow> row = w.ws->examinationDatabase->row(w.window->recordPage()->tree()->currentItem());
    ASSERT_TRUE(row);
    // No worklist: the study UID was made for the archive and stored.
    EXPECT_FALSE(row->exam.studyUid.isEmpty());
    // 2.25. is the DICOM prefix for UIDs made from a UUID, used here as the settings name no UID
    // root.
    EXPECT_TRUE(row->exam.studyUid.startsWith(QStringLiteral("2.25.")));

    // Two pictures and one report. The wait accepts more than three so that a surplus object ends
    // it too; the exact number is checked on the files.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.receivedCount() >= 3; }, 60000)) << peer.log().toStdString();
    // Waited for separately, because the files are on the server's disk before the window has
    // heard back and updated its status.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.window->recordPage()->sendStatus() == QStringLiteral("PACS：已发送"); },
                                10000))
        << w.window->recordPage()->sendStatus().toStdString();
    const QStringList files = receivedFiles(peer);
    ASSERT_EQ(files.size(), 3);
    QStringList sizes;
    int documents = 0;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(element(file, QStringLiteral("0020,000d")), row->exam.studyUid);
        EXPECT_EQ(element(file, QStringLiteral("0010,0010")), QStringLiteral("张三"));
        // The SOP class tells the two kinds apart: this one is an encapsulated PDF, anything else
        // is taken to be a picture.
        if (element(file, QStringLiteral("0008,0016")) == QStringLiteral("1.2.840.10008.5.1.4.1.1.104.1")) {
            ++documents;
            // The printed report, as the record page prints it.
            const QString pdf = w.dir.root() + QStringLiteral("/report.pdf");
            QProcess extract;
            extract.start(QStringLiteral("dcm2pdf"), {file, pdf});
            // The PDF is written by another process, so it may not be read before that process has
            // ended.
            ASSERT_TRUE(extract.waitForFinished(20000));
            EXPECT_TRUE(readFile(pdf).startsWith("%PDF"));
            QProcess text;
            text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
            ASSERT_TRUE(text.waitForFinished(20000));
            // The name is found as text, so the report travels as a real document and not as an
            // image of a page.
            EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("张三")));
        } else {
            // JPEG baseline: the grabs are put in as BMP and are compressed on the way to the
            // archive.
            EXPECT_EQ(element(file, QStringLiteral("0002,0010")), QStringLiteral("1.2.840.10008.1.2.4.50"));
            // Columns before rows, giving width x height as in QSize.
            sizes << element(file, QStringLiteral("0028,0011")) + QLatin1Char('x') + element(file, QStringLiteral("0028,0010"));
        }
    }
    EXPECT_EQ(documents, 1);
    // The grabs at their own size, not the report canvas's.
    sizes.sort();
    EXPECT_EQ(sizes, (QStringList {QStringLiteral("720x576"), QStringLiteral("800x600")}));
}

TEST_P(DicomSendingTest, AnArchiveThatIsDownGetsTheStudyOnceWhenItIsBackEvenAfterARestart)
{
    StoragePeer peer;
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    // Started and stopped again: this gives a real port for the settings with nobody listening on
    // it when the save is made.
    ASSERT_TRUE(peer.stop());
    DiagnosisWindow w(GetParam(), false, archiveSettings(peer.port()));
    fillHeader(w, QStringLiteral("李四"), QStringLiteral("女"));
    PicturePanel& pictures = w.window->diagnosisPage()->pictures();
    pictures.putPicture(grabBytes(QSize(640, 480), Qt::green), pictures.canvasMiddle());
    w.click(QStringLiteral("记录备案按钮"));
    ASSERT_EQ(w.find<QPushButton>(QStringLiteral("记录备案按钮"))->text(), QStringLiteral("记录成功！")) << w.ws->examinationDatabase->lastError().toStdString();
    // The index is used again after the restart. It stays valid because nothing is saved or
    // deleted in between.
    const int item = w.window->recordPage()->tree()->currentItem();

    // Tried and held: the record page says it waits.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Both conditions are needed: the text says that the study waits, and nothing pending says
        // that the attempt is over, so the restart does not cut into a running one.
        return w.window->recordPage()->sendStatus().startsWith(QStringLiteral("PACS：等待发送"))
            && w.window->pacsSending()->pending() == 0;
    }, 20000)) << w.window->recordPage()->sendStatus().toStdString();
    QTest::qWait(1500);
    EXPECT_EQ(peer.receivedCount(), 0);

    // The window goes and comes back; the queue on disk carries on.
    w.restart();
    // The restarted window asks for the login again before it can be used.
    w.click(QStringLiteral("登录"));
    ASSERT_TRUE(w.ws->loggedIn);
    // The settings still hold the old port, so the delivery depends on the server coming back on
    // that one.
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    // Asks for the attempt at once, so the test need not wait for the queue's own next try.
    w.window->pacsSending()->queue().sendNow();
    // One picture and the report make two objects.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.receivedCount() >= 2; }, 60000)) << peer.log().toStdString();
    w.clickTab(MainWindow::RecordPage);
    w.window->recordPage()->buildTree();
    w.window->recordPage()->tree()->setCurrentItem(item);
    // The status belongs to the shown record, and after the restart none has been shown yet, so it
    // is opened explicitly.
    w.window->recordPage()->showRecord(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.window->recordPage()->sendStatus() == QStringLiteral("PACS：已发送"); },
                                20000))
        << w.window->recordPage()->sendStatus().toStdString();
    // Leaves time for a second delivery to arrive. Without the pause a repeat could come after the
    // counts were read.
    QTest::qWait(1500);
    // Counted per object: a repeat shows as a count of 2 under one key, which a total alone could
    // not tell from another object.
    const QMap<QString, int> counts = peer.storeCounts();
    EXPECT_EQ(counts.size(), 2);
    for (auto it = counts.begin(); it != counts.end(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}

TEST_P(DicomSendingTest, SendingAStoredExaminationAgainUsesTheSameStudy)
{
    StoragePeer peer;
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    DiagnosisWindow w(GetParam(), true, archiveSettings(peer.port()));
    w.clickTab(MainWindow::RecordPage);
    RecordPage* page = w.window->recordPage();
    page->tree()->expandAll();
    // The first patient of the samples, stored before any archive was set.
    int patient = -1;
    for (int item = 0; item < 10 && patient < 0; ++item) {
        const std::optional<TableRow> row = w.ws->examinationDatabase->row(item, RowFields::Tree);
        if (row && schema::isPatientImage(row->image))
            patient = item;
    }
    ASSERT_GE(patient, 0);
    page->tree()->setCurrentItem(patient);
    page->showRecord(patient);
    EXPECT_TRUE(page->shownExamination().studyUid.isEmpty());
    EXPECT_TRUE(page->sendStatus().isEmpty());

    QAction* send = w.window->findChild<QAction*>(w.prefix() + QStringLiteral("发送PACS菜单项"));
    ASSERT_TRUE(send);
    QStringList studies;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        send->trigger();
        // The same two instances each time: the archive stores them again.
        const auto stores = [&] {
            int total = 0;
            for (int count : peer.storeCounts())
                total += count;
            return total;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return stores() >= 2 * round; }, 60000)) << peer.log().toStdString();
        EXPECT_EQ(peer.receivedCount(), 2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->sendStatus() == QStringLiteral("PACS：已发送"); }, 20000))
            << page->sendStatus().toStdString();
    }
    for (const QString& file : receivedFiles(peer))
        studies << element(file, QStringLiteral("0020,000d"));
    studies.removeDuplicates();
    EXPECT_EQ(studies.size(), 1) << studies.join(' ').toStdString();
    // The Patient ID made at the first send is kept, shown and sent.
    const std::optional<TableRow> sent = w.ws->examinationDatabase->row(patient);
    ASSERT_TRUE(sent);
    EXPECT_FALSE(sent->exam.patientId.isEmpty());
    // The label cuts a long line to its width; its hover holds the whole.
    const QString shown = w.find<QLabel>(QStringLiteral("记录标识标签"))->toolTip();
    EXPECT_TRUE(shown.contains(sent->exam.patientId)) << shown.toStdString();
    for (const QString& file : receivedFiles(peer))
        EXPECT_EQ(element(file, QStringLiteral("0010,0020")), sent->exam.patientId);

    // Without an archive the menu says where to set one.
    w.window->pacsSending()->useSettings(DicomSettings());
    send->trigger();
    EXPECT_EQ(w.window->hintLine().text(), PacsSending::kNoArchive);
}

// An archive that takes no ultrasound image refuses the study for good: the
// record page says so and it is not tried again by itself; the queue's
// dialog lists it, "重试" tries it once more and "移除" takes it out.
TEST_P(DicomSendingTest, TheQueueDialogListsARefusedStudyWithRetryAndRemove)
{
    StoragePeer peer;
    StoragePeer::Options options;
    options.acceptImages = false;
    ASSERT_TRUE(peer.start(options)) << peer.error().toStdString();
    DiagnosisWindow w(GetParam(), true, archiveSettings(peer.port()));
    w.clickTab(MainWindow::RecordPage);
    RecordPage* page = w.window->recordPage();
    page->tree()->expandAll();
    int patient = -1;
    for (int item = 0; item < 10 && patient < 0; ++item) {
        const std::optional<TableRow> row = w.ws->examinationDatabase->row(item, RowFields::Tree);
        if (row && schema::isPatientImage(row->image))
            patient = item;
    }
    ASSERT_GE(patient, 0);
    page->tree()->setCurrentItem(patient);
    page->showRecord(patient);
    QAction* send = w.window->findChild<QAction*>(w.prefix() + QStringLiteral("发送PACS菜单项"));
    QAction* list = w.window->findChild<QAction*>(w.prefix() + QStringLiteral("PACS发送队列菜单项"));
    ASSERT_TRUE(send && list);
    send->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->sendStatus().contains(QStringLiteral("不再自动重试")); }, 30000))
        << page->sendStatus().toStdString();
    EXPECT_TRUE(page->sendStatus().startsWith(QStringLiteral("PACS：发送失败（PACS不接收"))) << page->sendStatus().toStdString();

    list->trigger();
    SendQueueDialog* dialog = w.window->pacsSending()->queueDialog();
    ASSERT_TRUE(dialog);
    auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("PACS发送队列表格"));
    auto* retry = dialog->findChild<QPushButton*>(QStringLiteral("PACS发送队列重试按钮"));
    auto* remove = dialog->findChild<QPushButton*>(QStringLiteral("PACS发送队列移除按钮"));
    ASSERT_TRUE(table && retry && remove);
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("1/2")); // the report went
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("发送失败，不再自动重试"));
    EXPECT_FALSE(retry->isEnabled());

    const auto attempts = [&] { return int(peer.log().count(QStringLiteral("Association Received"))); };
    const int before = attempts();
    table->selectRow(0);
    ASSERT_TRUE(retry->isEnabled());
    retry->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return attempts() > before; }, 20000)) << peer.log().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->sendStatus().contains(QStringLiteral("不再自动重试")); }, 20000));

    table->selectRow(0);
    remove->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return table->rowCount() == 0; }, 5000));
    // Out of the queue, the page no longer speaks of a failure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->sendStatus().contains(QStringLiteral("发送失败")); }, 5000))
        << page->sendStatus().toStdString();
    dialog->close();
}

// Runs all the tests above once in the small and once in the large layout.
INSTANTIATE_TEST_SUITE_P(BothLayouts, DicomSendingTest, ::testing::Values(kSmallScreen, kLargeScreen));

} // namespace
