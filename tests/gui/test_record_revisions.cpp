// Correcting a stored examination in the real window, on a ".edb" file and
// in both layouts: "修改" on the record page opens it on the diagnosis page
// as stored, "记录备案" then stores the change into the same examination
// (one node in the tree, its caption following the name, the earlier
// content kept as a revision), what the doctor did not change stays as
// stored, "新建" leaves the correction, and the record page shows who
// wrote it and its trail under the report.
#include "capture/source_choice.h"
#include "capture/widgets/capture_picture_panel.h"
#include "capture/widgets/capture_video_panel.h"
#include "compose/widgets/diagnosis_page.h"
#include "compose/widgets/exam_save.h"
#include "compose/widgets/report_boxes.h"
#include "gui/record_fixtures.h"
#include "gui/record_tree_driver.h"
#include "gui/revision_driver.h"
#include "gui/window_fixture.h"
#include "preferences/workstation_settings.h"
#include "records/record_tree_model.h"
#include "records/widgets/record_page.h"
#include "records/widgets/record_tree_view.h"
#include "records/widgets/revision_panel.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

using namespace wolan;
using namespace wolan::test;

namespace {

// Item indexes of the sample patients' rows (gui/record_fixtures.h).
enum Item { March = 1, ZhangSan = 2, LiSi = 3, WangWu = 4, SunBa = 10 };

// Constructing one writes the database and the settings, starts the window, logs in and ends on
// the record page, so a test begins there with nothing chosen in the tree. The helpers look their
// widgets up at each call and read the window's own table, so they can be used between any two
// steps.
struct RevisionWindow : WindowFixture {
    // The sample patients, and with `extra` one more examination at the end;
    // `withVideo`: the test pattern as the video, which sizes the canvases
    // the report picture is made on.
    explicit RevisionWindow(int screenHeight, const std::optional<Examination>& extra = std::nullopt,
                            bool withVideo = false)
        : WindowFixture(screenHeight)
    {
        // Written before start(), as is the database path below, so that the window comes up with
        // the test pattern as its source.
        if (withVideo)
            setSetting(QStringLiteral("set"), capture::kSourceDeviceKey, capture::kTestPatternName);
        path = dir.root() + QStringLiteral("/修改库.edb");
        makeDatabase(path, samplePatients());
        // The extra examination goes in through a table of its own, which leaves scope at the end
        // of this block, before the window runs on the same file.
        if (extra) {
            QString error;
            auto table = ExamTable::open(path, &error);
            // A constructor cannot use the ASSERT_ macros, because they return from the function;
            // hence EXPECT_ here and a test by hand before the table is used.
            EXPECT_TRUE(table) << error.toStdString();
            if (table)
                EXPECT_TRUE(table->append(*extra).ok);
        }
        setSetting(settings::kDatabase, settings::kDatabasePath, path);
        start();
        click(QStringLiteral("登录"));
        EXPECT_TRUE(ws->loggedIn);
        // Waits up to 10 seconds, with events running, until the video is no longer connecting. A
        // picture put on earlier could meet canvases that do not have their size yet.
        if (withVideo)
            EXPECT_TRUE(QTest::qWaitFor([this] { return !window->diagnosisPage()->video().session().connecting(); }, 10000));
        clickTab(MainWindow::RecordPage);
    }

    ExamTable& table() { return *ws->examinationDatabase; }
    RecordTreeView* tree() { return find<RecordTreeView>(QStringLiteral("记录树型框")); }
    RecordTreeModel* model() { return tree()->treeModel(); }
    // The item is an index into the whole tree, not a row on the screen. A row under a closed
    // folder cannot be clicked, so the path to it is opened first.
    void showItem(int item)
    {
        RecordTreeDriver driver(tree());
        driver.expandPathTo(item);
        driver.clickItem(item);
    }
    QString line(const QString& name) { return find<QLineEdit>(name)->text(); }
    // A plain text edit gives its line ends back as a bare LF, while stored texts may hold CR LF;
    // a comparison with stored text has to convert one of them.
    QString plain(const QString& name) { return find<QPlainTextEdit>(name)->toPlainText(); }
    QString label(const QString& name) { return find<QLabel>(name)->text(); }
    QStringList events() { return eventLines(window.get(), prefix()); }
    // Reads the row from the table rather than from the page, so a test sees what was really
    // stored. A key without a row is reported as a failure and gives an empty TableRow, which lets
    // the test go on without dereferencing nothing.
    TableRow stored(qint64 key)
    {
        std::optional<TableRow> row;
        EXPECT_TRUE(table().readRowsByKeys(RowFields::Everything, {key}, [&](const TableRow& r) { row = r; }));
        EXPECT_TRUE(row);
        return row.value_or(TableRow());
    }
    ReportBoxes& reports() { return window->diagnosisPage()->reportBoxes(); }
    // Const, so good for looking only; the test that puts a picture on goes through
    // diagnosisPage() itself.
    const PicturePanel& pictures() { return window->diagnosisPage()->pictures(); }
    // The button's caption tells how a save ended: the tests compare it with ExamSave::kSaved
    // before they trust the stored row.
    QString saveCaption() { return find<QPushButton>(QStringLiteral("记录备案按钮"))->text(); }

    QString path;
};

// The lines' parts: "time  who  what  第N版".
QStringList partsOf(const QString& line)
{
    // Splits at two spaces, so single spaces inside a part do no harm. The four parts of a line
    // become indexes 0 to 3, and the tests take mid(1) to leave out the time, which differs from
    // run to run.
    return line.split(QStringLiteral("  "));
}

} // namespace

TEST(RecordRevisions, AmendingStoresIntoTheOneNodeAndTheTrailShowsEachRevisionInBothLayouts)
{
    // Each layout gets a window and a freshly filled database, so the second pass does not start
    // from the first one's corrections.
    for (int screen : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(screen);
        RevisionWindow f(screen);
        f.showItem(ZhangSan);
        ASSERT_EQ(f.line(QStringLiteral("记录姓名编辑框")), QStringLiteral("张三"));
        // The row key, unlike the caption, stays the same through a correction, so it serves to
        // find the examination again in the table, the model and the history.
        const qint64 key = f.ws->shownRecord.rowKey;
        // Taken before anything is changed; the checks after both saves are made against this
        // copy.
        const TableRow before = f.stored(key);
        auto* amend = f.find<QPushButton>(QStringLiteral("记录修改按钮"));
        EXPECT_EQ(amend->text(), QStringLiteral("修改"));
        EXPECT_TRUE(amend->isEnabled());
        // A file has no reviewers: nobody signs there.
        EXPECT_FALSE(f.find<QPushButton>(QStringLiteral("记录审核签名按钮"))->isEnabled());
        EXPECT_EQ(f.label(QStringLiteral("记录医师标签")), QStringLiteral("记录：检查张三"));
        // Storing an examination counts as its first event, so the trail has one line before any
        // correction is made.
        ASSERT_EQ(f.events().size(), 1);
        EXPECT_EQ(partsOf(f.events()[0]).mid(1), (QStringList{QStringLiteral("检查张三"), QStringLiteral("记录"),
                                                               QStringLiteral("第1版")}));

        // 修改: the diagnosis page holds the stored examination.
        f.click(QStringLiteral("记录修改按钮"));
        EXPECT_EQ(f.window->currentPage(), MainWindow::DiagnosisPage);
        EXPECT_EQ(f.window->examSave()->amendedKey(), key);
        EXPECT_EQ(f.line(QStringLiteral("姓名编辑框")), QStringLiteral("张三"));
        EXPECT_EQ(f.line(QStringLiteral("性别编辑框")), QStringLiteral("男"));
        EXPECT_EQ(f.line(QStringLiteral("地址编辑框")), QStringLiteral("A123"));
        EXPECT_EQ(f.label(QStringLiteral("地址标签")), QStringLiteral("住院号"));
        EXPECT_EQ(f.find<QComboBox>(QStringLiteral("送检科室组合框"))->currentText(), QStringLiteral("张三的科室"));
        EXPECT_EQ(f.find<QComboBox>(QStringLiteral("送检医师组合框"))->currentText(), QStringLiteral("送检张三"));
        EXPECT_EQ(f.find<QComboBox>(QStringLiteral("检查医师组合框"))->currentText(), QStringLiteral("检查张三"));
        // The report boxes are compared with the stored texts as they are, without converting line
        // ends. The record page's edit further down needs that conversion.
        EXPECT_EQ(f.reports().text(ReportBoxes::Findings), before.exam.findings);
        EXPECT_EQ(f.reports().text(ReportBoxes::Conclusion), before.exam.conclusion);
        EXPECT_EQ(f.reports().text(ReportBoxes::Remark), before.exam.remark);
        auto* date = f.find<QDateTimeEdit>(QStringLiteral("检查日期框"));
        // The date is the stored one and its box is locked: a correction does not move the
        // examination to another time, which the stored row confirms after the save.
        EXPECT_EQ(date->date(), QDate(2023, 3, 1));
        EXPECT_FALSE(date->isEnabled());
        EXPECT_TRUE(f.pictures().pictures().holdsPicture());

        // The name and the conclusion corrected, then 记录备案.
        f.replaceText(QStringLiteral("姓名编辑框"), QStringLiteral("张三丰"));
        auto* conclusion = f.find<QPlainTextEdit>(QStringLiteral("超声提示编辑框"));
        // Without this the typed words could land in front of the stored text, while the check
        // below expects them after it.
        conclusion->moveCursor(QTextCursor::End);
        typeText(conclusion, QStringLiteral("，建议复查"));
        f.click(QStringLiteral("记录备案按钮"));
        EXPECT_EQ(f.saveCaption(), ExamSave::kSaved);

        // Still the sample's 11 rows: the correction went into the existing node. Its number in
        // the caption stays and the name changes, from "1—张三" to "1—张三丰", at the same index and
        // under the same key.
        EXPECT_EQ(f.model()->nodeCount(), 11);
        EXPECT_EQ(f.model()->textOf(ZhangSan), QStringLiteral("1—张三丰"));
        EXPECT_EQ(f.model()->keyOf(ZhangSan), key);
        EXPECT_EQ(f.tree()->currentItem(), ZhangSan);
        // The tree's model could be right while the file is not, so index, caption and contents
        // are checked again from the table.
        const TableRow after = f.stored(key);
        EXPECT_EQ(after.itemIndex, ZhangSan);
        EXPECT_EQ(after.itemName, QStringLiteral("1—张三丰"));
        EXPECT_EQ(after.exam.name, QStringLiteral("张三丰"));
        EXPECT_EQ(after.exam.conclusion, before.exam.conclusion + QStringLiteral("，建议复查"));
        EXPECT_EQ(after.exam.findings, before.exam.findings);
        EXPECT_EQ(after.exam.time, before.exam.time);
        EXPECT_EQ(after.exam.examId, before.exam.examId);
        // Compared byte for byte, so a picture that was merely shown has to be kept as it is;
        // decoding it and encoding it again would be likely to change the bytes.
        EXPECT_EQ(after.exam.picture, before.exam.picture);
        // Looks at the whole table, since a change of caption in the middle could leave its own
        // row right and the table inconsistent. The problem text is asked for only if the check
        // fails.
        EXPECT_TRUE(f.table().check().ok) << f.table().check().problem.toStdString();

        // The record page shows the new content and its two revisions.
        f.clickTab(MainWindow::RecordPage);
        EXPECT_EQ(f.line(QStringLiteral("记录姓名编辑框")), QStringLiteral("张三丰"));
        EXPECT_EQ(f.plain(QStringLiteral("记录结论编辑框")),
                  QString(after.exam.conclusion).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // Read again, as the earlier list is a copy. The newest event stands last, so the
        // correction is lines[1].
        QStringList lines = f.events();
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(partsOf(lines[1]).mid(1), (QStringList{QStringLiteral("检查张三"), QStringLiteral("修改"),
                                                          QStringLiteral("第2版")}));
        EXPECT_EQ(f.label(QStringLiteral("记录审核状态标签")), QStringLiteral("第2版"));
        // The history holds replaced contents, not the current one, so it is one shorter than the
        // trail: at version 2 there are two events and one revision, and that revision is version
        // 1 with the old name and conclusion.
        const ExamHistory history = f.table().history(key, true);
        ASSERT_EQ(history.revisions.size(), 1);
        EXPECT_EQ(history.revisions[0].content.name, QStringLiteral("张三"));
        EXPECT_EQ(history.revisions[0].content.conclusion, before.exam.conclusion);

        // A second 记录备案 on the page corrects the same examination again.
        f.clickTab(MainWindow::DiagnosisPage);
        // "修改" is not clicked again: after a save the page goes on correcting the same
        // examination.
        auto* remark = f.find<QPlainTextEdit>(QStringLiteral("备注编辑框"));
        remark->moveCursor(QTextCursor::End);
        typeText(remark, QStringLiteral("（补）"));
        f.click(QStringLiteral("记录备案按钮"));
        EXPECT_EQ(f.saveCaption(), ExamSave::kSaved);
        EXPECT_EQ(f.model()->nodeCount(), 11);
        EXPECT_EQ(f.stored(key).exam.remark, before.exam.remark + QStringLiteral("（补）"));
        // The second correction builds on the first, so the corrected name must survive it; going
        // back to the content first loaded would bring 张三 back.
        EXPECT_EQ(f.stored(key).exam.name, QStringLiteral("张三丰"));
        f.clickTab(MainWindow::RecordPage);
        lines = f.events();
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[2].endsWith(QStringLiteral("第3版"))) << lines[2].toStdString();
        // Version 3 has two earlier contents behind it, versions 1 and 2.
        EXPECT_EQ(f.table().history(key).revisions.size(), 2);
        saveShot(f.window.get(), (screen == kSmallScreen ? QStringLiteral("small") : QStringLiteral("large"))
                                     + QStringLiteral("-record-revisions-file"));
    }
}

TEST(RecordRevisions, WhatTheDoctorDidNotChangeStaysAsStored)
{
    // An examination from the worklist, with codes not given and a picture
    // the page cannot show.
    Examination odd;
    odd.time = ExamTime(2024, 1, 7, 8, 15, 0);
    odd.name = QStringLiteral("周九");
    odd.age = QStringLiteral("50");
    odd.findings = QStringLiteral("甲状腺未见异常");
    odd.examiner = QStringLiteral("检查周九");
    odd.patientId = QStringLiteral("P0012345");
    odd.accessionNumber = QStringLiteral("A2024010701");
    odd.studyUid = QStringLiteral("1.2.826.0.1.3680043.2.1143.1");
    odd.examId = QStringLiteral("0123456789abcdef0123456789abcdef");
    // Holds a Latin and an ideographic form of the name, more than the name box shows, so a save
    // that rebuilt it from the page would lose part of it.
    odd.personName = QStringLiteral("ZHOU^JIU=周^九");
    // These bytes do not decode, so the page has no picture to show. The save must tell this from
    // a picture the doctor took away, which is stored as empty.
    odd.picture = QByteArray("not a picture");
    const int item = 11; // after the sample's 11 rows: the same month as 孙八

    for (int screen : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(screen);
        RevisionWindow f(screen, odd);
        f.showItem(item);
        ASSERT_EQ(f.line(QStringLiteral("记录姓名编辑框")), QStringLiteral("周九"));
        const qint64 key = f.ws->shownRecord.rowKey;
        // Read back from the table and not taken from odd, so whatever the append filled in is
        // part of what must stay.
        const TableRow before = f.stored(key);
        f.click(QStringLiteral("记录修改按钮"));
        f.reports().setText(ReportBoxes::Conclusion, QStringLiteral("甲状腺未见明显异常"));
        f.click(QStringLiteral("记录备案按钮"));
        ASSERT_EQ(f.saveCaption(), ExamSave::kSaved);

        // One field is changed in a copy and the whole examination is compared, so a loss in any
        // compared field fails the test, including those that have no box on the page.
        Examination expected = before.exam;
        expected.conclusion = QStringLiteral("甲状腺未见明显异常");
        EXPECT_EQ(f.stored(key).exam, expected);
        // The sample's 11 rows and the extra patient, whose month folder was there already.
        EXPECT_EQ(f.model()->nodeCount(), 12);
    }
}

TEST(RecordRevisions, APictureTakenAwayOrPutOnIsStoredWithTheCorrection)
{
    RevisionWindow f(kLargeScreen, std::nullopt, true);
    f.showItem(LiSi);
    const qint64 key = f.ws->shownRecord.rowKey;
    // Needed for the later check to mean something: without a stored picture, finding none after
    // the save would prove nothing.
    ASSERT_FALSE(f.stored(key).exam.picture.isEmpty());
    f.click(QStringLiteral("记录修改按钮"));
    ASSERT_TRUE(f.pictures().pictures().holdsPicture());
    // A double click on the diagnosis picture takes it away.
    QLabel* canvas = f.pictures().diagnosisCanvas();
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(canvas->width() / 2, canvas->height() / 2));
    ASSERT_FALSE(f.pictures().pictures().holdsPicture());
    f.click(QStringLiteral("记录备案按钮"));
    ASSERT_EQ(f.saveCaption(), ExamSave::kSaved);
    EXPECT_TRUE(f.stored(key).exam.picture.isEmpty());
    // The record page is not the current one here, yet it already has to show the examination
    // without its picture.
    EXPECT_TRUE(f.window->recordPage()->picture().isNull());
    // The earlier content keeps its picture.
    const ExamHistory history = f.table().history(key, true);
    ASSERT_EQ(history.revisions.size(), 1);
    EXPECT_FALSE(history.revisions[0].content.picture.isEmpty());

    // A picture put on the canvas (as a dropped file puts it) is stored
    // with the next correction.
    f.window->diagnosisPage()->pictures().putPicture(samplePicture(QColor(250, 250, 0)), 0);
    f.click(QStringLiteral("记录备案按钮"));
    ASSERT_EQ(f.saveCaption(), ExamSave::kSaved);
    // The picture is stored as JPEG, which does not keep colours exactly. The (250, 250, 0) put on
    // is therefore checked with a margin: red and green above 200, blue below 80.
    const QImage stored = jpeg::decode(f.stored(key).exam.picture);
    ASSERT_FALSE(stored.isNull());
    const QColor middle = stored.pixelColor(stored.width() / 2, stored.height() / 2);
    EXPECT_GT(middle.red(), 200);
    EXPECT_GT(middle.green(), 200);
    EXPECT_LT(middle.blue(), 80);
    // One revision for the picture taken away and one for the picture put on, both under the same
    // key.
    EXPECT_EQ(f.table().history(key).revisions.size(), 2);
}

TEST(RecordRevisions, NewLeavesTheCorrectionAndTheNextSaveAppendsAsBefore)
{
    RevisionWindow f(kSmallScreen);
    f.showItem(WangWu);
    const qint64 key = f.ws->shownRecord.rowKey;
    const TableRow before = f.stored(key);
    f.click(QStringLiteral("记录修改按钮"));
    // Makes sure that a correction is under way, so that the 0 after "新建", which stands for none,
    // is a real change.
    ASSERT_EQ(f.window->examSave()->amendedKey(), key);

    f.click(QStringLiteral("新建按钮"));
    EXPECT_EQ(f.window->examSave()->amendedKey(), 0);
    EXPECT_TRUE(f.line(QStringLiteral("姓名编辑框")).isEmpty());
    auto* date = f.find<QDateTimeEdit>(QStringLiteral("检查日期框"));
    EXPECT_TRUE(date->isEnabled());
    EXPECT_EQ(date->date(), QDate::currentDate());
    EXPECT_FALSE(f.pictures().pictures().holdsPicture());

    f.typeInto(QStringLiteral("姓名编辑框"), QStringLiteral("吴十"));
    f.reports().setText(ReportBoxes::Findings, QStringLiteral("吴十：肝脏大小正常"));
    f.click(QStringLiteral("记录备案按钮"));
    ASSERT_EQ(f.saveCaption(), ExamSave::kSaved);
    // The old examination is unchanged and has no revision, so the save did not go to the key
    // corrected before.
    EXPECT_EQ(f.stored(key).exam, before.exam);
    EXPECT_TRUE(f.table().history(key).revisions.isEmpty());
    int patients = 0;
    bool found = false;
    // Patients are counted and not nodes, because an examination of today may also bring new year
    // and month folders. Folder rows are told apart by their image.
    f.table().forEachRow(RowFields::TreeAndName, [&](const TableRow& row) {
        if (schema::isPatientImage(row.image)) {
            ++patients;
            found = found || row.exam.name == QStringLiteral("吴十");
        }
    });
    // The sample has six patients, and the new one makes seven.
    EXPECT_EQ(patients, 7);
    EXPECT_TRUE(found);
}

TEST(RecordRevisions, TheButtonsAndTheTrailFollowWhatThePageShows)
{
    RevisionWindow f(kLargeScreen);
    auto* amend = f.find<QPushButton>(QStringLiteral("记录修改按钮"));
    // The button is looked up once and the same one is followed through all the states: nothing
    // chosen, a patient, then a folder.
    EXPECT_FALSE(amend->isEnabled());
    EXPECT_TRUE(f.events().isEmpty());
    f.showItem(SunBa);
    EXPECT_TRUE(amend->isEnabled());
    EXPECT_EQ(f.events().size(), 1);
    // A folder shows an empty page: nothing to correct.
    RecordTreeDriver(f.tree()).clickItem(March);
    EXPECT_FALSE(amend->isEnabled());
    EXPECT_TRUE(f.events().isEmpty());
    EXPECT_TRUE(f.label(QStringLiteral("记录医师标签")).isEmpty());
    // A click on the disabled button opens nothing.
    QTest::mouseClick(amend, Qt::LeftButton);
    // The page and the key are both checked: a correction could have begun without the tab
    // changing.
    EXPECT_EQ(f.window->currentPage(), MainWindow::RecordPage);
    EXPECT_EQ(f.window->examSave()->amendedKey(), 0);
}

TEST(RecordRevisions, AnExaminationNotYetStoredIsNotDroppedWithoutAsking)
{
    RevisionWindow f(kSmallScreen);
    f.clickTab(MainWindow::DiagnosisPage);
    // A name alone is enough to make the page count as not yet stored. Going to the record page
    // keeps it there.
    f.typeInto(QStringLiteral("姓名编辑框"), QStringLiteral("吴十"));
    f.clickTab(MainWindow::RecordPage);
    f.showItem(LiSi);
    const qint64 key = f.ws->shownRecord.rowKey;

    // "No" keeps the page as it was.
    f.dialogs.answer(false);
    // The answer is set before the click, because the question comes up while the click is being
    // handled.
    f.click(QStringLiteral("记录修改按钮"));
    // take() also empties the list, so the same single question can be expected again after the
    // second click.
    EXPECT_EQ(f.dialogs.take(), (QList<ShownDialog>{question(QStringLiteral("提示"), ExamSave::kDropUnsaved)}));
    EXPECT_EQ(f.window->examSave()->amendedKey(), 0);
    EXPECT_EQ(f.window->currentPage(), MainWindow::RecordPage);
    // The diagnosis page is hidden at this point, but its boxes can still be read; the typed name
    // must not have been replaced.
    EXPECT_EQ(f.line(QStringLiteral("姓名编辑框")), QStringLiteral("吴十"));

    // "Yes" puts the stored examination there.
    f.dialogs.answer(true);
    f.click(QStringLiteral("记录修改按钮"));
    EXPECT_EQ(f.dialogs.take(), (QList<ShownDialog>{question(QStringLiteral("提示"), ExamSave::kDropUnsaved)}));
    EXPECT_EQ(f.window->examSave()->amendedKey(), key);
    EXPECT_EQ(f.line(QStringLiteral("姓名编辑框")), QStringLiteral("李四"));
}
