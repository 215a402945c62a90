// The "打印右键" menu: its items, the export item shown only for the
// diagnosis page's button, and the paper choice written through the
// settings to set.dll.
#include "platform/ini_file.h"
#include "preferences/workstation_settings.h"
#include "report/widgets/print_menu.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::report;

namespace {

// One PrintMenu serves two buttons, and the flag given to attach() decides whether the export item
// is shown for that button. Each test works on a settings file in its own temporary folder.
class PrintMenuTest : public ::testing::Test {
protected:
    PrintMenuTest()
    {
        m_diagnosisButton = new QPushButton(QStringLiteral("打印报告"), &m_window);
        m_recordButton = new QPushButton(QStringLiteral("打印报告"), &m_window);
        m_menu.attach(m_diagnosisButton, true);
        m_menu.attach(m_recordButton, false);
        m_window.show();
    }

    QString settingsPath() const { return m_dir.filePath(QStringLiteral("set.dll")); }

    // sendEvent() delivers the event before it returns, so the tests can look at the menu straight
    // after this call. That also means the menu has to open without blocking: a menu run with
    // exec() would hold the test here.
    static void rightClick(QWidget* widget)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(widget, &event);
    }

    // The order of these members matters, as they are built from top to bottom: settingsPath()
    // needs m_dir, and m_menu needs both m_window and m_settings.
    QTemporaryDir m_dir;
    WorkstationSettings m_settings{settingsPath()};
    QWidget m_window;
    PrintMenu m_menu{&m_window, m_settings};
    // Both buttons are children of m_window, which deletes them.
    QPushButton* m_diagnosisButton;
    QPushButton* m_recordButton;
};

TEST_F(PrintMenuTest, ItemsInOrder)
{
    EXPECT_EQ(m_menu.menu()->objectName(), QStringLiteral("打印右键"));
    const QList<QAction*> actions = m_menu.menu()->actions();
    // The separator is an action too, so three items and one separator make four. The size is
    // asserted first because the checks below index into the list.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("导出报告到桌面"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("用16开纸打印"));
    EXPECT_EQ(actions[3]->text(), QStringLiteral("用A4纸打印"));
}

// The record button is clicked again after the diagnosis button to show that the export item is
// set anew on each opening and does not keep its state from the last one. The menu is hidden in
// between, or a later isVisible() could be true from the earlier opening.
TEST_F(PrintMenuTest, ExportShownOnlyFromTheDiagnosisPageButton)
{
    rightClick(m_recordButton);
    EXPECT_TRUE(m_menu.menu()->isVisible());
    EXPECT_FALSE(m_menu.exportAction()->isVisible());
    m_menu.menu()->hide();

    rightClick(m_diagnosisButton);
    EXPECT_TRUE(m_menu.menu()->isVisible());
    EXPECT_TRUE(m_menu.exportAction()->isVisible());
    m_menu.menu()->hide();

    rightClick(m_recordButton);
    EXPECT_FALSE(m_menu.exportAction()->isVisible());
    m_menu.menu()->hide();
}

TEST_F(PrintMenuTest, ExportAsksThePage)
{
    // The menu does no export of its own that this test can see; triggering the item emits one
    // exportRequested, and the receiver does the rest.
    QSignalSpy asked(&m_menu, &PrintMenu::exportRequested);
    m_menu.exportAction()->trigger();
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(PrintMenuTest, PaperChoiceWritesTheSettingAndTheFlag)
{
    QSignalSpy chosen(&m_menu, &PrintMenu::paperChosen);
    // This object reads the same file independently of m_settings. It is created before the first
    // write, so it must fetch the value from the file at each readValue() call.
    const IniFile settings(settingsPath());

    m_menu.paperA4Action()->trigger();
    EXPECT_TRUE(m_settings.a4Paper());
    EXPECT_EQ(settings.readValue(QStringLiteral("set"), QStringLiteral("bgdzz"), QStringLiteral("absent")),
              QStringLiteral("1"));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<PaperFormat>(), PaperFormat::A4);

    // Going back to 16K leaves the key in place with an empty value. Had the key been removed, the
    // default "absent" would come back instead of the empty text.
    m_menu.paper16KAction()->trigger();
    EXPECT_FALSE(m_settings.a4Paper());
    EXPECT_EQ(settings.readValue(QStringLiteral("set"), QStringLiteral("bgdzz"), QStringLiteral("absent")),
              QString());
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(1).at(0).value<PaperFormat>(), PaperFormat::K16);
}

// The hover hint names the current paper only, while the hint after a choice also names the other
// one: K16 gives 16开 as current and A4 as the alternative, and A4 the reverse.
TEST(PrintMenuHints, Texts)
{
    EXPECT_EQ(paperHoverHint(true), QStringLiteral("当前按A4纸规格打印，右击<打印报告>按钮可以设置打印纸张大小。"));
    EXPECT_EQ(paperHoverHint(false), QStringLiteral("当前按16开纸规格打印，右击<打印报告>按钮可以设置打印纸张大小。"));
    EXPECT_EQ(paperChosenHint(PaperFormat::K16),
              QStringLiteral("当前用16开纸打印报告，若需A4纸打印请右击<打印报告>按钮或到设置标签页进行设置。"));
    EXPECT_EQ(paperChosenHint(PaperFormat::A4),
              QStringLiteral("当前用A4纸打印报告，若需16开纸打印请右击<打印报告>按钮或到设置标签页进行设置。"));
}

} // namespace
