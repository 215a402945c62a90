// The report boxes on the real main window: the composing buttons, clearing
// by double click and by the menu, font sizes, the template button.
#include "compose/widgets/report_boxes.h"
#include "preferences/workstation_settings.h"
#include "support/gui_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::test;

namespace {

// Gives a window on the diagnosis page without a login, by unlocking the pages directly. The
// settings text is passed at construction, so it is there when the boxes are created.
std::unique_ptr<GuiWindow> diagnosisWindow(int screenHeight, const QString& settings = {})
{
    auto gui = std::make_unique<GuiWindow>(screenHeight, settings);
    gui->window->setPagesUnlocked(true);
    gui->window->setCurrentPage(MainWindow::DiagnosisPage);
    // Lets pending show and layout events run, since the tests click and move at positions that
    // depend on the final geometry.
    QApplication::processEvents();
    return gui;
}

// Asks the command line tool for the text, so the expected value comes from outside the window
// under test. If the tool does not start, the result is an empty string.
QString runTool(const QStringList& args)
{
    QProcess tool;
    tool.start(QStringLiteral(WOLANWS_TOOL_PATH), args);
    tool.waitForFinished(20000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Keeps the menu's order, so positions can be compared with the full list. The actions' own flag
// is read, which does not depend on the menu being open.
QList<QAction*> visibleActions(QMenu* menu)
{
    QList<QAction*> shown;
    for (QAction* a : menu->actions())
        if (a->isVisible())
            shown << a;
    return shown;
}

} // namespace

TEST(ReportBoxes, QuickFindingsAndRemark)
{
    auto gui = diagnosisWindow(1024);
    leftClick(gui->find<QCheckBox>(QStringLiteral("胆囊选择框")));
    leftClick(gui->find<QCheckBox>(QStringLiteral("中晚孕选择框")));
    auto* findings = gui->find<QPlainTextEdit>(QStringLiteral("超声所见编辑框"));
    // Text already in the box shows that the findings button appends to it.
    findings->setPlainText(QStringLiteral("已有"));
    gui->find<QPushButton>(QStringLiteral("快速描述按钮"))->click();
    const QString composed = runTool({QStringLiteral("compose"), QStringLiteral("findings"), QStringLiteral("胆囊"),
                                      QStringLiteral("中晚孕")});
    // An empty result would mean that the tool gave nothing, and the comparison below would then
    // expect just the old text.
    ASSERT_FALSE(composed.isEmpty());
    // The tool writes CR LF and the edit gives back LF, so the expected text is converted.
    EXPECT_EQ(findings->toPlainText(), QStringLiteral("已有") + QString(composed).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    auto* remark = gui->find<QPlainTextEdit>(QStringLiteral("备注编辑框"));
    remark->setPlainText(QStringLiteral("医生自己写的"));
    gui->find<QPushButton>(QStringLiteral("快速备注按钮"))->click();
    // Unlike the findings, the remark is replaced: the doctor's own words are gone and the
    // composed text stands at the start.
    EXPECT_TRUE(remark->toPlainText().startsWith(QStringLiteral("胎方位、胎心、脐带绕颈")));
    EXPECT_EQ(remark->toPlainText(),
              runTool({QStringLiteral("compose"), QStringLiteral("remark"), QStringLiteral("胆囊"), QStringLiteral("中晚孕")}));
}

TEST(ReportBoxes, DoubleClickOnALabelEmptiesItsBox)
{
    auto gui = diagnosisWindow(768);
    for (const QString& name : {QStringLiteral("超声所见"), QStringLiteral("超声提示"), QStringLiteral("备注")}) {
        auto* box = gui->find<QPlainTextEdit>(name + QStringLiteral("编辑框"));
        // Two lines, so that emptying one line would not pass.
        box->setPlainText(QStringLiteral("甲\n乙"));
        QTest::mouseDClick(gui->find<QLabel>(name + QStringLiteral("透明标签")), Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_TRUE(box->toPlainText().isEmpty()) << qPrintable(name);
    }
}

TEST(ReportBoxes, MenuShowsOnlyTheClickedBoxsClearItem)
{
    auto gui = diagnosisWindow(1024);
    auto* menu = gui->window->findChild<QMenu*>(QStringLiteral("报告右键"));
    ASSERT_TRUE(menu);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4); // the font size submenu and three "清空"
    auto* conclusion = gui->find<QPlainTextEdit>(QStringLiteral("超声提示编辑框"));
    conclusion->setPlainText(QStringLiteral("结论"));
    // A scroll area gets its mouse events through its viewport, so the press is sent there. This
    // box opens the menu on the press already.
    QTest::mousePress(conclusion->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(menu->isVisible());
    const QList<QAction*> shown = visibleActions(menu);
    ASSERT_EQ(shown.size(), 2);
    // shown[0] is the font size submenu. Of the clear items at indexes 1 to 3, the conclusion's is
    // 2 and the remark's 3.
    EXPECT_EQ(shown[1], actions[2]);
    menu->hide();
    // Triggered after the menu has closed, so the item must still know which box to empty.
    shown[1]->trigger();
    EXPECT_TRUE(conclusion->toPlainText().isEmpty());

    // The remark's menu opens on the release.
    auto* remark = gui->find<QPlainTextEdit>(QStringLiteral("备注编辑框"));
    QTest::mousePress(remark->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    // The press alone must leave the menu closed; opening on both events would pass the check
    // after the release.
    EXPECT_FALSE(menu->isVisible());
    QTest::mouseRelease(remark->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(visibleActions(menu).last(), actions[3]);
    menu->hide();
}

TEST(ReportBoxes, FontSizeItemsSetTheBoxesAndWriteTheSetting)
{
    auto gui = diagnosisWindow(1024);
    auto* menu = gui->window->findChild<QMenu*>(QStringLiteral("报告右键"));
    QMenu* sizes = menu->actions().first()->menu();
    ASSERT_TRUE(sizes);
    ASSERT_EQ(sizes->actions().size(), 5);
    EXPECT_EQ(sizes->actions()[4]->text(), QStringLiteral("四号14磅"));
    sizes->actions()[4]->trigger();
    for (const QString& name : {QStringLiteral("超声所见"), QStringLiteral("超声提示"), QStringLiteral("备注")})
        EXPECT_EQ(gui->find<QPlainTextEdit>(name + QStringLiteral("编辑框"))->font().pointSize(), 14);
    // Stored as the bare number of points, not as the item's caption.
    EXPECT_EQ(gui->ws->settings->file().readValue(settings::kSet, settings::kReportFontSize), QStringLiteral("14"));
}

TEST(ReportBoxes, TemplateButtonShowsAtTheRightEndOfTheFindingsLabel)
{
    for (int height : {768, 1024}) {
        auto gui = diagnosisWindow(height);
        auto* button = gui->find<QToolButton>(QStringLiteral("个人模板按钮"));
        auto* label = gui->find<QLabel>(QStringLiteral("超声所见透明标签"));
        // The x position in the label where the button's zone begins, different in each layout. At
        // edge the button appears and at edge - 1 it goes, so the limit is checked to the pixel,
        // along with the hint that belongs to each side.
        const int edge = height == 768 ? 438 : 570;
        EXPECT_FALSE(button->isVisible());
        QTest::mouseMove(label, QPoint(edge, 5));
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(gui->window->hintLine().text(), QStringLiteral("单击个人模板按钮可弹出个人模板窗口。"));
        QTest::mouseMove(label, QPoint(edge - 1, 5));
        EXPECT_FALSE(button->isVisible());
        EXPECT_EQ(gui->window->hintLine().text(), QStringLiteral("双击<超声所见>标签可清空超声所见输入框中的内容。"));
        // Brings the button up again, so that moving into the box has something to hide.
        QTest::mouseMove(label, QPoint(edge + 2, 5));
        QTest::mouseMove(gui->find<QPlainTextEdit>(QStringLiteral("超声所见编辑框"))->viewport(), QPoint(20, 20));
        EXPECT_FALSE(button->isVisible());
    }
}

TEST(ReportBoxes, TextsKeepCrLf)
{
    auto gui = diagnosisWindow(1024);
    auto* box = gui->find<QPlainTextEdit>(QStringLiteral("超声提示编辑框"));
    box->insertPlainText(QStringLiteral("一"));
    // A real Return key, so the line break is the one the edit makes itself; fromEditText() then
    // has to turn it into CR LF.
    QTest::keyClick(box, Qt::Key_Return);
    box->insertPlainText(QStringLiteral("二"));
    EXPECT_EQ(fromEditText(box->toPlainText()), QStringLiteral("一\r\n二"));
}

TEST(ReportBoxes, StoredSettingsApplyAtCreation)
{
    // The first key holds the font size; the second, set to 显示, keeps the template button shown.
    auto gui = diagnosisWindow(1024, QStringLiteral("[set]\r\nztdx=13\r\nxsanniu=显示\r\n"));
    EXPECT_EQ(gui->find<QPlainTextEdit>(QStringLiteral("备注编辑框"))->font().pointSize(), 13);
    auto* button = gui->find<QToolButton>(QStringLiteral("个人模板按钮"));
    EXPECT_TRUE(button->isVisible());
    auto* label = gui->find<QLabel>(QStringLiteral("超声所见透明标签"));
    // Far left of the button's zone, where the button would otherwise be hidden. It stays, while
    // the hint is still the label's own.
    QTest::mouseMove(label, QPoint(5, 5));
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(gui->window->hintLine().text(), QStringLiteral("双击<超声所见>标签可清空超声所见输入框中的内容。"));
    // Creation applies the stored size without writing it.
    EXPECT_EQ(gui->ws->settings->file().readValue(settings::kSet, settings::kReportFontSize), QStringLiteral("13"));
}
