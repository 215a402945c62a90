// The report preferences on the settings page of the real window: title,
// report type, paper, font size, the template button and logo check boxes
// with the logo window, the address kinds of the diagnosis page and the
// small-layout gesture. Each choice is checked in the settings file and in
// its effect.
#include "compose/widgets/diagnosis_page.h"
#include "records/widgets/exam_header.h"
#include "preferences/widgets/logo_window.h"
#include "compose/widgets/report_boxes.h"
#include "report/widgets/report_preference_groups.h"
#include "report/widgets/report_printing.h"
#include "gui/window_fixture.h"
#include "platform/builtin_pictures.h"
#include "platform/jpeg.h"
#include "support/files.h"
#include "support/gui_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace wolan;
using namespace wolan::test;

namespace {

// First argument of setting(): the section of the settings file, with the key second. The logo
// section is written in capitals, while one of its keys is the same letters in lower case.
const QString kSet = QStringLiteral("set");
const QString kLogo = QStringLiteral("BZTP");

// The constructor already opens the settings page, so a test can look up its controls in the next
// line.
struct SettingsWindow : WindowFixture {
    explicit SettingsWindow(int screenHeight) : WindowFixture(screenHeight) { open(); }
    // No login is done here. The pages are unlocked by hand before the switch to the settings
    // page, and processEvents() lets pending layout and show events finish before a test sends
    // keys or clicks.
    void open()
    {
        start();
        window->setPagesUnlocked(true);
        window->setCurrentPage(MainWindow::SettingsPage);
        QApplication::processEvents();
    }
    // Stands for closing the program and starting it again on the same settings file. Tests look
    // their controls up again afterwards and keep no widget pointer from before the call.
    void reopen()
    {
        stop();
        open();
    }
    // An item chosen with the keyboard, as a user steps through a closed list.
    void choose(const QString& name, int item)
    {
        // A failing ASSERT leaves only this helper; the calling test goes on with its next line.
        auto* box = find<QComboBox>(name);
        ASSERT_TRUE(box);
        box->setFocus();
        // The sign gives the direction and the size the number of key presses: from item 1 to item
        // 4 it is 3, so three times Down; from 1 to 0 it is -1, so one Up. Items in between become
        // current on the way, so the last one must win in the settings file.
        const int steps = item - box->currentIndex();
        for (int i = 0; i < std::abs(steps); ++i)
            QTest::keyClick(box, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        // Catches a list that is too short or a key that went elsewhere, before the caller blames
        // the setting.
        ASSERT_EQ(box->currentIndex(), item);
    }
    QCheckBox* logoBox() { return find<QCheckBox>(QStringLiteral("显示标志选择框")); }
    LogoWindow* logoWindow() { return window->preferenceGroups()->logoWindow(); }
    // Empties the findings box first, so the text returned comes from this press of the button
    // alone. The window stays on the diagnosis page, and a caller that wants to use choose() next
    // has to switch back to the settings page.
    QString composedFindings()
    {
        ReportBoxes& boxes = window->diagnosisPage()->reportBoxes();
        boxes.setText(ReportBoxes::Findings, QString());
        window->setCurrentPage(MainWindow::DiagnosisPage);
        find<QPushButton>(QStringLiteral("快速描述按钮"))->click();
        return boxes.text(ReportBoxes::Findings);
    }
    // Asks the printing side anew at each call and returns a copy, so a check sees the state after
    // the last change, not one kept from before.
    report::ReportPreferences reportPreferences() { return window->printing()->preferences(); }
};

// The parameter is the screen height. It picks the small or the large layout when a test builds
// its SettingsWindow.
class ReportPreferences : public ::testing::TestWithParam<int> {};

TEST_P(ReportPreferences, TheTitleLosesItsBlanksAndAnEmptyTitleFallsBack)
{
    SettingsWindow w(GetParam());
    auto* box = w.find<QLineEdit>(QStringLiteral("报告单标题编辑框"));
    EXPECT_EQ(box->text(), QStringLiteral("XX医院超声影像报告单"));

    // The blanks stand in front, in the middle and at the end, and the last one is a full-width
    // blank. Stripping only the ends or only ASCII blanks would not give the title expected below.
    box->setText(QStringLiteral("  某某医院 超声报告单　"));
    w.click(QStringLiteral("报告单标题按钮"));
    // take() hands over the dialogs and empties the list, so the second take() further down sees
    // the second message alone.
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{message(QStringLiteral("提示"), QStringLiteral("报告单标题设置成功"),
                                                           UserDialogs::Icon::None)});
    EXPECT_EQ(w.setting(kSet, QStringLiteral("bgdbt")), QStringLiteral("某某医院超声报告单"));
    EXPECT_EQ(w.reportPreferences().title, QStringLiteral("某某医院超声报告单"));
    // Only the stored title is cleaned; the edit box keeps what was typed.
    EXPECT_EQ(box->text(), QStringLiteral("  某某医院 超声报告单　"));

    // Half-width and full-width blanks only, which leaves nothing after cleaning and leads to the
    // fallback title.
    box->setText(QStringLiteral(" 　 "));
    w.click(QStringLiteral("报告单标题按钮"));
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{message(QStringLiteral("提示"), QStringLiteral("报告单标题：超声影像报告单 "),
                                                           UserDialogs::Icon::None)});
    // QString() compares equal to an empty text, so this holds both for a key that is missing and
    // for one with no value.
    EXPECT_EQ(w.setting(kSet, QStringLiteral("bgdbt")), QString());
    EXPECT_EQ(w.reportPreferences().title, QStringLiteral("超声影像报告单"));

    // Two different defaults are at work: the button falls back to the title without a hospital
    // for the rest of the run, while a start with an empty setting offers the one beginning with
    // XX医院 again.
    w.reopen();
    EXPECT_EQ(w.find<QLineEdit>(QStringLiteral("报告单标题编辑框"))->text(), QStringLiteral("XX医院超声影像报告单"));
    EXPECT_EQ(w.reportPreferences().title, QStringLiteral("XX医院超声影像报告单"));
}

TEST_P(ReportPreferences, TheReportTypeDecidesTheNextComposition)
{
    SettingsWindow w(GetParam());
    // One organ has to be ticked, so that the composition has something to describe.
    leftClick(w.find<QCheckBox>(QStringLiteral("胆囊选择框")));
    // Shows that the default type does mention CDFI; without this the check for its absence below
    // would prove nothing.
    ASSERT_TRUE(w.composedFindings().contains(QStringLiteral("CDFI")));

    // composedFindings() left the window on the diagnosis page, and the combo box needs the
    // keyboard focus on its own page.
    w.window->setCurrentPage(MainWindow::SettingsPage);
    w.choose(QStringLiteral("报告类型组合框"), 1);
    EXPECT_EQ(w.setting(kSet, QStringLiteral("bgdlx")), QStringLiteral("1"));
    const QString bMode = w.composedFindings();
    // An empty text would also lack CDFI, so the composition has to yield something first.
    EXPECT_FALSE(bMode.isEmpty());
    EXPECT_FALSE(bMode.contains(QStringLiteral("CDFI"))) << bMode.toStdString();

    w.window->setCurrentPage(MainWindow::SettingsPage);
    w.choose(QStringLiteral("报告类型组合框"), 0);
    // Type 0 reads back as an empty value, not as "0", and the restart below still has to select
    // item 0 from it.
    EXPECT_EQ(w.setting(kSet, QStringLiteral("bgdlx")), QString());
    EXPECT_TRUE(w.composedFindings().contains(QStringLiteral("CDFI")));
    w.reopen();
    EXPECT_EQ(w.find<QComboBox>(QStringLiteral("报告类型组合框"))->currentIndex(), 0);
}

TEST_P(ReportPreferences, PaperFromTheListWritesTheSettingAndHints)
{
    SettingsWindow w(GetParam());
    auto* paper = w.find<QComboBox>(QStringLiteral("报告纸张组合框"));
    EXPECT_EQ(paper->itemText(1), QStringLiteral(" A4纸"));
    EXPECT_EQ(paper->currentIndex(), 0);
    w.choose(QStringLiteral("报告纸张组合框"), 1);
    EXPECT_EQ(w.setting(kSet, QStringLiteral("bgdzz")), QStringLiteral("1"));
    // The typed accessor has to agree with the raw key read in the line before.
    EXPECT_TRUE(w.ws->settings->a4Paper());
    // The hint names the paper now in use first and the other one as the alternative, so both
    // names swap when the choice does.
    EXPECT_EQ(w.window->hintLine().text(),
              QStringLiteral("当前用A4纸打印报告，若需16开纸打印请右击<打印报告>按钮或到设置标签页进行设置。"));
    w.choose(QStringLiteral("报告纸张组合框"), 0);
    EXPECT_EQ(w.setting(kSet, QStringLiteral("bgdzz")), QString());
    EXPECT_EQ(w.window->hintLine().text(),
              QStringLiteral("当前用16开纸打印报告，若需A4纸打印请右击<打印报告>按钮或到设置标签页进行设置。"));
}

TEST_P(ReportPreferences, FontSizeChangesTheThreeBoxesAtOnceAndFollowsTheMenu)
{
    SettingsWindow w(GetParam());
    auto* sizes = w.find<QComboBox>(QStringLiteral("字体大小组合框"));
    // Item 1 is selected without a stored size, so choose() below goes three items down.
    EXPECT_EQ(sizes->currentIndex(), 1);
    w.choose(QStringLiteral("字体大小组合框"), 4);
    EXPECT_EQ(sizes->currentText(), QStringLiteral("四号 14磅"));
    // The point size is stored, not the item number: item 4 gives 14.
    EXPECT_EQ(w.setting(kSet, QStringLiteral("ztdx")), QStringLiteral("14"));
    ReportBoxes& boxes = w.window->diagnosisPage()->reportBoxes();
    // Reads the fonts of the edits themselves, without a restart or a change of page in between.
    for (auto box : {ReportBoxes::Findings, ReportBoxes::Conclusion, ReportBoxes::Remark})
        EXPECT_EQ(boxes.edit(box)->font().pointSize(), 14) << int(box);
    // The template fonts are not touched.
    EXPECT_EQ(w.setting(kSet, QStringLiteral("mbjztdx")), QString());

    // The boxes' own menu moves the list.
    boxes.setInputFontSize(9, true, true);
    // This is the opposite direction: 9 points set on the boxes is the first item of the list, so
    // the combo box has to move from item 4 to item 0 by itself.
    EXPECT_EQ(sizes->currentIndex(), 0);
}

TEST_P(ReportPreferences, TheTemplateButtonBoxSetsTheMode)
{
    SettingsWindow w(GetParam());
    auto* tick = w.find<QCheckBox>(QStringLiteral("显示个人模板按钮选择框"));
    EXPECT_FALSE(tick->isChecked());
    // The button belongs to another page, and the same pointer serves both checks because the
    // window is not reopened between them.
    QToolButton* button = w.window->diagnosisPage()->reportBoxes().templateButton();
    tick->click();
    EXPECT_EQ(w.setting(kSet, QStringLiteral("xsanniu")), QStringLiteral("显示"));
    // isVisible() is false for a widget on a hidden page, whatever its own state, so the diagnosis
    // page has to be the current one.
    w.window->setCurrentPage(MainWindow::DiagnosisPage);
    EXPECT_TRUE(button->isVisible());
    w.window->setCurrentPage(MainWindow::SettingsPage);
    tick->click();
    // Switching off writes a word of its own and does not clear the key.
    EXPECT_EQ(w.setting(kSet, QStringLiteral("xsanniu")), QStringLiteral("默认"));
    // Without this switch the check below would hold merely because the page is hidden.
    w.window->setCurrentPage(MainWindow::DiagnosisPage);
    EXPECT_FALSE(button->isVisible());
    w.reopen();
    EXPECT_FALSE(w.find<QCheckBox>(QStringLiteral("显示个人模板按钮选择框"))->isChecked());
}

TEST_P(ReportPreferences, LogoOffAndBackOn)
{
    SettingsWindow w(GetParam());
    // With nothing chosen yet the box is ticked and the reports carry a logo.
    EXPECT_TRUE(w.logoBox()->isChecked());
    EXPECT_FALSE(w.reportPreferences().logo.isNull());

    w.logoBox()->click();
    EXPECT_EQ(w.setting(kLogo, QStringLiteral("bztp")), QStringLiteral("不显"));
    EXPECT_TRUE(w.reportPreferences().logo.isNull());
    EXPECT_EQ(w.reportPreferences().logoChoice, QStringLiteral("不显"));
    // Unticking must not open the logo window; that belongs to ticking and to the right click.
    EXPECT_EQ(w.logoWindow(), nullptr);

    // After a restart the box is ticked again, and still no logo.
    w.reopen();
    // The tick does not mirror the stored choice after a start. That is why a single click cannot
    // bring the logo back: it only unticks the box.
    EXPECT_TRUE(w.logoBox()->isChecked());
    EXPECT_TRUE(w.reportPreferences().logo.isNull());

    // Unticking and ticking opens the logo window, which brings the offered
    // logo back at once.
    w.logoBox()->click();
    w.logoBox()->click();
    ASSERT_TRUE(w.logoWindow());
    EXPECT_TRUE(w.logoWindow()->isVisible());
    EXPECT_TRUE(w.logoWindow()->defaultRadio()->isChecked());
    EXPECT_FALSE(w.logoWindow()->ownRadio()->isChecked());
    EXPECT_EQ(w.setting(kLogo, QStringLiteral("bztp")), QStringLiteral("默认"));
    // QImage compares size and pixels, so this shows that the built-in picture is in use, not just
    // some picture.
    EXPECT_EQ(w.reportPreferences().logo, jpeg::decode(pictures::defaultLogoJpeg()));
    EXPECT_FALSE(w.logoWindow()->pictureBox()->pixmap().isNull());
    EXPECT_EQ(w.logoWindow()->height(), 143);

    // Closing it ticks the box again.
    w.logoBox()->setChecked(false);
    // The box was unticked by setChecked(), which emits no clicked(), so the tick found after this
    // line comes from closing the window.
    w.logoWindow()->close();
    EXPECT_TRUE(w.logoBox()->isChecked());
    // The window may be destroyed only when the event loop runs again, hence a wait of up to two
    // seconds for the pointer to become null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.logoWindow() == nullptr; }, 2000));
}

TEST_P(ReportPreferences, OwnLogoBeforeAnyBrowseKeepsTheBuiltInOne)
{
    SettingsWindow w(GetParam());
    // The right click opens the window without touching the tick, unlike the left click.
    rightClick(w.logoBox());
    ASSERT_TRUE(w.logoWindow());
    EXPECT_TRUE(w.logoBox()->isChecked());
    w.logoWindow()->ownRadio()->click();
    EXPECT_TRUE(w.logoWindow()->ownRadio()->isChecked());
    // The radio button moves, but with no picture chosen so far both keys stay at the default, and
    // so does the logo.
    EXPECT_EQ(w.setting(kLogo, QStringLiteral("bztp")), QStringLiteral("默认"));
    EXPECT_EQ(w.setting(kLogo, QStringLiteral("mctp")), QStringLiteral("默认"));
    EXPECT_EQ(w.reportPreferences().logo, jpeg::decode(pictures::defaultLogoJpeg()));

    // A second right click brings up the same window.
    LogoWindow* first = w.logoWindow();
    rightClick(w.logoBox());
    EXPECT_EQ(w.logoWindow(), first);
}

TEST_P(ReportPreferences, ABrowsedPictureIsCopiedByteForByteAndUsedAtOnce)
{
    SettingsWindow w(GetParam());
    // One flat colour in a lossless format, so that a single pixel can be compared exactly after
    // the copy.
    QImage own(40, 40, QImage::Format_RGB32);
    own.fill(QColor(10, 200, 30));
    const QString png = w.dir.root() + QStringLiteral("/标志.png");
    ASSERT_TRUE(own.save(png));

    rightClick(w.logoBox());
    ASSERT_TRUE(w.logoWindow());
    // The answer is laid down before the click, because the file dialog is asked for during it.
    w.dialogs.open(png);
    QTest::mouseClick(w.logoWindow()->findChild<QPushButton*>(QStringLiteral("浏览标志")), Qt::LeftButton);
    const QList<ShownDialog> shown = w.dialogs.take();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, QStringLiteral("选择自定义标志"));
    EXPECT_EQ(shown[0].filter, QStringLiteral("标志图片|*.bmp;*.jpg;*.gif;*.png;*.tiff;*.jpeg"));

    // The bytes are copied without conversion: the target is named .bmp but holds a PNG here, so
    // whatever loads it has to go by the content and not by the extension.
    EXPECT_EQ(readFile(w.ws->paths.logoFile), readFile(png));
    EXPECT_TRUE(w.ws->paths.logoFile.endsWith(QStringLiteral("标志图片.bmp")));
    for (const QString& key : {QStringLiteral("bztp"), QStringLiteral("mctp"), QStringLiteral("mczx")})
        EXPECT_EQ(w.setting(kLogo, key), QStringLiteral("自选")) << key.toStdString();
    EXPECT_TRUE(w.logoWindow()->ownRadio()->isChecked());
    EXPECT_FALSE(w.logoWindow()->defaultRadio()->isChecked());
    // The picture is used in its own size, not scaled to that of the built-in logo.
    EXPECT_EQ(w.reportPreferences().logo.size(), QSize(40, 40));
    EXPECT_EQ(w.reportPreferences().logo.pixelColor(5, 5), QColor(10, 200, 30));

    // Back to the default, then to the own picture without browsing again.
    w.logoWindow()->defaultRadio()->click();
    EXPECT_EQ(w.reportPreferences().logo, jpeg::decode(pictures::defaultLogoJpeg()));
    // Now that a picture has been browsed the same radio button stores 自选, where it stayed at 默认
    // in the test before.
    w.logoWindow()->ownRadio()->click();
    EXPECT_EQ(w.reportPreferences().logo.size(), QSize(40, 40));
    EXPECT_EQ(w.setting(kLogo, QStringLiteral("bztp")), QStringLiteral("自选"));

    // "确定" closes the window and the next start offers the own picture.
    QTest::mouseClick(w.logoWindow()->findChild<QPushButton*>(QStringLiteral("确定标志按钮")), Qt::LeftButton);
    EXPECT_TRUE(w.logoBox()->isChecked());
    w.reopen();
    EXPECT_EQ(w.reportPreferences().logo.size(), QSize(40, 40));
}

TEST_P(ReportPreferences, AFileThatIsNoPictureGivesNoLogoAndNoCrash)
{
    SettingsWindow w(GetParam());
    const QString text = w.dir.root() + QStringLiteral("/说明.jpg");
    // The extension passes the dialog's filter while the content cannot be decoded.
    writeFile(text, QByteArray("not a picture at all"));
    rightClick(w.logoBox());
    ASSERT_TRUE(w.logoWindow());
    w.dialogs.open(text);
    w.logoWindow()->browse();
    w.dialogs.take();
    // The copy happens whether or not the file is a picture; it is the decoding that yields
    // nothing, so the logo and the preview are both empty while the choice counts as the user's
    // own.
    EXPECT_EQ(readFile(w.ws->paths.logoFile), QByteArray("not a picture at all"));
    EXPECT_TRUE(w.reportPreferences().logo.isNull());
    EXPECT_TRUE(w.logoWindow()->pictureBox()->pixmap().isNull());
    EXPECT_EQ(w.setting(kLogo, QStringLiteral("mczx")), QStringLiteral("自选"));

    // A cancelled dialog changes nothing.
    w.dialogs.open(QString());
    // The empty path stands for a cancelled dialog. The copied file must keep its bytes and not be
    // emptied or removed.
    w.logoWindow()->browse();
    w.dialogs.take();
    EXPECT_EQ(readFile(w.ws->paths.logoFile), QByteArray("not a picture at all"));
}

// Expected places for one address kind; kind is also the position in the menu. A three-character
// caption needs a label of 36 instead of 26, and the ten pixels are taken from the box that
// follows. Small: 414 + 82 and 404 + 92 both end at 496. Large: 361 + 90 and 351 + 100 both end at
// 451.
struct AddressCase {
    int kind;
    QString caption;
    int labelWidth;
    int smallBoxLeft, smallDepartmentLabelLeft, smallDepartmentLeft, smallDepartmentWidth;
    int largeBoxLeft, largeBoxWidth;
};

TEST_P(ReportPreferences, AddressKindsMoveTheBoxes)
{
    const bool small = GetParam() == kSmallScreen;
    SettingsWindow w(GetParam());
    w.window->setCurrentPage(MainWindow::DiagnosisPage);
    auto* label = w.find<QLabel>(QStringLiteral("地址标签"));
    auto* box = w.find<QLineEdit>(QStringLiteral("地址编辑框"));
    auto* department = w.find<QComboBox>(QStringLiteral("送检科室组合框"));
    QMenu* menu = w.window->diagnosisPage()->header().addressKindMenu();
    ASSERT_EQ(menu->objectName(), QStringLiteral("地址标识右键"));

    // The order alternates wide and narrow labels in the first four cases, so a box that did not
    // move back would show. The last case returns to kind 0.
    const QList<AddressCase> cases = {
        {1, QStringLiteral("住院号"), 36, 292, 388, 414, 82, 361, 90},
        {3, QStringLiteral("床号"), 26, 282, 378, 404, 92, 351, 100},
        {2, QStringLiteral("门诊号"), 36, 292, 388, 414, 82, 361, 90},
        {4, QStringLiteral("部位"), 26, 282, 378, 404, 92, 351, 100},
        {0, QStringLiteral("地址"), 26, 282, 378, 404, 92, 351, 100},
    };
    for (const AddressCase& c : cases) {
        // The menu comes up on the press, so the release is held back until the menu is hidden
        // again. The action is triggered directly and needs no position inside the popup.
        QTest::mousePress(label, Qt::RightButton, {}, QPoint(3, 3));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
        menu->actions()[c.kind]->trigger();
        menu->hide();
        QTest::mouseRelease(label, Qt::RightButton, {}, QPoint(3, 3));
        EXPECT_EQ(w.setting(QStringLiteral("dz"), QStringLiteral("dzh")), QString::number(c.kind));
        EXPECT_EQ(label->text(), c.caption);
        EXPECT_EQ(label->width(), c.labelWidth) << c.kind;
        // The layouts give up different space: the small one narrows the department box, the large
        // one the address box.
        if (small) {
            EXPECT_EQ(box->x(), c.smallBoxLeft) << c.kind;
            EXPECT_EQ(department->x(), c.smallDepartmentLeft) << c.kind;
            EXPECT_EQ(department->width(), c.smallDepartmentWidth) << c.kind;
        } else {
            EXPECT_EQ(box->x(), c.largeBoxLeft) << c.kind;
            EXPECT_EQ(box->width(), c.largeBoxWidth) << c.kind;
        }
    }
    // The next start places them from the stored kind.
    w.setSetting(QStringLiteral("dz"), QStringLiteral("dzh"), QStringLiteral("2"));
    // The loop ended at kind 0, so the caption and the width of kind 2 can only come from the file
    // read at this start.
    w.reopen();
    EXPECT_EQ(w.find<QLabel>(QStringLiteral("地址标签"))->text(), QStringLiteral("门诊号"));
    EXPECT_EQ(w.find<QLabel>(QStringLiteral("地址标签"))->width(), 36);
}

// Each test runs once per layout, and the name at the end tells in the output which one failed.
INSTANTIATE_TEST_SUITE_P(Layouts, ReportPreferences, ::testing::Values(kSmallScreen, kLargeScreen),
                         [](const auto& info) { return info.param == kSmallScreen ? "Small" : "Large"; });

TEST(SmallOnlyGesture, EveryThirdDoubleClickFlipsThePreference)
{
    {
    // The inner block destroys the small window before the large one below is built.
    SettingsWindow w(kSmallScreen);
    QLabel* gesture = w.window->preferenceGroups()->gestureLabel();
    ASSERT_TRUE(gesture);
    // One entry per double click: the third sets the preference, the fourth and fifth leave it,
    // and the sixth clears it again.
    const QList<QString> expected = {QString(), QString(), QStringLiteral("只显示小界面"),
                                     QStringLiteral("只显示小界面"), QStringLiteral("只显示小界面"), QString()};
    for (int i = 0; i < 6; ++i) {
        // The clicks go on in one window, as the count has to carry over from one to the next.
        QTest::mouseDClick(gesture, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_EQ(w.setting(kSet, QStringLiteral("zxsxjm")), expected[i]) << "double click " << i + 1;
    }
    }
    // The large layout has no such control.
    SettingsWindow large(kLargeScreen);
    EXPECT_EQ(large.window->preferenceGroups()->gestureLabel(), nullptr);
}

} // namespace
