// The worklist on the real window, against DCMTK's own worklist server:
// "工作列表" lists today's steps of this workstation and fills the header
// from the chosen one (names in UTF-8 and GB18030, ages in years, months and
// days), the save keeps the step's identifiers and the record page shows
// them; a failed query only says so; the settings page's DICOM group stores
// its values and tests the connections. Both layouts.
#include "dicom/widgets/dicom_settings_group.h"
#include "dicom/widgets/pacs_sending.h"
#include "dicom/widgets/worklist_panel.h"
#include "gui/save_window.h"
#include "platform/gbk.h"
#include "dicom/dicom_settings.h"
#include "records/widgets/record_page.h"
#include "records/widgets/record_tree_view.h"
#include "support/worklist_peer.h"

#include <QDialog>
#include <QTableWidget>

using namespace wolan;
using namespace wolan::test;

namespace {

// Shared by the scheduled steps and the window's settings. The two must agree, or the query would
// match none of the steps.
const QString kOwnAe = QStringLiteral("ROOM1");

QByteArray dicomDate(const QDate& date)
{
    // The DICOM date form, without separators: 3 February 2024 becomes 20240203.
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// Three steps for this workstation today and two that are not: another
// station's and tomorrow's.
void addSteps(WorklistPeer& peer, const QDate& today)
{
    // The pattern the other four steps are copied from: whatever a copy does not set again keeps
    // this patient's value.
    ScheduledStep zhang;
    // A DICOM person name: the group before the equals sign is alphabetic, the one after it
    // ideographic, and ^ parts family and given name. The list is expected to show 张三, taken from
    // the second group.
    zhang.patientName = QStringLiteral("Zhang^San=张^三").toUtf8();
    zhang.patientId = "P0012345";
    // Birth dates are counted back from today, so the expected ages of 46 years, 6 months and 10
    // days hold on whatever day the test runs.
    zhang.birthDate = dicomDate(today.addYears(-46));
    zhang.sex = "M";
    zhang.accessionNumber = "A2026001";
    zhang.studyInstanceUid = "1.2.826.0.1.3680043.2.1125.7.1";
    zhang.requestedProcedure = QStringLiteral("腹部超声").toUtf8();
    zhang.referringPhysician = QStringLiteral("Wang^Wu=王^五").toUtf8();
    zhang.requestingService = QStringLiteral("消化内科").toUtf8();
    zhang.stationAeTitle = kOwnAe.toLatin1();
    zhang.date = dicomDate(today);
    zhang.time = "083000";
    // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
    // runs on with the steps added so far.
    ASSERT_TRUE(peer.add(zhang, QStringLiteral("zhang"))) << peer.error().toStdString();

    // Another character set than the copied step's, so each text field has to be set again in
    // GB18030; UTF-8 bytes left over from the copy would be read wrongly.
    ScheduledStep li = zhang;
    li.charset = "GB18030";
    li.patientName = gbk::fromUnicode(QStringLiteral("李^小四"));
    li.patientId = "P0012346";
    li.birthDate = dicomDate(today.addMonths(-6));
    li.sex = "F";
    li.accessionNumber = "A2026002";
    li.studyInstanceUid = "1.2.826.0.1.3680043.2.1125.7.2";
    li.requestedProcedure = gbk::fromUnicode(QStringLiteral("泌尿系超声"));
    li.referringPhysician = gbk::fromUnicode(QStringLiteral("赵^六"));
    li.requestingService = gbk::fromUnicode(QStringLiteral("儿科"));
    li.time = "090000";
    ASSERT_TRUE(peer.add(li, QStringLiteral("li"))) << peer.error().toStdString();

    // A plain ASCII name with no ideographic group, and neither department nor referring
    // physician. This is the entry that shows what becomes of boxes a step gives nothing for. The
    // procedure is still the copied one.
    ScheduledStep baby = zhang;
    baby.patientName = "Chen^Baby";
    baby.patientId = "P0012347";
    baby.birthDate = dicomDate(today.addDays(-10));
    baby.sex = "F";
    baby.accessionNumber = "A2026003";
    baby.studyInstanceUid = "1.2.826.0.1.3680043.2.1125.7.3";
    baby.requestingService.clear();
    baby.referringPhysician.clear();
    baby.time = "100000";
    ASSERT_TRUE(peer.add(baby, QStringLiteral("baby"))) << peer.error().toStdString();

    // This step and the next differ from the first in little more than the station or the date, so
    // if one of them turned up in the list, that part of the query was not applied.
    ScheduledStep elsewhere = zhang;
    elsewhere.patientId = "OTHER1";
    elsewhere.stationAeTitle = "ROOM2";
    ASSERT_TRUE(peer.add(elsewhere, QStringLiteral("elsewhere"))) << peer.error().toStdString();
    ScheduledStep tomorrow = zhang;
    tomorrow.patientId = "OTHER2";
    tomorrow.date = dicomDate(today.addDays(1));
    ASSERT_TRUE(peer.add(tomorrow, QStringLiteral("tomorrow"))) << peer.error().toStdString();
}

// Section, key and value, as DiagnosisWindow takes them for its settings. No archive is named
// here, so these windows have a worklist alone.
QList<std::array<QString, 3>> worklistSettings(int port)
{
    using namespace dicomsettings;
    return {{kSection, kOwnAeTitle, kOwnAe},
            {kSection, kWorklistAeTitle, QStringLiteral("WLPROVIDER")},
            {kSection, kWorklistHost, QStringLiteral("127.0.0.1")},
            {kSection, kWorklistPort, QString::number(port)}};
}

// Clicks "工作列表" and waits for the answer.
bool queryWorklist(DiagnosisWindow& w)
{
    w.click(QStringLiteral("工作列表按钮"));
    // True means that the query has ended, not that it succeeded: querying() turns false after a
    // failure too. Callers therefore check dialog() as well where they need the list.
    return QTest::qWaitFor([&] { return !w.window->worklist()->querying(); }, 30000);
}

class DicomWorklistTest : public ::testing::TestWithParam<int> {};

// Goes the whole way for three patients: query, list, header, save, stored row and record page.
// Then it checks that a retyped name cuts the link to the step.
TEST_P(DicomWorklistTest, TheChosenStepFillsTheHeaderAndItsIdentifiersAreStored)
{
    WorklistPeer peer;
    // Read once and used for the steps and the examination date alike, so that the two agree.
    const QDate today = QDate::currentDate();
    addSteps(peer, today);
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    DiagnosisWindow w(GetParam(), false, worklistSettings(peer.port()));
    // The examination is dated today, as the steps are.
    w.find<QDateTimeEdit>(QStringLiteral("检查日期框"))->setDateTime(QDateTime(today, QTime(10, 0)));

    ASSERT_TRUE(queryWorklist(w));
    QDialog* dialog = w.window->worklist()->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("工作列表表格"));
    ASSERT_TRUE(table);
    // With WOLAN_SCREENSHOT_DIR set, the list is saved there to be looked at.
    if (const QString folder = qEnvironmentVariable("WOLAN_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        dialog->grab().save(folder + QStringLiteral("/worklist-%1.png").arg(GetParam()));
    }
    // Only this workstation's steps of today, in their order.
    ASSERT_EQ(table->rowCount(), 3);
    // Reads a whole row as text, so that one comparison covers all its columns: name, sex, age,
    // patient number, accession number, time, procedure and referring physician.
    const auto cells = [&](int row) {
        QStringList texts;
        for (int column = 0; column < table->columnCount(); ++column)
            texts << table->item(row, column)->text();
        return texts;
    };
    // Traced from the step: M becomes 男, the birth date 46 years back 46岁, 083000 becomes 08:30
    // and Wang^Wu=王^五 becomes 王五.
    EXPECT_EQ(cells(0), (QStringList {QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("46岁"),
                                      QStringLiteral("P0012345"), QStringLiteral("A2026001"), QStringLiteral("08:30"),
                                      QStringLiteral("腹部超声"), QStringLiteral("王五")}));
    // Sent in GB18030 and next to a UTF-8 entry, so the text comes out right only if each entry is
    // decoded by its own character set.
    EXPECT_EQ(cells(1), (QStringList {QStringLiteral("李小四"), QStringLiteral("女"), QStringLiteral("6月"),
                                      QStringLiteral("P0012346"), QStringLiteral("A2026002"), QStringLiteral("09:00"),
                                      QStringLiteral("泌尿系超声"), QStringLiteral("赵六")}));
    // Chinese names are joined without a gap, while this one gets a space between family and given
    // name. Just the first three cells are compared, the ones in which this patient adds something
    // new.
    EXPECT_EQ(cells(2).mid(0, 3), (QStringList {QStringLiteral("Chen Baby"), QStringLiteral("女"), QStringLiteral("10天")}));

    struct Expected {
        int row;
        QString name, sex, age, unit, department, referrer, patientId, accession, studyUid;
    };
    // Deliberately not in table order: taking the first row, or the rows one after another,
    // regardless of the argument would fill in the wrong patient. Age and unit are apart because
    // the header keeps the number in a box and the unit in a label.
    const Expected cases[] = {
        {1, QStringLiteral("李小四"), QStringLiteral("女"), QStringLiteral("6"), QStringLiteral("月"), QStringLiteral("儿科"),
         QStringLiteral("赵六"), QStringLiteral("P0012346"), QStringLiteral("A2026002"),
         QStringLiteral("1.2.826.0.1.3680043.2.1125.7.2")},
        {2, QStringLiteral("Chen Baby"), QStringLiteral("女"), QStringLiteral("10"), QStringLiteral("天"), QString(),
         QString(), QStringLiteral("P0012347"), QStringLiteral("A2026003"), QStringLiteral("1.2.826.0.1.3680043.2.1125.7.3")},
        {0, QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("46"), QStringLiteral("岁"), QStringLiteral("消化内科"),
         QStringLiteral("王五"), QStringLiteral("P0012345"), QStringLiteral("A2026001"),
         QStringLiteral("1.2.826.0.1.3680043.2.1125.7.1")},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.name.toStdString());
        // The first pass uses the list opened above. Choosing closes it, so a later pass that
        // finds no dialog queries again.
        if (!w.window->worklist()->dialog()) {
            ASSERT_TRUE(queryWorklist(w));
            ASSERT_TRUE(w.window->worklist()->dialog());
        }
        w.window->worklist()->choose(e.row);
        // Either outcome will do: the dialog is gone already, or it still exists but is hidden.
        EXPECT_FALSE(w.window->worklist()->dialog() && w.window->worklist()->dialog()->isVisible());
        EXPECT_EQ(w.text(QStringLiteral("姓名编辑框")), e.name);
        EXPECT_EQ(w.text(QStringLiteral("性别编辑框")), e.sex);
        EXPECT_EQ(w.text(QStringLiteral("年龄编辑框")), e.age);
        EXPECT_EQ(w.text(QStringLiteral("岁标签")), e.unit);
        // Skipped for Chen Baby, whose step gives neither value; the next test checks that the
        // boxes are emptied for such an entry.
        if (!e.department.isEmpty()) {
            EXPECT_EQ(w.combo(QStringLiteral("送检科室组合框"))->currentText(), e.department);
            EXPECT_EQ(w.combo(QStringLiteral("送检医师组合框"))->currentText(), e.referrer);
        }
        // The hover text has both numbers on one line, two spaces apart; the record page's label
        // further down has them on two lines.
        EXPECT_EQ(w.find<QLabel>(QStringLiteral("工作列表标识标签"))->toolTip(),
                  QStringLiteral("患者编号 %1  检查单号 %2").arg(e.patientId, e.accession));
        // Saved, the examination keeps the step's identifiers and the record
        // page shows them.
        w.click(QStringLiteral("记录备案按钮"));
        ASSERT_EQ(w.find<QPushButton>(QStringLiteral("记录备案按钮"))->text(), QStringLiteral("记录成功！")) << w.ws->examinationDatabase->lastError().toStdString();
        // After a save the tree's current node is the new record, so its index leads to the row
        // just written.
        const int item = w.window->recordPage()->tree()->currentItem();
        const std::optional<TableRow> row = w.ws->examinationDatabase->row(item);
        ASSERT_TRUE(row);
        // The stored name loses its space, Chen Baby becoming ChenBaby, while the header box kept
        // it. The Chinese names have no space and are stored as shown.
        EXPECT_EQ(row->exam.name, e.name == QStringLiteral("Chen Baby") ? QStringLiteral("ChenBaby") : e.name);
        EXPECT_EQ(row->exam.patientId, e.patientId);
        EXPECT_EQ(row->exam.accessionNumber, e.accession);
        // The worklist's own study UID has to be stored, not a newly made one, so that the
        // pictures end up under the study that was ordered.
        EXPECT_EQ(row->exam.studyUid, e.studyUid);
        EXPECT_EQ(w.text(QStringLiteral("记录标识标签")),
                  QStringLiteral("患者编号 %1\n检查单号 %2").arg(e.patientId, e.accession));
        // Starts the next patient. The step's identifiers must go with the old header, or the next
        // save would carry them.
        w.click(QStringLiteral("新建按钮"));
        EXPECT_TRUE(w.text(QStringLiteral("工作列表标识标签")).isEmpty());
    }

    // A name typed over the filled one is another patient: nothing of the
    // step goes with the save.
    ASSERT_TRUE(queryWorklist(w));
    w.window->worklist()->choose(0);
    // The box is changed after the step was chosen. The identifiers must vanish at the edit
    // itself, which the empty label shows before anything is saved.
    w.replaceText(QStringLiteral("姓名编辑框"), QStringLiteral("王明"));
    EXPECT_TRUE(w.text(QStringLiteral("工作列表标识标签")).isEmpty());
    w.click(QStringLiteral("记录备案按钮"));
    const std::optional<TableRow> typed = w.ws->examinationDatabase->row(w.window->recordPage()->tree()->currentItem());
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->exam.name, QStringLiteral("王明"));
    // Row 0 would have given P0012345 and its study UID; stored with 王明 they would file him under
    // another patient.
    EXPECT_TRUE(typed->exam.patientId.isEmpty());
    EXPECT_TRUE(typed->exam.studyUid.isEmpty());
    EXPECT_TRUE(w.text(QStringLiteral("记录标识标签")).isEmpty());
}

// Choosing another entry over a filled header: every box the entry speaks
// to takes what it gives, and those it gives nothing for are emptied; the
// whole name, the birth date and the procedure are kept with the save.
TEST_P(DicomWorklistTest, ChoosingAnEntryClearsWhatItDoesNotGiveAndKeepsWhatItGives)
{
    WorklistPeer peer;
    const QDate today = QDate::currentDate();
    addSteps(peer, today);
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    DiagnosisWindow w(GetParam(), false, worklistSettings(peer.port()));
    w.find<QDateTimeEdit>(QStringLiteral("检查日期框"))->setDateTime(QDateTime(today, QTime(10, 0)));
    ASSERT_TRUE(queryWorklist(w));
    // 李小四 first, because her step fills both the department and the physician: there must be
    // something in the boxes for the next entry to clear.
    w.window->worklist()->choose(1);
    EXPECT_EQ(w.combo(QStringLiteral("送检科室组合框"))->currentText(), QStringLiteral("儿科"));
    EXPECT_EQ(w.combo(QStringLiteral("送检医师组合框"))->currentText(), QStringLiteral("赵六"));
    // No new examination is started in between, so the second choice meets the header as the first
    // one left it.
    ASSERT_TRUE(queryWorklist(w));
    w.window->worklist()->choose(2); // Chen Baby: no department, no referring physician
    EXPECT_EQ(w.text(QStringLiteral("姓名编辑框")), QStringLiteral("Chen Baby"));
    EXPECT_TRUE(w.combo(QStringLiteral("送检科室组合框"))->currentText().isEmpty());
    EXPECT_TRUE(w.combo(QStringLiteral("送检医师组合框"))->currentText().isEmpty());

    ASSERT_TRUE(queryWorklist(w));
    w.window->worklist()->choose(0);
    w.click(QStringLiteral("记录备案按钮"));
    const std::optional<TableRow> row = w.ws->examinationDatabase->row(w.window->recordPage()->tree()->currentItem());
    ASSERT_TRUE(row);
    // The name is kept exactly as the worklist sent it, both groups and the ^ included, although
    // the header shows just 张三.
    EXPECT_EQ(row->exam.personName, QStringLiteral("Zhang^San=张^三"));
    // Stored in the eight-digit form of the worklist, not as a formatted date or as the age worked
    // out from it.
    EXPECT_EQ(row->exam.birthDate, QString::fromLatin1(dicomDate(today.addYears(-46))));
    EXPECT_EQ(row->exam.requestedProcedure, QStringLiteral("腹部超声"));
}

// With no DICOM settings at all, the button is hidden and its key F6 does nothing: no query, no
// dialog, no new hint, and the typed name stays.
TEST_P(DicomWorklistTest, WithoutAWorklistTheHeaderIsAsItWas)
{
    DiagnosisWindow w(GetParam());
    EXPECT_FALSE(w.find<QPushButton>(QStringLiteral("工作列表按钮"))->isVisible());
    w.typeInto(QStringLiteral("姓名编辑框"), QStringLiteral("手写"));
    // Remembered before the key press, because the check is that F6 leaves the hint line alone,
    // whatever it says at that point.
    const QString hint = w.window->hintLine().text();
    QTest::keyClick(w.find<QLineEdit>(QStringLiteral("姓名编辑框")), Qt::Key_F6);
    // Gives a query started by mistake the time to show itself; checked at once, the expectations
    // below could pass too early.
    QTest::qWait(200);
    EXPECT_FALSE(w.window->worklist()->querying());
    EXPECT_FALSE(w.window->worklist()->dialog());
    EXPECT_EQ(w.window->hintLine().text(), hint);
    EXPECT_EQ(w.text(QStringLiteral("姓名编辑框")), QStringLiteral("手写"));
}

TEST_P(DicomWorklistTest, AQueryThatFailsOnlySaysSo)
{
    // A port that was just found free, with no server started on it, so the connection fails. The
    // name typed next must survive that.
    DiagnosisWindow w(GetParam(), false, worklistSettings(freeLoopbackPort()));
    w.typeInto(QStringLiteral("姓名编辑框"), QStringLiteral("手写"));
    // F6 from the keyboard, the focus in the name box.
    QTest::keyClick(w.find<QLineEdit>(QStringLiteral("姓名编辑框")), Qt::Key_F6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.window->worklist()->querying(); }, 30000));
    EXPECT_TRUE(w.window->hintLine().text().startsWith(QStringLiteral("工作列表查询失败")))
        << w.window->hintLine().text().toStdString();
    EXPECT_FALSE(w.window->worklist()->dialog());
    EXPECT_EQ(w.text(QStringLiteral("姓名编辑框")), QStringLiteral("手写"));
    // The button has to be usable again after the failure, so that the query can be repeated.
    EXPECT_TRUE(w.find<QPushButton>(QStringLiteral("工作列表按钮"))->isEnabled());
}

// Follows the settings from an empty start through the form, its refusals and its save, to the
// file, the running window and the connection test.
TEST_P(DicomWorklistTest, TheSettingsGroupStoresItsValuesAndTestsTheConnections)
{
    WorklistPeer peer;
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    DiagnosisWindow w(GetParam());
    w.clickTab(MainWindow::SettingsPage);
    DicomSettingsGroup* group = w.window->dicomSettings();
    EXPECT_EQ(w.text(QStringLiteral("DICOM状态标签")), QStringLiteral("未设置工作列表和PACS，不使用DICOM。"));

    // Nothing set: the test says so.
    w.click(QStringLiteral("测试连接按钮"));
    // take() hands over the dialogs shown so far and clears the list, so each later count covers
    // just what was shown since.
    QList<ShownDialog> shown = w.dialogs.take();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("未设置工作列表和PACS"))) << shown[0].text.toStdString();

    // A setting the form does not show, kept by the form's save.
    w.setSetting(dicomsettings::kSection, dicomsettings::kUtf8ForSplitNames, QStringLiteral("1"));
    // Opened after the hidden setting was written, so that the form's save meets a section holding
    // a key it has no box for.
    w.click(QStringLiteral("DICOM设置按钮"));
    QDialog* form = group->form();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->isVisible());
    // Enters text with mouse and keyboard as a user would. The Delete key matters for empty text:
    // typing nothing over a selection would leave the old content in place, and the case of the
    // missing host needs an empty box.
    const auto type = [&](const QString& name, const QString& text) {
        auto* box = form->findChild<QLineEdit*>(name);
        ASSERT_TRUE(box) << name.toStdString();
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    };
    const auto clickIn = [&](const QString& name) {
        auto* button = form->findChild<QPushButton*>(name);
        ASSERT_TRUE(button) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    };
    // A free port on which no server runs. As an address it is valid and can be stored, but the
    // archive's connection test at the end must fail on it.
    const int nobody = freeLoopbackPort();
    type(QStringLiteral("本机AE编辑框"), kOwnAe);
    type(QStringLiteral("工作列表AE编辑框"), QStringLiteral("WLPROVIDER"));
    type(QStringLiteral("工作列表主机编辑框"), QStringLiteral("127.0.0.1"));
    type(QStringLiteral("工作列表端口编辑框"), QString::number(peer.port()));
    type(QStringLiteral("PACSAE编辑框"), QStringLiteral("ARCHIVE"));
    type(QStringLiteral("PACS主机编辑框"), QStringLiteral("127.0.0.1"));
    type(QStringLiteral("PACS端口编辑框"), QString::number(nobody));
    // Entry 1 is GB18030, as the stored value shows further down.
    form->findChild<QComboBox*>(QStringLiteral("字符集组合框"))->setCurrentIndex(1);
    type(QStringLiteral("UID根编辑框"), QStringLiteral("1.2.826.0.1.3680043.10.999"));

    // What DICOM does not allow is told, not stored, and the form stays.
    struct Bad {
        const char* what;
        QString box, text;
    };
    // Each case spoils one box while the others hold valid values, so the refusal can come from
    // that box alone.
    const Bad bad[] = {
        {"AE title with a backslash", QStringLiteral("本机AE编辑框"), QStringLiteral("ROOM\\1")},
        {"worklist without its host", QStringLiteral("工作列表主机编辑框"), QString()},
        {"UID root with letters", QStringLiteral("UID根编辑框"), QStringLiteral("1.2.abc")},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        // Put back at the end of the case; otherwise the next one, and the good save after the
        // loop, would be refused for this mistake.
        const QString before = form->findChild<QLineEdit*>(b.box)->text();
        type(b.box, b.text);
        clickIn(QStringLiteral("DICOM保存按钮"));
        shown = w.dialogs.take();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].title, QStringLiteral("提示"));
        // The AE title box is valid in two of the three cases, so finding it unstored there shows
        // that a refused form writes nothing at all, not even its good values.
        EXPECT_TRUE(w.setting(dicomsettings::kSection, dicomsettings::kOwnAeTitle).isEmpty());
        ASSERT_TRUE(group->form());
        type(b.box, before);
    }

    clickIn(QStringLiteral("DICOM保存按钮"));
    EXPECT_TRUE(w.dialogs.take().isEmpty());
    // The form may go a moment after the click rather than during it, so its end is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !group->form(); }, 5000));
    // Read afresh from set.dll rather than asked of the window, so that it shows what really
    // reached the file.
    const DicomSettings stored = DicomSettings::read(IniFile(w.dir.inAttached(QStringLiteral("set.dll"))));
    EXPECT_EQ(stored.ownAeTitle, kOwnAe);
    EXPECT_EQ(stored.worklist(), peer.peer());
    EXPECT_EQ(stored.archive(), (dicom::Peer {QStringLiteral("ARCHIVE"), QStringLiteral("127.0.0.1"), nobody}));
    EXPECT_EQ(stored.charset, dicomsettings::kGb18030);
    EXPECT_EQ(stored.uidRoot, QStringLiteral("1.2.826.0.1.3680043.10.999"));
    // The form has no box for this key, so it survives just when the save leaves alone what it
    // does not know.
    EXPECT_TRUE(stored.utf8ForSplitNames);
    // The sender must already work with the new settings, without the program being restarted.
    EXPECT_EQ(w.window->pacsSending()->settings(), stored);
    EXPECT_TRUE(w.text(QStringLiteral("DICOM状态标签")).startsWith(QStringLiteral("本机 ROOM1")));
    w.clickTab(MainWindow::DiagnosisPage);
    // The same button is hidden in a window without a worklist; here it appears as soon as the
    // settings are saved.
    EXPECT_TRUE(w.find<QPushButton>(QStringLiteral("工作列表按钮"))->isVisible());
    w.clickTab(MainWindow::SettingsPage);

    // The stored peers tested: the worklist answers, the archive's port
    // has nobody.
    w.click(QStringLiteral("测试连接按钮"));
    // The stored peers are contacted without blocking the window, so the result is waited for.
    // With nothing set, the message came up within the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !group->testing(); }, 40000));
    shown = w.dialogs.take();
    ASSERT_EQ(shown.size(), 1);
    // One message reports both peers, the worklist first. The text after the PACS label is left
    // open, except that it must not claim a connection.
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("工作列表：连接成功\nPACS："))) << shown[0].text.toStdString();
    EXPECT_FALSE(shown[0].text.contains(QStringLiteral("PACS：连接成功"))) << shown[0].text.toStdString();
}

// The parameter is the screen size handed to DiagnosisWindow, so each test above runs once in the
// small layout and once in the large one.
INSTANTIATE_TEST_SUITE_P(BothLayouts, DicomWorklistTest, ::testing::Values(kSmallScreen, kLargeScreen));

} // namespace
