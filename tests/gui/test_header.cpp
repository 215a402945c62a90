// The diagnosis page's patient header in the real window: the sex box and
// its label, the age unit menu, the address label placed by its caption,
// the referring doctors following the department, the hints, and the save
// button's caption going back to "记录备案" on the edits that count.
#include "compose/widgets/exam_save.h"
#include "gui/save_window.h"

#include <QMenu>
#include <QPlainTextEdit>

using namespace wolan;
using namespace wolan::test;

namespace {

// The parameter is the screen height, which picks the layout. The tests below that use it run once
// per layout, while the plain TESTs further down build their own windows.
class HeaderTest : public ::testing::TestWithParam<int> {};

TEST_P(HeaderTest, SexBoxAndLabelClicks)
{
    DiagnosisWindow w(GetParam());
    auto* sex = w.find<QLineEdit>(QStringLiteral("性别编辑框"));
    auto* label = w.find<QLabel>(QStringLiteral("性别标签"));
    ASSERT_TRUE(sex && label);

    // Focus into the empty box gives "男".
    w.find<QLineEdit>(QStringLiteral("姓名编辑框"))->setFocus();
    // The box is entered with a real Tab key, so this also needs the sex box to follow the name
    // box in the tab order. The box must still be empty here, since the default is expected only
    // then.
    QTest::keyClick(w.find<QLineEdit>(QStringLiteral("姓名编辑框")), Qt::Key_Tab);
    EXPECT_EQ(sex->text(), QStringLiteral("男"));

    struct Step {
        QWidget* target;
        bool doubleClick;
        QString before, after;
    };
    // Each row sets its own starting text, so no row depends on the one before. A single click on
    // "男" gives "女". Other starting texts, such as the empty one or "某", give "男".
    const Step steps[] = {
        {label, false, QStringLiteral("男"), QStringLiteral("女")},
        {label, false, QStringLiteral("女"), QStringLiteral("男")},
        {sex, false, QStringLiteral("男"), QStringLiteral("女")},
        {sex, false, QString(), QStringLiteral("男")},
        {label, false, QStringLiteral("某"), QStringLiteral("男")},
        {label, true, QStringLiteral("男"), QStringLiteral("女")},
        {sex, true, QStringLiteral("男"), QStringLiteral("女")},
        {sex, true, QStringLiteral("女"), QStringLiteral("女")},
    };
    for (const Step& step : steps) {
        sex->setText(step.before);
        // A double click reaches the control as a single click first, and that click has its own
        // effect. From "男" the first click already gives "女". If the double click merely swapped
        // once more, "男" would come back, so it has to set "女" whatever the first click left.
        if (step.doubleClick) {
            // As the mouse delivers it: press, release, double click, release.
            QTest::mouseClick(step.target, Qt::LeftButton);
            QTest::mouseDClick(step.target, Qt::LeftButton);
        } else {
            QTest::mouseClick(step.target, Qt::LeftButton);
        }
        // The rows share this one check, so the message carries the starting text, the kind of
        // click and the control to tell which row failed.
        EXPECT_EQ(sex->text(), step.after) << step.before.toStdString() << (step.doubleClick ? " double" : " single")
                                           << (step.target == sex ? " box" : " label");
    }
}

TEST_P(HeaderTest, AgeUnitMenuOnTheAgeLabelAndTheUnitLabel)
{
    DiagnosisWindow w(GetParam());
    auto* unit = w.find<QLabel>(QStringLiteral("岁标签"));
    ASSERT_EQ(unit->text(), QStringLiteral("岁"));
    // One menu serves both labels. It is looked up from the window by its object name, so renaming
    // it breaks this test and the caption test at the end.
    auto* menu = w.window->findChild<QMenu*>(QStringLiteral("年龄单位右键"));
    ASSERT_TRUE(menu);
    QStringList captions;
    for (QAction* action : menu->actions())
        captions << action->text();
    // The order matters as well as the words, because the steps below pick entries by position: 1
    // is "月" and 2 is "天".
    EXPECT_EQ(captions, (QStringList{QStringLiteral("岁"), QStringLiteral("月"), QStringLiteral("天")}));

    rightClick(w.find<QLabel>(QStringLiteral("年龄标签")));
    ASSERT_TRUE(menu->isVisible());
    menu->actions()[2]->trigger();
    // Triggering an action from code does not close the popup. Without hiding it, the next
    // visibility check would pass on the menu left over from this opening.
    menu->hide();
    EXPECT_EQ(unit->text(), QStringLiteral("天"));
    rightClick(unit);
    ASSERT_TRUE(menu->isVisible());
    menu->actions()[1]->trigger();
    menu->hide();
    EXPECT_EQ(unit->text(), QStringLiteral("月"));
    // A right click on the age box opens nothing.
    rightClick(w.find<QLineEdit>(QStringLiteral("年龄编辑框")));
    // This means something only because the menu was hidden after the previous choice.
    EXPECT_FALSE(menu->isVisible());
}

TEST_P(HeaderTest, HintsOverTheHeader)
{
    DiagnosisWindow w(GetParam());
    HintLine& hints = w.window->hintLine();
    const auto hover = [&](const QString& name) {
        // A marker text goes in first, so a hint left by the previous control cannot pass for this
        // one's answer, and a control that leaves the line untouched shows up as "x".
        hints.setHint(QStringLiteral("x"));
        QTest::mouseMove(w.find(name), QPoint(3, 3));
        QWidget* control = w.find(name);
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), control->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // sendEvent returns only after the control has handled the move, so the hint line can be
        // read at once without waiting.
        QApplication::sendEvent(control, &move);
        return hints.text();
    };
    EXPECT_EQ(hover(QStringLiteral("性别标签")),
              QStringLiteral("单击<性别>标签，性别输入框内容在男/女之间互换，双击<性别>标签只显示“女”。"));
    EXPECT_EQ(hover(QStringLiteral("性别编辑框")),
              QStringLiteral("单击性别输入框，性别输入框内容在男/女之间互换，双击性别输入框只显示“女”。"));
    // The label, the box and the unit share one hint, although only the two labels open the menu.
    for (const QString& name : {QStringLiteral("年龄标签"), QStringLiteral("年龄编辑框"), QStringLiteral("岁标签")})
        EXPECT_EQ(hover(name), QStringLiteral("右击<年龄>标签，年龄单位可选择岁/月/天。"));
    EXPECT_EQ(hover(QStringLiteral("地址编辑框")),
              QStringLiteral("右击<地址>标签，可选择“地址/住院号/门诊号/床号/部位”等标题。"));
    EXPECT_EQ(hover(QStringLiteral("科室标签")), QStringLiteral("每个送检科室只需输入一次，之后可在下拉列表中选择。"));
    EXPECT_EQ(hover(QStringLiteral("送检医师组合框")),
              QStringLiteral("指定送检科室后，科室中医师名单自动呈现在下拉列表中，新名单只需输入一次。"));
    EXPECT_EQ(hover(QStringLiteral("检查医师组合框")),
              QStringLiteral("每个检查医师姓名只需输入一次，之后可在下拉列表中选择。"));
    EXPECT_EQ(hover(QStringLiteral("新建按钮")),
              QStringLiteral("左键单击<新建>按钮只初始化不截图，右键单击<新建>按钮则初始化并截图。"));
    EXPECT_EQ(hover(QStringLiteral("记录备案按钮")),
              QStringLiteral("当<记录备案>按钮标题为“记录成功！”或“记录失败！”时，右击可把标题恢复为“记录备案”。"));
    // A control without a hint of its own must clear the line, not leave the last hint standing:
    // the marker "x" has to be gone.
    EXPECT_EQ(hover(QStringLiteral("姓名编辑框")), QString());
}

INSTANTIATE_TEST_SUITE_P(Layouts, HeaderTest, ::testing::Values(kSmallScreen, kLargeScreen),
                         [](const auto& info) { return info.param == kSmallScreen ? "Small" : "Large"; });

TEST(HeaderAddress, TheAddressLabelIsPlacedByItsStoredKind)
{
    // Positions and widths are in pixels, as geometry() gives them within each control's parent.
    struct Case {
        int screen;
        QString kind, caption;
        int labelWidth, addressLeft, addressWidth, departmentLabelLeft, departmentLeft, departmentWidth;
    };
    // The three-character captions need a label 10 pixels wider, and the layouts find the room
    // differently. In the small one the address and department move right and the department box
    // gives up the width: 404 + 92 and 414 + 82 both end at 496. In the large one the address box
    // shrinks, 351 + 100 and 361 + 90 both ending at 451, and the department stays put. The
    // unknown kind "9" has no caption but is placed like the wide ones.
    const Case cases[] = {
        {kSmallScreen, QStringLiteral("0"), QStringLiteral("地址"), 26, 282, 94, 378, 404, 92},
        {kSmallScreen, QStringLiteral("1"), QStringLiteral("住院号"), 36, 292, 94, 388, 414, 82},
        {kSmallScreen, QStringLiteral("2"), QStringLiteral("门诊号"), 36, 292, 94, 388, 414, 82},
        {kSmallScreen, QStringLiteral("3"), QStringLiteral("床号"), 26, 282, 94, 378, 404, 92},
        {kSmallScreen, QStringLiteral("9"), QString(), 36, 292, 94, 388, 414, 82},
        {kLargeScreen, QStringLiteral("4"), QStringLiteral("部位"), 26, 351, 100, 455, 483, 137},
        {kLargeScreen, QStringLiteral("1"), QStringLiteral("住院号"), 36, 361, 90, 455, 483, 137},
    };
    for (const Case& c : cases) {
        // Each case gets a new window, with the stored kind handed over when it is built.
        DiagnosisWindow w(c.screen, false, {{settings::kAddress, settings::kAddressKind, c.kind}});
        auto* label = w.find<QLabel>(QStringLiteral("地址标签"));
        const QRect address = w.find(QStringLiteral("地址编辑框"))->geometry();
        const QRect departmentLabel = w.find(QStringLiteral("科室标签"))->geometry();
        const QRect department = w.find(QStringLiteral("送检科室组合框"))->geometry();
        const std::string what = c.kind.toStdString() + (c.screen == kSmallScreen ? " small" : " large");
        EXPECT_EQ(label->text(), c.caption) << what;
        EXPECT_EQ(label->width(), c.labelWidth) << what;
        EXPECT_EQ(address.left(), c.addressLeft) << what;
        EXPECT_EQ(address.width(), c.addressWidth) << what;
        EXPECT_EQ(departmentLabel.left(), c.departmentLabelLeft) << what;
        EXPECT_EQ(department.left(), c.departmentLeft) << what;
        EXPECT_EQ(department.width(), c.departmentWidth) << what;
        EXPECT_LE(label->geometry().right(), address.left()) << what;
        // QRect::right() is left + width - 1, the last pixel inside. For the first case that is
        // 282 + 94 - 1 = 375, clear of the department label at 378.
        EXPECT_LT(address.right(), departmentLabel.left()) << what;
    }
}

TEST(HeaderDepartment, TheDoctorListFollowsTheDepartment)
{
    // Each doctor's name ends with "§", so "甲§乙§" must give two entries and no empty third one.
    // "眼科" is a known department with no doctors stored.
    DiagnosisWindow w(kSmallScreen, false,
                      {{settings::kDepartments, QStringLiteral("内科"), QStringLiteral("甲§乙§")},
                       {settings::kDepartments, QStringLiteral("外科"), QStringLiteral("丙§")},
                       {settings::kDepartments, QStringLiteral("眼科"), QString()},
                       {settings::kSet, settings::kPaper, QStringLiteral("1")}});
    const QString departments = QStringLiteral("送检科室组合框"), doctors = QStringLiteral("送检医师组合框");
    EXPECT_EQ(w.items(departments), (QStringList{QStringLiteral("内科"), QStringLiteral("外科"), QStringLiteral("眼科")}));
    EXPECT_EQ(w.text(departments), QString());
    EXPECT_TRUE(w.items(doctors).isEmpty());

    // Chosen from the list: the doctors of that department, none chosen.
    w.choose(departments, 0);
    EXPECT_EQ(w.items(doctors), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    EXPECT_EQ(w.text(doctors), QString());
    EXPECT_EQ(w.window->hintLine().text(),
              QStringLiteral("当前用A4纸打印报告，若需16开纸打印请右击<打印报告>按钮或到设置标签页进行设置。"));
    w.choose(doctors, 1);
    EXPECT_EQ(w.text(doctors), QStringLiteral("乙"));
    // The same department chosen again keeps the doctor typed; another one empties it.
    w.choose(departments, 0);
    // Choosing the current department again must not count as a change, or the doctor picked just
    // before would be lost.
    EXPECT_EQ(w.text(doctors), QStringLiteral("乙"));
    w.choose(departments, 1);
    EXPECT_EQ(w.items(doctors), QStringList{QStringLiteral("丙")});
    EXPECT_EQ(w.text(doctors), QString());

    // Typed: a known department refills the list, an unknown one empties it.
    w.typeInCombo(doctors, QStringLiteral("某医师"));
    // The blank inside the typed name is deliberate: "内 科" must still find the stored "内科".
    w.typeInCombo(departments, QStringLiteral("内 科"));
    EXPECT_EQ(w.items(doctors), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    w.typeInCombo(departments, QStringLiteral("新科"));
    EXPECT_TRUE(w.items(doctors).isEmpty());
    // Typing a department changes only the list and leaves the doctor's text alone, unlike
    // choosing another department from the list, which empties it.
    EXPECT_EQ(w.text(doctors), QStringLiteral("某医师"));
    w.typeInCombo(departments, QStringLiteral("眼科"));
    // An empty stored value must give no entries at all, not one blank entry.
    EXPECT_TRUE(w.items(doctors).isEmpty());
}

TEST(HeaderCaption, EditsThatCountSetTheCaptionBack)
{
    DiagnosisWindow w(kLargeScreen);
    ExamSave* save = w.window->examSave();
    ASSERT_TRUE(save);
    auto* button = w.find<QPushButton>(QStringLiteral("记录备案按钮"));
    // The failed caption is set directly, with no save attempted. Starting from it each time lets
    // one check tell both outcomes apart: back to ready, or still failed.
    const auto failAgain = [&] {
        button->setText(ExamSave::kFailed);
    };
    struct Edit {
        const char* what;
        std::function<void()> run;
        bool resets;
    };
    // The edits run in order on one window and their effects add up, so a new row must really
    // change something given what the earlier rows left. The last two rows are the ones that must
    // leave the caption alone.
    const Edit edits[] = {
        {"name typed", [&] { w.typeInto(QStringLiteral("姓名编辑框"), QStringLiteral("张")); }, true},
        {"sex clicked", [&] { QTest::mouseClick(w.find(QStringLiteral("性别标签")), Qt::LeftButton); }, true},
        {"age typed", [&] { w.typeInto(QStringLiteral("年龄编辑框"), QStringLiteral("3")); }, true},
        {"address typed", [&] { w.typeInto(QStringLiteral("地址编辑框"), QStringLiteral("x")); }, true},
        {"department typed", [&] { w.typeInCombo(QStringLiteral("送检科室组合框"), QStringLiteral("内")); }, true},
        {"referrer typed", [&] { w.typeInCombo(QStringLiteral("送检医师组合框"), QStringLiteral("甲")); }, true},
        {"examiner typed", [&] { w.typeInCombo(QStringLiteral("检查医师组合框"), QStringLiteral("乙")); }, true},
        {"date changed", [&] {
             // Moving back from the date shown guarantees a different date, whatever day the test
             // runs.
             auto* date = w.find<QDateTimeEdit>(QStringLiteral("检查日期框"));
             date->setDate(date->date().addDays(-1));
         }, true},
        {"right click on the button", [&] { rightClick(button); }, true},
        {"findings typed", [&] {
             // A text edit takes mouse input on its viewport, so the click goes there, while the
             // typing goes to the box itself.
             auto* box = w.find<QPlainTextEdit>(QStringLiteral("超声所见编辑框"));
             QTest::mouseClick(box->viewport(), Qt::LeftButton);
             typeText(box, QStringLiteral("肝"));
         }, false},
        {"unit changed", [&] {
             rightClick(w.find<QLabel>(QStringLiteral("岁标签")));
             auto* menu = w.window->findChild<QMenu*>(QStringLiteral("年龄单位右键"));
             menu->actions()[1]->trigger();
             menu->hide();
         }, false},
    };
    for (const Edit& edit : edits) {
        failAgain();
        edit.run();
        EXPECT_EQ(button->text(), edit.resets ? ExamSave::kReady : ExamSave::kFailed) << edit.what;
    }
}

} // namespace
