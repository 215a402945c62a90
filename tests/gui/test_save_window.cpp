// "记录备案" and "新建" in the real window: the examination stored with every
// field, the record tree and record page showing it, the lists learning the
// names typed, the caption states, a failed save leaving nothing behind.
#include "compose/widgets/diagnosis_page.h"
#include "compose/widgets/exam_save.h"
#include "compose/widgets/report_boxes.h"
#include "gui/save_window.h"
#include "platform/jpeg.h"
#include "records/widgets/record_page.h"
#include "records/record_tree_model.h"
#include "records/widgets/record_tree_view.h"

#include "compose/widgets/organ_panel.h"
#include "support/record_fields.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>

using namespace wolan;
using namespace wolan::test;
using namespace wolan::schema;

namespace {

// A diagnosis page with its examination database, plus shortcuts for filling the header, saving
// and looking at the table and the tree.
struct SaveWindow : DiagnosisWindow {
    using DiagnosisWindow::DiagnosisWindow;

    // Fills the patient's part of the page. The age and the address contain a blank on purpose:
    // the record has to hold 42 and 北京路8号. An empty sex is allowed and is used by a test below.
    void fillHeader(const QString& name, const QString& sex, const QDate& date)
    {
        replaceText(QStringLiteral("姓名编辑框"), name);
        find<QLineEdit>(QStringLiteral("性别编辑框"))->setText(sex);
        replaceText(QStringLiteral("年龄编辑框"), QStringLiteral("4 2"));
        replaceText(QStringLiteral("地址编辑框"), QStringLiteral("北京路 8号"));
        // The time of day is fixed, so a test can compare the stored date and time as a whole.
        find<QDateTimeEdit>(QStringLiteral("检查日期框"))->setDateTime(QDateTime(date, QTime(10, 20, 30)));
    }
    // Dereferences the file store, so it may be called only while an examination database kept in
    // a file is open.
    RecordStore& store() { return *ws->examinationDatabase->fileStore(); }
    RecordTreeModel* model() { return find<RecordTreeView>(QStringLiteral("记录树型框"))->treeModel(); }
    // The save has finished when the click returns; the tests read the caption and the table right
    // after it.
    void save() { click(QStringLiteral("记录备案按钮")); }
};

TEST(SaveWindow, AFirstSaveStoresThePageAndShowsIt)
{
    // The table is empty here, so the first save has to create the year and month rows as well.
    SaveWindow w(kSmallScreen);
    w.fillHeader(QStringLiteral("张 三"), QStringLiteral("男"), QDate(2023, 3, 13));
    rightClick(w.find<QLabel>(QStringLiteral("岁标签")));
    // The second unit in the menu is stored as 1 further down, so the record holds the position in
    // the menu and not the word.
    w.window->findChild<QMenu*>(QStringLiteral("年龄单位右键"))->actions()[1]->trigger();
    // The names typed here hold a normal blank in one case and a full-width one in the next; both
    // must be gone in the record and in the learned lists.
    w.typeInCombo(QStringLiteral("送检科室组合框"), QStringLiteral("内 科"));
    w.typeInCombo(QStringLiteral("送检医师组合框"), QStringLiteral("李　四"));
    w.typeInCombo(QStringLiteral("检查医师组合框"), QStringLiteral("王五"));
    ReportBoxes& reports = w.window->diagnosisPage()->reportBoxes();
    reports.setText(ReportBoxes::Findings, QStringLiteral("肝脏大小正常。\r\n胆囊壁光滑。"));
    reports.setText(ReportBoxes::Conclusion, QStringLiteral("肝胆未见异常"));
    reports.setText(ReportBoxes::Remark, QStringLiteral("请结合临床"));
    QImage canvas(918, 358, QImage::Format_RGB32);
    canvas.fill(QColor(30, 90, 200));
    // The lambda owns its copy of the image, so it does not depend on the life of the local
    // variable.
    w.window->examSave()->setPictureSource([canvas] { return canvas; });

    w.save();
    EXPECT_EQ(w.saveCaption(), ExamSave::kSaved);

    // A row refers to its parent by index, with -1 for a year. Year and month rows carry the
    // images 4 and 5 and a male patient 0 and 1. The patient's caption is the day and the name.
    EXPECT_EQ(treeRows(w.store()), (QList<TreeRow>{
                                       {0, -1, 4, 5, false, QStringLiteral("2023年")},
                                       {1, 0, 4, 5, false, QStringLiteral("3月")},
                                       {2, 1, 0, 1, false, QStringLiteral("13—张三")},
                                   }));
    RecordStore& store = w.store();
    // Record numbers count from 1 and tree items from 0, so the patient at item 2 is record 3.
    const auto read = [&](const QString& field) { return test::fieldAt(store, 3, field); };
    EXPECT_EQ(read(kName).toString(), QStringLiteral("张三"));
    EXPECT_EQ(read(kSex).toInt(), 1);
    EXPECT_EQ(read(kAge).toString(), QStringLiteral("42"));
    EXPECT_EQ(read(kAgeUnit).toInt(), 1);
    EXPECT_EQ(read(kAddressKind).toInt(), 0);
    EXPECT_EQ(read(kAddress).toString(), QStringLiteral("北京路8号"));
    EXPECT_EQ(read(kDepartment).toString(), QStringLiteral("内科"));
    EXPECT_EQ(read(kReferrer).toString(), QStringLiteral("李四"));
    EXPECT_EQ(read(kExaminer).toString(), QStringLiteral("王五"));
    // The line break has to come back as it was set, although blanks are removed from the names.
    EXPECT_EQ(read(kFindings).toString(), QStringLiteral("肝脏大小正常。\r\n胆囊壁光滑。"));
    EXPECT_EQ(read(kConclusion).toString(), QStringLiteral("肝胆未见异常"));
    EXPECT_EQ(read(kRemark).toString(), QStringLiteral("请结合临床"));
    EXPECT_EQ(read(kTime).toDateTime(), QDateTime(QDate(2023, 3, 13), QTime(10, 20, 30)));
    const QImage picture = jpeg::decode(read(kPicture).toByteArray());
    ASSERT_EQ(picture.size(), canvas.size());
    // The picture is stored as JPEG, which is lossy, so the colour may be off by up to 8 while the
    // size must match exactly.
    EXPECT_NEAR(picture.pixelColor(400, 100).blue(), 200, 8);
    EXPECT_TRUE(QFileInfo::exists(w.ws->paths.tempJpeg));
    EXPECT_TRUE(QFileInfo::exists(w.ws->paths.tempBitmap));

    // The tree has the three new items, the patient selected; the record
    // page shows the row.
    RecordTreeModel* model = w.model();
    ASSERT_EQ(model->nodeCount(), 3);
    EXPECT_EQ(model->textOf(0), QStringLiteral("2023年"));
    EXPECT_EQ(model->parentItemOf(2), 1);
    EXPECT_EQ(model->textOf(2), QStringLiteral("13—张三"));
    EXPECT_EQ(model->imageOf(2), 0);
    // The new patient becomes the current item, which is also why the record page shows this row
    // without a click.
    EXPECT_EQ(w.find<RecordTreeView>(QStringLiteral("记录树型框"))->currentItem(), 2);
    EXPECT_EQ(w.text(QStringLiteral("记录姓名编辑框")), QStringLiteral("张三"));
    EXPECT_EQ(w.text(QStringLiteral("记录科室编辑框")), QStringLiteral("内科"));
    EXPECT_EQ(w.ws->shownRecord.recordNumber, 3);

    // The lists learned the names, in the boxes and the file.
    EXPECT_EQ(w.items(QStringLiteral("送检科室组合框")), QStringList{QStringLiteral("内科")});
    EXPECT_EQ(w.items(QStringLiteral("送检科室设置组合框")), QStringList{QStringLiteral("内科")});
    EXPECT_EQ(w.items(QStringLiteral("送检科室选择组合框")), QStringList{QStringLiteral("内科")});
    EXPECT_EQ(w.items(QStringLiteral("送检医师组合框")), QStringList{QStringLiteral("李四")});
    EXPECT_EQ(w.items(QStringLiteral("检查医师组合框")), QStringList{QStringLiteral("王五")});
    EXPECT_EQ(w.items(QStringLiteral("超声医师设置组合框")), QStringList{QStringLiteral("王五")});
    // The department is the key and its referring doctors are the value, each closed by §. The
    // examining doctors share a single key instead.
    EXPECT_EQ(w.setting(QStringLiteral("sjks"), QStringLiteral("内科")), QStringLiteral("李四§"));
    EXPECT_EQ(w.setting(QStringLiteral("jcys"), QStringLiteral("jcysxm")), QStringLiteral("王五§"));
    // The page keeps what it showed.
    EXPECT_EQ(w.text(QStringLiteral("姓名编辑框")), QStringLiteral("张 三"));
}

TEST(SaveWindow, SavesIntoAFilledTableFollowTheLastYearAndMonth)
{
    // The samples end with 2024年\1月 (rows 7 and 8), 11 rows.
    SaveWindow w(kLargeScreen, true);
    // The existing items are 0 to 10, so the first row a save adds has index 11.
    ASSERT_EQ(w.model()->nodeCount(), 11);
    struct Step {
        QDate date;
        QString name, sex;
        QList<TreeRow> appended;
    };
    // Only the last year and the last month of the table are looked at. 甲 fits both and hangs
    // under item 8. 乙 needs a new month, 12. For 丙 the last month is now February, so a second 1月,
    // item 14, is made although item 8 has the same name. 丁 gets a second 2023年 in the same way.
    // Patients who are female or have no sex given carry the images 2 and 3.
    const Step steps[] = {
        {QDate(2024, 1, 6), QStringLiteral("甲"), QStringLiteral("女"), {{11, 8, 2, 3, false, QStringLiteral("6—甲")}}},
        {QDate(2024, 2, 1), QStringLiteral("乙"), QString(),
         {{12, 7, 4, 5, false, QStringLiteral("2月")}, {13, 12, 2, 3, false, QStringLiteral("1—乙")}}},
        {QDate(2024, 1, 9), QStringLiteral("丙"), QStringLiteral("男"),
         {{14, 7, 4, 5, false, QStringLiteral("1月")}, {15, 14, 0, 1, false, QStringLiteral("9—丙")}}},
        {QDate(2023, 5, 2), QStringLiteral("丁"), QStringLiteral("男"),
         {{16, -1, 4, 5, false, QStringLiteral("2023年")}, {17, 16, 4, 5, false, QStringLiteral("5月")},
          {18, 17, 0, 1, false, QStringLiteral("2—丁")}}},
    };
    // Starts from the rows as they are and grows with each step, so the comparison also shows that
    // a save leaves the earlier rows unchanged.
    QList<TreeRow> expected = treeRows(w.store());
    for (const Step& step : steps) {
        w.fillHeader(step.name, step.sex, step.date);
        w.save();
        EXPECT_EQ(w.saveCaption(), ExamSave::kSaved);
        expected += step.appended;
        EXPECT_EQ(treeRows(w.store()), expected) << step.name.toStdString();
        RecordTreeModel* model = w.model();
        // Stops the test if the view's model is behind the table, since the loop below reads items
        // by index.
        ASSERT_EQ(model->nodeCount(), expected.size());
        for (const TreeRow& row : step.appended) {
            EXPECT_EQ(model->textOf(row.index), row.text);
            EXPECT_EQ(model->parentItemOf(row.index), row.parent);
            EXPECT_EQ(model->imageOf(row.index), row.image);
        }
    }
    // The last row added, 丁, is the selected one.
    EXPECT_EQ(w.find<RecordTreeView>(QStringLiteral("记录树型框"))->currentItem(), 18);
}

TEST(SaveWindow, AFailedSaveLeavesNoRowAndSaysSo)
{
    SaveWindow w(kLargeScreen, true);
    // Kept for an exact comparison after the failure; a row left over would show up as a
    // difference.
    const QList<TreeRow> before = treeRows(w.store());
    // The patient row cannot be written without its picture field, after
    // the year and month rows of a new year went in.
    ASSERT_TRUE(w.store().renameField(kPicture, QStringLiteral("旧图象")));
    // No row of 2025 exists, so the save has to write a year row and a month row before it comes
    // to the patient.
    w.fillHeader(QStringLiteral("甲"), QStringLiteral("男"), QDate(2025, 7, 1));
    w.save();
    EXPECT_EQ(w.saveCaption(), ExamSave::kFailed);
    // The tree must not show the year and month that were taken back.
    EXPECT_EQ(w.model()->nodeCount(), 11);
    // The field gets its own name back before the rows are compared and the save is repeated.
    ASSERT_TRUE(w.store().renameField(QStringLiteral("旧图象"), kPicture));
    EXPECT_EQ(treeRows(w.store()), before);
    EXPECT_TRUE(w.items(QStringLiteral("送检科室组合框")).size() == 0);

    // Right click sets the caption back; the next save works.
    rightClick(w.find<QPushButton>(QStringLiteral("记录备案按钮")));
    EXPECT_EQ(w.saveCaption(), ExamSave::kReady);
    // The page still holds the patient, so the second attempt needs no new input.
    w.save();
    EXPECT_EQ(w.saveCaption(), ExamSave::kSaved);
    // Three more rows: the year, the month and the patient.
    EXPECT_EQ(treeRows(w.store()).size(), before.size() + 3);
}

TEST(SaveWindow, NamesAreLearnedOnceAndTheSamePageSavedTwiceIsStoredTwice)
{
    // The lists start with one known name each: doctor 甲 under the department 外科, and the
    // examining doctor 丙.
    SaveWindow w(kSmallScreen, false,
                 {{settings::kDepartments, QStringLiteral("外科"), QStringLiteral("甲§")},
                  {settings::kDoctors, settings::kExaminingDoctors, QStringLiteral("丙§")}});
    w.fillHeader(QStringLiteral("某"), QStringLiteral("女"), QDate(2023, 6, 1));
    w.choose(QStringLiteral("送检科室组合框"), 0);
    w.typeInCombo(QStringLiteral("送检医师组合框"), QStringLiteral("乙"));
    w.typeInCombo(QStringLiteral("检查医师组合框"), QStringLiteral("丁"));
    // Two saves of an unchanged page give two patient records, but the second one finds the names
    // already in the lists and adds nothing.
    w.save();
    w.save();
    EXPECT_EQ(w.saveCaption(), ExamSave::kSaved);
    EXPECT_EQ(w.store().count({QStringLiteral("\"姓名\" = ?"), {QStringLiteral("某")}}), 2);
    // The new name goes behind the known one, so the order is that of learning: 甲, then 乙, and 乙
    // only once.
    EXPECT_EQ(w.setting(QStringLiteral("sjks"), QStringLiteral("外科")), QStringLiteral("甲§乙§"));
    EXPECT_EQ(w.setting(QStringLiteral("jcys"), QStringLiteral("jcysxm")), QStringLiteral("丙§丁§"));
    EXPECT_EQ(w.items(QStringLiteral("送检医师组合框")), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    EXPECT_EQ(w.items(QStringLiteral("检查医师组合框")), (QStringList{QStringLiteral("丙"), QStringLiteral("丁")}));
    EXPECT_EQ(w.items(QStringLiteral("送检科室组合框")), QStringList{QStringLiteral("外科")});

    // A second examining doctor in the same run: both stay in the key.
    w.typeInCombo(QStringLiteral("检查医师组合框"), QStringLiteral("戊"));
    w.save();
    // The third name is added to what the earlier saves of this run wrote and does not replace it.
    EXPECT_EQ(w.setting(QStringLiteral("jcys"), QStringLiteral("jcysxm")), QStringLiteral("丙§丁§戊§"));
    // A department the file cannot keep is stored with the record only.
    w.typeInCombo(QStringLiteral("送检科室组合框"), QStringLiteral("a=b"));
    w.save();
    EXPECT_EQ(w.saveCaption(), ExamSave::kSaved);
    // Reads the current row of the store, which is the one just saved.
    EXPECT_EQ(w.store().read(kDepartment).toString(), QStringLiteral("a=b"));
    EXPECT_EQ(w.items(QStringLiteral("送检科室组合框")), QStringList{QStringLiteral("外科")});
    // Reads the file itself, so neither a cut-off key nor any other trace of the name may have
    // been written.
    EXPECT_EQ(IniFile(w.ws->paths.settingsFile).keys(QStringLiteral("sjks")), QStringList{QStringLiteral("外科")});
}

TEST(SaveWindow, NewClearsThePatientAndKeepsTheRest)
{
    SaveWindow w(kLargeScreen);
    w.fillHeader(QStringLiteral("张三"), QStringLiteral("男"), QDate(2023, 6, 1));
    w.typeInCombo(QStringLiteral("送检科室组合框"), QStringLiteral("内科"));
    w.typeInCombo(QStringLiteral("检查医师组合框"), QStringLiteral("王五"));
    rightClick(w.find<QLabel>(QStringLiteral("岁标签")));
    w.window->findChild<QMenu*>(QStringLiteral("年龄单位右键"))->actions()[2]->trigger();
    ReportBoxes& reports = w.window->diagnosisPage()->reportBoxes();
    for (ReportBoxes::Box box : {ReportBoxes::Findings, ReportBoxes::Conclusion, ReportBoxes::Remark})
        reports.setText(box, QStringLiteral("文字"));
    QCheckBox* organ = w.window->diagnosisPage()->organPanel().box(compose::Carotid);
    ASSERT_TRUE(organ);
    // Clicks near the left edge at half height, where the check mark is, because the middle of a
    // wide box may lie beyond its text.
    QTest::mouseClick(organ, Qt::LeftButton, {}, QPoint(4, organ->height() / 2));
    ASSERT_TRUE(organ->isChecked());
    // Starts at -1 to tell three cases apart: never called, called for all pictures (0) and called
    // for the first one only (1).
    int cleared = -1;
    int grabs = 0;
    // Both callbacks write to local variables by reference, so they are meant for use within this
    // test only.
    w.window->examSave()->setPictureClearing([&](bool firstOnly) { cleared = firstOnly; });
    w.window->examSave()->setPictureGrab([&] { ++grabs; });
    w.save();
    ASSERT_EQ(w.saveCaption(), ExamSave::kSaved);

    w.click(QStringLiteral("新建按钮"));
    EXPECT_EQ(w.saveCaption(), ExamSave::kReady);
    for (const QString& box : {QStringLiteral("姓名编辑框"), QStringLiteral("性别编辑框"), QStringLiteral("年龄编辑框"),
                               QStringLiteral("地址编辑框")})
        EXPECT_EQ(w.text(box), QString()) << box.toStdString();
    for (ReportBoxes::Box box : {ReportBoxes::Findings, ReportBoxes::Conclusion, ReportBoxes::Remark})
        EXPECT_EQ(reports.text(box), QString());
    // The left click asks for all pictures to be cleared and starts no grab.
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(grabs, 0);
    EXPECT_FALSE(organ->isChecked());
    // The cursor waits in the name box for the next patient.
    EXPECT_TRUE(w.find(QStringLiteral("姓名编辑框"))->hasFocus());
    // Department, examiner, age unit and date usually stay the same from one patient to the next;
    // these four checks guard them against being cleared with the rest.
    EXPECT_EQ(w.text(QStringLiteral("送检科室组合框")), QStringLiteral("内科"));
    EXPECT_EQ(w.text(QStringLiteral("检查医师组合框")), QStringLiteral("王五"));
    EXPECT_EQ(w.text(QStringLiteral("岁标签")), QStringLiteral("天"));
    EXPECT_EQ(w.find<QDateTimeEdit>(QStringLiteral("检查日期框"))->date(), QDate(2023, 6, 1));

    // Right click: only the first picture cleared, then a grab.
    w.save();
    rightClick(w.find<QPushButton>(QStringLiteral("新建按钮")));
    EXPECT_EQ(w.saveCaption(), ExamSave::kReady);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(grabs, 1);
}

} // namespace
