// The main window prepared from a settings file: every list, size and
// preference it starts with; the reactions to page switches; the morning
// reminder about the desktop picture folder.
#include "compose/widgets/report_boxes.h"
#include "compose/widgets/diagnosis_page.h"
#include "app/window_preparation.h"
#include "capture/picture_folder.h"
#include "gui/window_fixture.h"
#include "preferences/workstation_settings.h"
#include "search/widgets/search_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace wolan;
using namespace wolan::test;

namespace {

// A null box gives an empty list instead of a crash, because the loop condition tests the pointer
// first. A missing control then shows as a failed list comparison, next to the failure that find()
// has already recorded.
QStringList itemsOf(QComboBox* box)
{
    QStringList items;
    for (int i = 0; box && i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The parameter is the screen height handed to WindowFixture, so each test body runs once per
// layout. Controls are looked up without their layout prefix, which find() adds.
class WindowPreparation : public ::testing::TestWithParam<int> {};

TEST_P(WindowPreparation, ControlsStartFromTheSettingsFile)
{
    WindowFixture w(GetParam());
    // Settings have to be in the file before start(), which opens the workstation and builds the
    // window from it. Under the departments section the key is the department's name. 外科 has an
    // empty value and is still expected in the lists.
    w.setSetting(settings::kDepartments, QStringLiteral("内科"), QStringLiteral("甲§"));
    w.setSetting(settings::kDepartments, QStringLiteral("外科"), QString());
    // § ends each name rather than separating two, so 王§李§ must give two doctors and no empty
    // third item.
    w.setSetting(settings::kDoctors, settings::kExaminingDoctors, QStringLiteral("王§李§"));
    w.setSetting(settings::kSet, settings::kReportFontSize, QStringLiteral("12"));
    w.setSetting(settings::kSet, settings::kReportTitle, QStringLiteral("某某医院超声报告单"));
    w.setSetting(settings::kSet, settings::kPaper, QStringLiteral("1"));
    w.setSetting(settings::kSet, settings::kReportType, QStringLiteral("1"));
    w.setSetting(settings::kSet, settings::kShowTemplateButton, QStringLiteral("显示"));
    w.setSetting(settings::kLogo, settings::kLogoShown, QStringLiteral("不显"));
    w.setSetting(settings::kAddress, settings::kAddressKind, QStringLiteral("1"));
    w.start();

    const QStringList departments = {QStringLiteral("内科"), QStringLiteral("外科")};
    for (const QString& box : {QStringLiteral("送检科室组合框"), QStringLiteral("送检科室设置组合框"),
                               QStringLiteral("送检科室选择组合框")})
        EXPECT_EQ(itemsOf(w.find<QComboBox>(box)), departments) << box.toStdString();
    // The export list carries one extra entry, 所有科, ahead of the departments, so its rows are
    // shifted by one against the other three boxes.
    EXPECT_EQ(itemsOf(w.find<QComboBox>(QStringLiteral("导出科组合框"))),
              QStringList({QStringLiteral("所有科"), QStringLiteral("内科"), QStringLiteral("外科")}));
    const QStringList doctors = {QStringLiteral("王"), QStringLiteral("李")};
    EXPECT_EQ(itemsOf(w.find<QComboBox>(QStringLiteral("检查医师组合框"))), doctors);
    EXPECT_EQ(itemsOf(w.find<QComboBox>(QStringLiteral("超声医师设置组合框"))), doctors);

    // The setting holds the point size itself while the box holds a row: 12 is expected at index
    // 3, counted from 0, and as the font size of the findings box.
    EXPECT_EQ(w.find<QComboBox>(QStringLiteral("字体大小组合框"))->currentIndex(), 3);
    EXPECT_EQ(w.find<QPlainTextEdit>(QStringLiteral("超声所见编辑框"))->font().pointSize(), 12);
    EXPECT_EQ(w.find<QLineEdit>(QStringLiteral("报告单标题编辑框"))->text(), QStringLiteral("某某医院超声报告单"));
    EXPECT_EQ(w.find<QComboBox>(QStringLiteral("报告纸张组合框"))->currentIndex(), 1);
    EXPECT_EQ(w.find<QComboBox>(QStringLiteral("报告类型组合框"))->currentIndex(), 1);
    EXPECT_TRUE(w.find<QCheckBox>(QStringLiteral("显示个人模板按钮选择框"))->isChecked());
    // Ticked at every start, whatever the logo setting holds.
    EXPECT_TRUE(w.find<QCheckBox>(QStringLiteral("显示标志选择框"))->isChecked());
    // The 不显 setting still takes effect although the box is ticked: no logo is loaded.
    EXPECT_TRUE(w.ws->logo.isNull());
    EXPECT_EQ(w.find<QLabel>(QStringLiteral("地址标签"))->text(), QStringLiteral("住院号"));
    EXPECT_EQ(w.find<QLabel>(QStringLiteral("地址标签"))->width(), 36);
    // The label's text and width are the same in both layouts; the position of the edit box beside
    // it is not.
    EXPECT_EQ(w.find<QLineEdit>(QStringLiteral("地址编辑框"))->x(), GetParam() == kSmallScreen ? 292 : 361);
    // Nothing was written back by the preparation.
    EXPECT_EQ(w.setting(settings::kSet, settings::kReportFontSize), QStringLiteral("12"));
    EXPECT_EQ(w.setting(settings::kLogo, settings::kLogoShown), QStringLiteral("不显"));
    // This test puts no pictures in the desktop folder, so the morning reminder has no cause to
    // appear, whatever the hour of the run.
    EXPECT_TRUE(w.dialogs.take().isEmpty());
}

TEST_P(WindowPreparation, TheSettingsPageStandsInsideItsPage)
{
    WindowFixture w(GetParam());
    w.start();
    w.window->setPagesUnlocked(true);
    w.window->setCurrentPage(MainWindow::SettingsPage);
    // Lets pending show and layout events run, so the positions read below are the final ones.
    QApplication::processEvents();
    QWidget* page = w.window->page(MainWindow::SettingsPage);
    const QStringList groups = {
        QStringLiteral("软件登录密码修改分组框"), QStringLiteral("超声检查医师增删分组框"),
        QStringLiteral("送检科室设置分组框"),     QStringLiteral("送检科室医师分组框"),
        QStringLiteral("报告单标题设置分组框"),   QStringLiteral("超声报告类型分组框"),
        QStringLiteral("报告单纸张大小分组框"),   QStringLiteral("输入字体大小分组框"),
        QStringLiteral("显示个人模板按钮选择框"), QStringLiteral("显示标志选择框"),
    };
    // Rectangles already checked. Comparing each control with those before it covers every pair
    // once: 10 controls make 45 pairs.
    QList<QRect> placed;
    for (const QString& name : groups) {
        QWidget* control = w.find(name);
        ASSERT_TRUE(control);
        EXPECT_TRUE(control->isVisible()) << name.toStdString();
        // A widget's own position is relative to its parent, so it is mapped to the page to make
        // all rectangles comparable.
        const QRect inPage(control->mapTo(page, QPoint(0, 0)), control->size());
        EXPECT_TRUE(page->rect().contains(inPage)) << name.toStdString();
        for (const QRect& other : placed)
            EXPECT_FALSE(other.intersects(inPage)) << name.toStdString();
        placed << inPage;
    }
    if (GetParam() == kSmallScreen) {
        // As designed, in window coordinates.
        QWidget* title = w.find(QStringLiteral("报告单标题设置分组框"));
        EXPECT_EQ(title->mapTo(w.window.get(), QPoint(0, 0)), QPoint(48, 358));
        EXPECT_EQ(title->size(), QSize(892, 60));
        QWidget* logo = w.find(QStringLiteral("显示标志选择框"));
        EXPECT_EQ(logo->mapTo(w.window.get(), QPoint(0, 0)), QPoint(680, 644));
    }
}

TEST_P(WindowPreparation, PageSwitches)
{
    WindowFixture w(GetParam());
    w.start();
    w.window->setPagesUnlocked(true);
    w.window->setCurrentPage(MainWindow::RecordPage);
    // Focus is read after the events have run; it also needs an active window, which start() waits
    // for.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.window->searchPanel()->results());

    // The paper list shows the flag whenever the settings page comes up.
    auto* paper = w.find<QComboBox>(QStringLiteral("报告纸张组合框"));
    // The flag is changed behind the box while another page is up, so the new index can come only
    // from the switch.
    w.ws->settings->setA4Paper(true);
    w.window->setCurrentPage(MainWindow::SettingsPage);
    EXPECT_EQ(paper->currentIndex(), 1);
    // Leaves the settings page first, so that returning to it is a real page change.
    w.window->setCurrentPage(MainWindow::DiagnosisPage);
    w.ws->settings->setA4Paper(false);
    w.window->setCurrentPage(MainWindow::SettingsPage);
    EXPECT_EQ(paper->currentIndex(), 0);

    // Every switch clears the hint line.
    w.window->setHint(QStringLiteral("提示"));
    w.window->setCurrentPage(MainWindow::HelpPage);
    EXPECT_TRUE(w.window->hintLine().text().isEmpty());
}

TEST_P(WindowPreparation, TheMorningReminderAboutTheDesktopPictures)
{
    WindowFixture w(GetParam());
    const QString folder = capture::pictureFolder(w.dir.desktop());
    // The picture lies one level down, so the reminder appears only if subfolders are counted in
    // the size.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/旧")));
    QFile big(folder + QStringLiteral("/旧/大.bmp"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(150) * 1048576)); // sparse: costs no disk
    big.close();
    w.start();
    // Keeps the event loop running for 50 ms, so a reminder raised after start() has returned is
    // caught too.
    QTest::qWait(50);
    const QList<ShownDialog> shown = w.dialogs.take();
    // The start uses the real clock, so the expectation follows it: hours 0 to 9 remind, up to
    // 09:59:59.
    if (QTime::currentTime().hour() <= 9) {
        // Any morning time yields the same text, so a fixed 9:00 serves for the expected message.
        EXPECT_EQ(shown, QList<ShownDialog>{message(QStringLiteral("提示"), morningPictureWarning(folder, QTime(9, 0)),
                                                    UserDialogs::Icon::None)});
    } else {
        EXPECT_TRUE(shown.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WindowPreparation, ::testing::Values(kSmallScreen, kLargeScreen),
                         [](const auto& info) { return info.param == kSmallScreen ? "Small" : "Large"; });

struct ReminderCase {
    qint64 bytes; // 0: no folder
    QTime now;
    bool reminded;
};

TEST(MorningReminder, SizeAndHour)
{
    // The size is compared as rounded to one decimal. 0.05 MB is 52428.8 bytes, so 52428 bytes
    // under 150 MB is 149.9500008, shown as 150.0, while 60000 under is 149.943, shown as 149.9.
    const QList<ReminderCase> cases = {
        {qint64(150) * 1048576, QTime(9, 59, 59), true},
        {qint64(150) * 1048576, QTime(10, 0), false},
        {qint64(150) * 1048576, QTime(0, 0), true},
        {qint64(150) * 1048576 - 52428, QTime(8, 0), true},  // just over 149.95 MB shows as 150.0
        {qint64(150) * 1048576 - 60000, QTime(8, 0), false}, // 149.9 MB
        {0, QTime(8, 0), false},
    };
    for (const ReminderCase& c : cases) {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("超声检查图片"));
        // With 0 bytes the folder is not created at all, and a missing folder must give an empty
        // text.
        if (c.bytes > 0) {
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/a.bmp"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(c.bytes));
        }
        // The hour is passed in, so these cases do not depend on when the test runs.
        const QString text = morningPictureWarning(folder, c.now);
        EXPECT_EQ(!text.isEmpty(), c.reminded) << c.bytes << " " << c.now.toString().toStdString();
        if (c.reminded) {
            EXPECT_EQ(text, QStringLiteral("电脑桌面“超声检查图片”文件夹中图片过多，建议闲暇时手动清理。\r\n"
                                           "删除此文件夹中的图片不影响数据库已记录的报告单图片。"));
        }
    }
}

} // namespace
