// Review and corrections on the department database in real windows, each
// logged in as a doctor of its own (three doctors, one of them a reviewer):
// the reviewer's "审核签名" signs the shown examination and the record page
// says who signed and when; a doctor who is not a reviewer cannot sign;
// "修改" on a signed examination asks 修订原因 first, keeps the signed
// version and leaves it "已修订，待重新审核" until it is signed again; a
// month holding a signed examination is not a doctor's to delete.
#include "compose/widgets/exam_save.h"
#include "compose/widgets/report_boxes.h"
#include "compose/widgets/diagnosis_page.h"
#include "gui/revision_driver.h"
#include "gui/test_department_rooms.h"
#include "records/widgets/record_page.h"
#include "records/widgets/revision_panel.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>

using namespace wolan;
using namespace wolan::test;
using Icon = UserDialogs::Icon;

namespace {

// Node numbers in the sample tree, counted from 0 in tree order with the folders included: the
// year is 0, March 1, its three patients 2 to 4, April 5, and April's first patient 6. The tests
// use the same numbers for window nodes and for table rows, so a change to the sample patients or
// their order shifts them.
enum Item { ZhangSan = 2, LiSi = 3, April = 5, ZhaoLiu = 6 };

// Each test's database gets its own doctors (roles belong to the whole
// server): a reviewer and two doctors.
class DepartmentRevisions : public DepartmentTest {
protected:
    void SetUp() override
    {
        // The base class makes the database and sets `address`, which addDoctors() takes apart, so
        // it has to run first.
        DepartmentTest::SetUp();
        addDoctors();
    }

    void addDoctors()
    {
        // Takes what follows the last slash of the address. With an address ending in "/rooms_3"
        // the reviewer's role becomes "rooms_3_li", a name no other test database on this server
        // shares.
        database = address.section(QLatin1Char('/'), -1);
        reviewer = database + QStringLiteral("_li");
        doctor = database + QStringLiteral("_wang");
        second = database + QStringLiteral("_zhao");
        // The last argument makes the role a reviewer; the two doctors below get false. The role
        // name is what a history reports as signer, while the pages show the display name given
        // here.
        ASSERT_TRUE(server().addDoctor(database, reviewer, QStringLiteral("李主任"), true)) << server().error().toStdString();
        ASSERT_TRUE(server().addDoctor(database, doctor, QStringLiteral("王医生"), false)) << server().error().toStdString();
        ASSERT_TRUE(server().addDoctor(database, second, QStringLiteral("赵医生"), false)) << server().error().toStdString();
    }
    // A fresh database for a further case of a table, with its doctors.
    void freshCase()
    {
        // Replaces `address` and `other`, so the role names have to be built again from the new
        // address afterwards.
        freshDatabase();
        addDoctors();
    }

    QString as(const QString& role) { return server().doctorAddress(database, role); }
    // The table as a doctor's own connection sees it.
    std::unique_ptr<ExamTable> tableOf(const QString& role)
    {
        QString why;
        // Opens a connection apart from `other` and from the windows, so what it reads has reached
        // the server and is not just held by a window.
        auto table = ExamTable::open(as(role), &why);
        EXPECT_TRUE(table) << why.toStdString();
        return table;
    }

    QString database, reviewer, doctor, second;
};

// Reads the record page of one room. Each call looks its control up again, so a Page made before a
// click reports what is shown after it. It holds the room by reference and must not outlive it.
struct Page {
    Room& room;
    QString text(const QString& name) const { return room.find<QLabel>(name)->text(); }
    QString state() const { return text(QStringLiteral("记录审核状态标签")); }
    // The names and times are read from the label's tooltip, not from its visible text.
    QString people() const { return room.find<QLabel>(QStringLiteral("记录医师标签"))->toolTip(); }
    QPushButton* sign() const { return room.find<QPushButton>(QStringLiteral("记录审核签名按钮")); }
    QPushButton* amend() const { return room.find<QPushButton>(QStringLiteral("记录修改按钮")); }
    QStringList events() const { return eventLines(room.window.get(), room.window->geometry().prefix); }
    void show(int item) const
    {
        room.showRecordPage();
        // A month's rows are read only when its folder is opened, so the path has to be expanded
        // before the node can be clicked.
        room.driver().expandPathTo(item);
        room.driver().clickItem(item);
    }
};

// Gives the action of the newest event. Fields are parted by two spaces and the action is the
// third: a line ending in "王医生  记录  第1版" gives "记录". An empty list or a line with fewer fields
// gives an empty string.
QString lastWhat(const QStringList& lines)
{
    return lines.isEmpty() ? QString() : lines.last().split(QStringLiteral("  ")).value(2);
}

} // namespace

// Signs with one click in the reviewer's window, then compares the page with a history read over
// another doctor's connection, so a signature that changed only the window would fail.
TEST_F(DepartmentRevisions, TheReviewerSignsTheShownExaminationAndThePageSaysWhoAndWhenInBothLayouts)
{
    for (int screen : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(screen);
        // The first round leaves 张三 signed, so the second needs a database where the examination
        // still awaits its signature.
        if (screen == kLargeScreen)
            freshCase();
        Room r(as(reviewer), screen);
        Page page{r};
        page.show(ZhangSan);
        ASSERT_EQ(r.shownName(), QStringLiteral("张三"));
        EXPECT_EQ(page.state(), QStringLiteral("待审核"));
        ASSERT_TRUE(page.sign()->isEnabled());
        EXPECT_EQ(page.sign()->text(), QStringLiteral("审核签名"));
        // The row key, unlike the node number, is what the history is asked for over the other
        // connection.
        const qint64 key = r.ws->shownRecord.rowKey;

        saveShot(r.window.get(), (screen == kSmallScreen ? QStringLiteral("small") : QStringLiteral("large"))
                                     + QStringLiteral("-record-to-sign-department"));
        QSignalSpy signedSpy(r.window->recordPage(), &RecordPage::examinationSigned);
        // The signature carries the server's time; the minute of leeway keeps a small difference
        // between the clocks from failing the comparison below.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-60);
        r.click(QStringLiteral("记录审核签名按钮"));
        EXPECT_TRUE(dialogs.take().isEmpty());
        ASSERT_EQ(signedSpy.count(), 1);
        EXPECT_EQ(signedSpy[0][0].toInt(), ZhangSan);

        EXPECT_EQ(page.state(), QStringLiteral("已审核"));
        EXPECT_FALSE(page.sign()->isEnabled());
        // The space after the name belongs to the check: the name has to end there, with the time
        // of signing following it.
        EXPECT_TRUE(page.people().contains(QStringLiteral("审核：李主任 "))) << page.people().toStdString();
        EXPECT_EQ(lastWhat(page.events()), QStringLiteral("审核签名"));
        EXPECT_TRUE(page.events().last().contains(QStringLiteral("李主任")));

        // Every room reads the same signature, with the server's time.
        const ExamHistory history = tableOf(second)->history(key);
        ASSERT_TRUE(history.ok);
        EXPECT_EQ(history.signOff.state, SignState::Signed);
        // The signer is stored as the role name, not as the 李主任 shown on the page.
        EXPECT_EQ(history.signOff.signer, reviewer);
        EXPECT_GE(history.signOff.at, before);
        EXPECT_TRUE(page.people().endsWith(history.signOff.at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        saveShot(r.window.get(), (screen == kSmallScreen ? QStringLiteral("small") : QStringLiteral("large"))
                                     + QStringLiteral("-record-signed-department"));
    }
}

TEST_F(DepartmentRevisions, ADoctorWhoIsNotAReviewerCannotSign)
{
    Room d(as(doctor));
    Page page{d};
    page.show(LiSi);
    ASSERT_EQ(d.shownName(), QStringLiteral("李四"));
    EXPECT_EQ(page.state(), QStringLiteral("待审核"));
    EXPECT_FALSE(page.sign()->isEnabled());
    // Correcting is open to a doctor who may not sign.
    EXPECT_TRUE(page.amend()->isEnabled());

    // Should the button be offered anyway (rights taken away after the
    // page was drawn), the server refuses and the doctor is told why.
    page.sign()->setEnabled(true);
    d.click(QStringLiteral("记录审核签名按钮"));
    EXPECT_EQ(dialogs.take(), (QList<ShownDialog>{message(QStringLiteral("提示"), kNotReviewerRefusal, Icon::Warning)}));
    EXPECT_EQ(page.state(), QStringLiteral("待审核"));
    // The test enabled the button by hand above, so finding it disabled shows that the refusal
    // made the page set it again.
    EXPECT_FALSE(page.sign()->isEnabled());
    EXPECT_EQ(other->history(d.ws->shownRecord.rowKey).signOff.state, SignState::NotSigned);
}

TEST_F(DepartmentRevisions, AmendingASignedExaminationAsksTheReasonAndAwaitsANewSignatureInBothLayouts)
{
    for (int screen : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(screen);
        if (screen == kLargeScreen)
            freshCase();
        const qint64 key = other->row(ZhangSan)->key;
        // Signed before the room opens, so the window finds the examination signed when it first
        // reads it.
        ASSERT_TRUE(tableOf(reviewer)->sign(key).ok);

        Room d(as(doctor), screen);
        Page page{d};
        page.show(ZhangSan);
        ASSERT_EQ(page.state(), QStringLiteral("已审核"));

        // "取消" changes nothing; "确定" takes nothing but blanks.
        bool okWhileEmpty = true;
        // The click is handed over as a function because the answer has to be given while the
        // reason is being asked for. `okWhileEmpty` starts as true, so the check after it passes
        // only if the dialog's state was really written to it.
        EXPECT_TRUE(answerReason({QString(), false}, [&] { d.click(QStringLiteral("记录修改按钮")); }, &okWhileEmpty));
        EXPECT_FALSE(okWhileEmpty);
        EXPECT_TRUE(answerReason({QStringLiteral("   "), true}, [&] { d.click(QStringLiteral("记录修改按钮")); }));
        EXPECT_EQ(d.window->currentPage(), MainWindow::RecordPage);
        // Zero means that no examination is being amended; once a reason is accepted this holds
        // the row's key.
        EXPECT_EQ(d.window->examSave()->amendedKey(), 0);

        const QString layout = screen == kSmallScreen ? QStringLiteral("small") : QStringLiteral("large");
        EXPECT_TRUE(answerReason({QStringLiteral("补充结论"), true, layout + QStringLiteral("-reason-dialog")},
                                 [&] { d.click(QStringLiteral("记录修改按钮")); }));
        ASSERT_EQ(d.window->currentPage(), MainWindow::DiagnosisPage);
        ASSERT_EQ(d.window->examSave()->amendedKey(), key);
        EXPECT_EQ(d.find<QLineEdit>(QStringLiteral("姓名编辑框"))->text(), QStringLiteral("张三"));
        auto* conclusion = d.find<QPlainTextEdit>(QStringLiteral("超声提示编辑框"));
        // Typing at the end keeps the old conclusion in front, so the page can be checked for the
        // new ending and the kept version for the text without it.
        conclusion->moveCursor(QTextCursor::End);
        typeText(conclusion, QStringLiteral("，建议复查"));
        d.click(QStringLiteral("记录备案按钮"));
        EXPECT_EQ(d.saveCaption(), ExamSave::kSaved);
        EXPECT_TRUE(dialogs.take().isEmpty());

        // One node, the new content, and the state for the reviewer.
        EXPECT_EQ(d.model()->nodeCount(), 11);
        EXPECT_EQ(d.model()->textOf(ZhangSan), QStringLiteral("1—张三"));
        d.showRecordPage();
        EXPECT_EQ(page.state(), QStringLiteral("已修订，待重新审核"));
        const QStringList lines = page.events();
        EXPECT_EQ(lastWhat(lines), QStringLiteral("修订"));
        EXPECT_TRUE(lines.last().contains(QStringLiteral("王医生")));
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral("原因：补充结论"))) << lines.last().toStdString();
        EXPECT_TRUE(d.find<QPlainTextEdit>(QStringLiteral("记录结论编辑框"))->toPlainText().endsWith(QStringLiteral("，建议复查")));

        const ExamHistory history = tableOf(second)->history(key, true);
        ASSERT_TRUE(history.ok);
        EXPECT_EQ(history.signOff.state, SignState::AmendedUnsigned);
        // The list holds the versions that were replaced, not the current one. Its single entry
        // joins the old content with the reason and the doctor of the amendment that replaced it.
        ASSERT_EQ(history.revisions.size(), 1);
        EXPECT_EQ(history.revisions[0].content.conclusion, QStringLiteral("张三：肝胆未见明显异常"));
        EXPECT_EQ(history.revisions[0].reason, QStringLiteral("补充结论"));
        EXPECT_EQ(history.revisions[0].who, doctor);
        saveShot(d.window.get(), (screen == kSmallScreen ? QStringLiteral("small") : QStringLiteral("large"))
                                     + QStringLiteral("-record-amended-department"));

        // The reviewer signs the amended report again.
        Room r(as(reviewer), screen);
        Page reviewed{r};
        reviewed.show(ZhangSan);
        EXPECT_EQ(reviewed.state(), QStringLiteral("已修订，待重新审核"));
        ASSERT_TRUE(reviewed.sign()->isEnabled());
        r.click(QStringLiteral("记录审核签名按钮"));
        EXPECT_EQ(reviewed.state(), QStringLiteral("已审核"));
        // The signature names the version it covers: the first save is version 1 and the amendment
        // made version 2. Had the old signature merely been restored, this would be 1.
        EXPECT_EQ(other->history(key).signOff.revision, 2);
        EXPECT_TRUE(dialogs.take().isEmpty());
    }
}

// The click on "记录修改按钮" leads straight to the diagnosis page, with no reason to answer. The state
// stays "待审核" and the event reads "修改", where amending a signed examination gives "修订".
TEST_F(DepartmentRevisions, AnUnsignedExaminationIsCorrectedWithoutAReason)
{
    Room d(as(second));
    Page page{d};
    page.show(LiSi);
    const qint64 key = d.ws->shownRecord.rowKey;
    d.click(QStringLiteral("记录修改按钮"));
    ASSERT_EQ(d.window->examSave()->amendedKey(), key);
    d.window->diagnosisPage()->reportBoxes().setText(ReportBoxes::Remark, QStringLiteral("已电话告知"));
    d.click(QStringLiteral("记录备案按钮"));
    ASSERT_EQ(d.saveCaption(), ExamSave::kSaved);
    EXPECT_TRUE(dialogs.take().isEmpty());
    d.showRecordPage();
    EXPECT_EQ(page.state(), QStringLiteral("待审核"));
    EXPECT_EQ(lastWhat(page.events()), QStringLiteral("修改"));
    EXPECT_TRUE(page.events().last().contains(QStringLiteral("赵医生")));
    EXPECT_EQ(other->row(LiSi)->exam.remark, QStringLiteral("已电话告知"));
    // Still the 11 nodes of the sample tree: the correction replaced its row and did not add one.
    EXPECT_EQ(d.model()->nodeCount(), 11);
}

// Only one patient is signed, yet the whole month is refused. The same choice is then made in a
// reviewer's window to show that the role decides.
TEST_F(DepartmentRevisions, AMonthHoldingASignedExaminationIsNotADoctorsToDelete)
{
    ASSERT_TRUE(tableOf(reviewer)->sign(other->row(ZhaoLiu)->key).ok);
    Room d(as(doctor));
    d.driver().expandPathTo(ZhaoLiu);
    const QStringList before = rowTexts(*other);

    // The answer has to be set beforehand, since the question comes up while choose() is still
    // running.
    dialogs.answer(true);
    d.driver().choose(April, QStringLiteral("删除此月全部记录"));
    // The order matters: the doctor is asked first, and the refusal follows only after a yes.
    EXPECT_EQ(dialogs.take(),
              (QList<ShownDialog>{question(QStringLiteral("询问"), QStringLiteral("此操作将会删除此月全部记录，请问是否继续？")),
                                  message(QStringLiteral("提示"), kSignedSubtreeRefusal, Icon::None)}));
    EXPECT_EQ(rowTexts(*other), before);
    // The window's own tree must not have dropped the month either.
    EXPECT_EQ(nodeTexts(*d.model()), before);

    // A reviewer may.
    Room r(as(reviewer));
    r.driver().expandPathTo(ZhaoLiu);
    dialogs.answer(true);
    r.driver().choose(April, QStringLiteral("删除此月全部记录"));
    EXPECT_EQ(dialogs.take(),
              (QList<ShownDialog>{question(QStringLiteral("询问"), QStringLiteral("此操作将会删除此月全部记录，请问是否继续？"))}));
    EXPECT_EQ(patientNames(*other).count(QStringLiteral("赵六")), 0);
}

TEST_F(DepartmentRevisions, ADoctorsOwnSaveShowsThemAsItsWriter)
{
    Room d(as(doctor));
    Page page{d};
    d.fillDiagnosis(QStringLiteral("吴十"), QDate(2024, 2, 3));
    d.click(QStringLiteral("记录备案按钮"));
    ASSERT_EQ(d.saveCaption(), ExamSave::kSaved);
    // The save shows its row on the record page.
    d.showRecordPage();
    ASSERT_EQ(d.shownName(), QStringLiteral("吴十"));
    // Compared as a whole, so a reviewer's part appearing before anyone has signed would fail
    // here.
    EXPECT_EQ(page.people(), QStringLiteral("记录：王医生"));
    EXPECT_EQ(page.state(), QStringLiteral("待审核"));
    const QStringList lines = page.events();
    ASSERT_EQ(lines.size(), 1);
    // The first field is left out and the remaining three are compared exactly: who, what and
    // which version.
    EXPECT_EQ(lines[0].split(QStringLiteral("  ")).mid(1),
              (QStringList{QStringLiteral("王医生"), QStringLiteral("记录"), QStringLiteral("第1版")}));
    EXPECT_TRUE(dialogs.take().isEmpty());
}

// Stops the server between opening the correction and saving it, so only the save meets the lost
// connection. The same button is then clicked again without retyping anything.
TEST_F(DepartmentRevisions, ACorrectionWhileTheServerIsGoneIsToldKeepsThePageAndIsStoredOnceWhenItIsBack)
{
    Room d(as(doctor));
    Page page{d};
    page.show(LiSi);
    const qint64 key = d.ws->shownRecord.rowKey;
    d.click(QStringLiteral("记录修改按钮"));
    ASSERT_EQ(d.window->examSave()->amendedKey(), key);
    ReportBoxes& reports = d.window->diagnosisPage()->reportBoxes();
    reports.setText(ReportBoxes::Conclusion, QStringLiteral("李四：脂肪肝（轻度）"));
    ASSERT_TRUE(server().stop());

    d.click(QStringLiteral("记录备案按钮"));
    EXPECT_EQ(d.saveCaption(), ExamSave::kFailed);
    const QList<ShownDialog> told = dialogs.take();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].text, ExamSave::kSaveInterrupted);
    EXPECT_EQ(reports.text(ReportBoxes::Conclusion), QStringLiteral("李四：脂肪肝（轻度）"));
    // The key has to survive the failed save: it makes the next click correct this same row.
    EXPECT_EQ(d.window->examSave()->amendedKey(), key);

    ASSERT_TRUE(server().startAgain()) << server().error().toStdString();
    d.click(QStringLiteral("记录备案按钮"));
    EXPECT_EQ(d.saveCaption(), ExamSave::kSaved);
    EXPECT_TRUE(dialogs.take().isEmpty());
    // `other` was connected before the stop, so the result is read over a connection made after
    // the restart.
    const std::unique_ptr<ExamTable> table = freshConnection();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->row(LiSi)->exam.conclusion, QStringLiteral("李四：脂肪肝（轻度）"));
    // Replaced versions are kept for unsigned examinations too. One entry means one stored
    // correction; a second would mean that the interrupted attempt had been stored as well.
    EXPECT_EQ(table->history(key).revisions.size(), 1);
    EXPECT_EQ(table->rowCount(), 11);
}
