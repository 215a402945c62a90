// The study sent to the archive from a department database, against DCMTK's
// own storage server: "记录备案" sends the diagnosis pictures alone; the
// report goes when a reviewer signs it, carrying the line of the signature,
// and an amended report signed again goes as a new instance of the same
// report series. Every object passes dciodvfy, and once the archive has
// confirmed a study the examination's trail records it sent. "发送PACS" of a
// stored examination sends its report only once it is signed.
#include "gui/archive_sending.h"
#include "capture/widgets/capture_picture_panel.h"
#include "compose/widgets/diagnosis_page.h"
#include "dicom/dicom_settings.h"
#include "dicom/widgets/pacs_sending.h"
#include "gui/doctor_rooms.h"
#include "gui/record_tree_driver.h"
#include "records/widgets/record_page.h"
#include "records/widgets/record_tree_view.h"
#include "support/dicom_validators.h"
#include "support/files.h"
#include "support/storage_peer.h"

#include <QAction>
#include <QBuffer>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

using namespace wolan;
using namespace wolan::test;

namespace {

const QString kEncapsulatedPdf = QStringLiteral("1.2.840.10008.5.1.4.1.1.104.1");

// The text of the PDF a received report holds.
QString reportText(const QString& file, const QString& folder)
{
    const QString pdf = folder + QStringLiteral("/report.pdf");
    QFile::remove(pdf);
    QProcess extract;
    extract.start(QStringLiteral("dcm2pdf"), {file, pdf});
    if (!extract.waitForFinished(20000))
        return {};
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!text.waitForFinished(20000))
        return {};
    return QString::fromUtf8(text.readAllStandardOutput());
}

// The files received so far, oldest first.
QStringList receivedFiles(const StoragePeer& peer)
{
    QDir folder(peer.received());
    QStringList files;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Time | QDir::Reversed))
        files << folder.filePath(name);
    return files;
}

void expectValid(const QString& file)
{
    const Verdict verdict = verifyIod(file);
    EXPECT_TRUE(verdict.ran) << verdict.output.toStdString();
    EXPECT_TRUE(verdict.errors.isEmpty()) << file.toStdString() << "\n" << verdict.errorText().toStdString();
}

// The one file that is not among `before`.
QString newFile(const StoragePeer& peer, const QStringList& before)
{
    for (const QString& file : receivedFiles(peer)) {
        if (!before.contains(file))
            return file;
    }
    return {};
}

int sentEvents(const ExamTable& table, qint64 key)
{
    int sent = 0;
    for (const ExamEvent& event : table.history(key).events)
        sent += event.what == ExamEventKind::Sent;
    return sent;
}

// The reviewer's room signs the examination with 审核签名 on its record
// page, the examination picked in its tree.
bool signInWindow(DoctorRoom& room, const ExamTable& table, qint64 key)
{
    room.pages()->setCurrentIndex(MainWindow::RecordPage);
    RecordTreeView* tree = room.window->recordPage()->tree();
    tree->refresh();
    if (!QTest::qWaitFor([&] { return tree->treeModel()->nodeCount() == table.rowCount(); }, 10000))
        return false;
    const int itemIndex = table.placeOfRow(key).itemIndex;
    RecordTreeDriver driver(tree);
    driver.expandPathTo(itemIndex);
    // Picked afresh, the page reads the examination as it stands now.
    driver.clickItem(0);
    driver.clickItem(itemIndex);
    if (tree->currentItem() != itemIndex)
        return false;
    room.click(QStringLiteral("记录审核签名按钮"));
    return QTest::qWaitFor([&] { return table.history(key).signOff.state == SignState::Signed; }, 10000);
}

class SignedReportSending : public DoctorDepartmentTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignedReportSending, PicturesAtTheSaveTheReportAtEachSignature)
{
    StoragePeer peer;
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    DoctorRoom room(doctorAddress(wang()), GetParam(), archiveSettings(peer.port(), QStringLiteral("ROOM1")));

    // The save: the grab goes, the report waits for its signature.
    room.fillDiagnosis(QStringLiteral("周九"));
    PicturePanel& pictures = room.window->diagnosisPage()->pictures();
    pictures.putPicture(grabBytes(QSize(800, 600), Qt::red), pictures.canvasMiddle());
    ASSERT_EQ(pictures.pictures().pictures().size(), 1);
    room.click(QStringLiteral("记录备案按钮"));
    ASSERT_EQ(room.saveCaption(), QStringLiteral("记录成功！"));
    RecordPage* page = room.window->recordPage();
    const int item = page->tree()->currentItem();
    const std::optional<TableRow> row = room.ws->examinationDatabase->row(item);
    ASSERT_TRUE(row);
    const qint64 key = row->key;
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->sendStatus() == QStringLiteral("PACS：已发送"); }, 60000))
        << page->sendStatus().toStdString() << peer.log().toStdString();
    QStringList files = receivedFiles(peer);
    ASSERT_EQ(files.size(), 1);
    EXPECT_NE(element(files[0], QStringLiteral("0008,0016")), kEncapsulatedPdf);
    EXPECT_EQ(element(files[0], QStringLiteral("0020,000d")), row->exam.studyUid);
    expectValid(files[0]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sentEvents(*owner, key) == 1; }, 10000)) << sentEvents(*owner, key);

    // The reviewer signs it in another room: the signed report goes.
    DoctorRoom signerRoom(doctorAddress(reviewer()), GetParam(), archiveSettings(peer.port(), QStringLiteral("ROOM2")));
    const QStringList beforeFirst = receivedFiles(peer);
    ASSERT_TRUE(signInWindow(signerRoom, *owner, key));
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.receivedCount() == 2; }, 60000)) << peer.log().toStdString();
    const QString firstReport = newFile(peer, beforeFirst);
    ASSERT_FALSE(firstReport.isEmpty());
    EXPECT_EQ(element(firstReport, QStringLiteral("0008,0016")), kEncapsulatedPdf);
    EXPECT_EQ(element(firstReport, QStringLiteral("0020,000d")), row->exam.studyUid);
    expectValid(firstReport);
    const SignOff first = owner->history(key).signOff;
    ASSERT_EQ(first.state, SignState::Signed);
    const QString firstLine = QStringLiteral("审核医师 %1 %2")
                                  .arg(reviewer().display, first.at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    const QString firstText = reportText(firstReport, room.dir.root());
    EXPECT_TRUE(firstText.simplified().contains(firstLine)) << firstText.toStdString();
    EXPECT_TRUE(firstText.contains(QStringLiteral("周九")));

    // Amended and signed again: a new instance of the same report series.
    Examination changed = row->exam;
    changed.conclusion = QStringLiteral("肝囊肿");
    const std::unique_ptr<ExamTable> doctor = connectAs(wang());
    ASSERT_TRUE(doctor);
    const RevisionResult amended = doctor->amend(key, changed, QStringLiteral("补充结论"));
    ASSERT_TRUE(amended.ok) << amended.error.toStdString();
    const QStringList beforeSecond = receivedFiles(peer);
    ASSERT_TRUE(signInWindow(signerRoom, *owner, key));
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.receivedCount() == 3; }, 60000)) << peer.log().toStdString();
    const QString secondReport = newFile(peer, beforeSecond);
    ASSERT_FALSE(secondReport.isEmpty());
    EXPECT_EQ(element(secondReport, QStringLiteral("0008,0016")), kEncapsulatedPdf);
    EXPECT_EQ(element(secondReport, QStringLiteral("0020,000d")), row->exam.studyUid);
    EXPECT_EQ(element(secondReport, QStringLiteral("0020,000e")), element(firstReport, QStringLiteral("0020,000e")));
    EXPECT_NE(element(secondReport, QStringLiteral("0008,0018")), element(firstReport, QStringLiteral("0008,0018")));
    expectValid(secondReport);
    const QString secondText = reportText(secondReport, room.dir.root());
    EXPECT_TRUE(secondText.contains(QStringLiteral("肝囊肿"))) << secondText.toStdString();
    const QStringList all = receivedFiles(peer);
    const Verdict entities = verifyEntities(all);
    EXPECT_TRUE(entities.errors.isEmpty()) << entities.errorText().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sentEvents(*owner, key) >= 3; }, 20000)) << sentEvents(*owner, key);
}

// Every store the archive took, by SOP instance UID.
int storesOf(const StoragePeer& peer)
{
    int total = 0;
    for (int count : peer.storeCounts())
        total += count;
    return total;
}

TEST_P(SignedReportSending, SendingAStoredExaminationSendsItsReportOnlyOnceSigned)
{
    StoragePeer peer;
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    DoctorRoom room(doctorAddress(wang()), GetParam(), archiveSettings(peer.port(), QStringLiteral("ROOM1")));
    room.pages()->setCurrentIndex(MainWindow::RecordPage);
    RecordPage* page = room.window->recordPage();
    const qint64 key = [&] {
        qint64 found = 0;
        owner->forEachRow(RowFields::TreeAndName, [&](const TableRow& row) {
            if (row.exam.name == QStringLiteral("王五"))
                found = row.key;
        });
        return found;
    }();
    ASSERT_GT(key, 0);
    const int item = owner->placeOfRow(key).itemIndex;
    RecordTreeDriver driver(page->tree());
    driver.expandPathTo(item);
    driver.clickItem(item);
    ASSERT_EQ(page->tree()->currentItem(), item);
    QAction* send = room.window->findChild<QAction*>(room.prefix() + QStringLiteral("发送PACS菜单项"));
    ASSERT_TRUE(send);

    // Not signed: its stored picture goes, its report does not.
    send->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return storesOf(peer) == 1; }, 60000)) << peer.log().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->sendStatus() == QStringLiteral("PACS：已发送"); }, 10000))
        << page->sendStatus().toStdString();
    QStringList files = receivedFiles(peer);
    ASSERT_EQ(files.size(), 1);
    EXPECT_NE(element(files[0], QStringLiteral("0008,0016")), kEncapsulatedPdf);
    expectValid(files[0]);

    // Signed by the reviewer elsewhere: the report goes with the picture,
    // the same instances each time it is sent again.
    const std::unique_ptr<ExamTable> signer = connectAs(reviewer());
    ASSERT_TRUE(signer);
    ASSERT_TRUE(signer->sign(key).ok);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const int before = storesOf(peer);
        send->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return storesOf(peer) == before + 2; }, 60000)) << peer.log().toStdString();
        files = receivedFiles(peer);
        ASSERT_EQ(files.size(), 2);
        EXPECT_EQ(peer.storeCounts().size(), 2);
    }
    const QString report = element(files[0], QStringLiteral("0008,0016")) == kEncapsulatedPdf ? files[0] : files[1];
    EXPECT_EQ(element(report, QStringLiteral("0008,0016")), kEncapsulatedPdf);
    expectValid(report);
    const SignOff signOff = owner->history(key).signOff;
    const QString text = reportText(report, room.dir.root());
    EXPECT_TRUE(text.simplified().contains(
        QStringLiteral("审核医师 %1 %2")
            .arg(reviewer().display, signOff.at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("王五")));
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, SignedReportSending, ::testing::Values(kSmallScreen, kLargeScreen));

} // namespace
