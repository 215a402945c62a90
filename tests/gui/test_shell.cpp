// The main window shell in both layouts: sizes, the page control with its
// six pages, the pages locked before login, and the hint line.
#include "app/main_window.h"
#include "support/run_dir.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace wolan;
using wolan::test::RunDir;

namespace {

// Each test starts a workstation in a run folder of its own, puts a MainWindow on it and looks at
// the result through object names, geometry, tab states and signals. Shell holds that set-up for
// the tests that need nothing special before the start. Its order matters: folder, workstation,
// window on the way up, and window before workstation on the way down. The last test does these
// steps by hand because it has to prepare the disk first.
struct Shell {
    RunDir dir;
    std::unique_ptr<Workstation> ws;
    std::unique_ptr<MainWindow> window;

    explicit Shell(int screenHeight)
    {
        QDir().mkpath(dir.run());
        ws = startWorkstation({dir.run(), QStringLiteral("wolanws"), dir.desktop(), screenHeight});
        window = std::make_unique<MainWindow>(*ws);
        window->show();
    }
    ~Shell()
    {
        // The window was built on *ws, so it goes before the shutdown. Left to the member
        // destructors, it would still be alive here, since those run only after this body.
        window.reset();
        shutDownWorkstation(*ws);
    }
    // Searches the whole widget tree below the window and gives null when no child has both the
    // name and the type T.
    template <typename T>
    T* find(const QString& name) { return window->findChild<T*>(name); }
};

} // namespace

TEST(Shell, BothLayouts)
{
    // The screen height selects the layout, and the prefix is the first character of that layout's
    // object names. With 768 the page control is looked up as "小主高级选择夹".
    struct Case {
        int screenHeight;
        QString prefix;
        QSize client;
        QRect pages;
        QRect hint;
    };
    for (const Case& c : {Case{768, QStringLiteral("小"), QSize(994, 687), QRect(4, 4, 988, 679), QRect(368, 4, 620, 20)},
                          Case{1024, QStringLiteral("大"), QSize(1272, 822), QRect(5, 4, 1264, 813), QRect(488, 0, 780, 28)}}) {
        SCOPED_TRACE(c.prefix.toStdString());
        Shell shell(c.screenHeight);
        EXPECT_EQ(shell.window->windowTitle(), QStringLiteral("沃岚超声工作站 V3.7"));
        EXPECT_EQ(shell.window->size(), c.client);
        auto* pages = shell.find<QTabWidget>(c.prefix + QStringLiteral("主高级选择夹"));
        ASSERT_TRUE(pages);
        EXPECT_EQ(pages->geometry(), c.pages);
        auto* hint = shell.find<QLabel>(c.prefix + QStringLiteral("提示透明标签"));
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->geometry(), c.hint);

        const QStringList captions = {QStringLiteral("登录"), QStringLiteral("诊断"), QStringLiteral("记录"),
                                      QStringLiteral("设置"), QStringLiteral("知识"), QStringLiteral("帮助")};
        // Has to be fatal: with fewer pages, widget(i) in the loop would be null.
        ASSERT_EQ(pages->count(), 6);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(pages->tabText(i), captions[i]);
            EXPECT_EQ(pages->widget(i)->objectName(), c.prefix + captions[i] + QStringLiteral("页"));
            EXPECT_EQ(pages->isTabEnabled(i), i == 0 || i == 5) << i;
        }
        EXPECT_EQ(pages->currentIndex(), 0);
    }
}

TEST(Shell, LockedPagesCannotBeChosen)
{
    Shell shell(1024);
    auto* pages = shell.find<QTabWidget>(QStringLiteral("大主高级选择夹"));
    QTabBar* bar = pages->tabBar();
    // A click on a disabled tab must leave the login page in front.
    for (int i = 1; i <= 4; ++i) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        EXPECT_EQ(pages->currentIndex(), 0) << i;
    }
    // An enabled tab reacts to the same kind of click, which shows that the clicks above did reach
    // the bar and were refused there.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(5).center());
    EXPECT_EQ(pages->currentIndex(), 5);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(pages->currentIndex(), 0);

    shell.window->setPagesUnlocked(true);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(pages->currentIndex(), 2);
    shell.window->setPagesUnlocked(false);
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(pages->isTabEnabled(i));
}

TEST(Shell, HintLineIsWrittenOnlyWhenItsTextChanges)
{
    Shell shell(768);
    auto* label = shell.find<QLabel>(QStringLiteral("小提示透明标签"));
    // The spy is made after the window, so anything written during construction is not counted.
    QSignalSpy writes(&shell.window->hintLine(), &HintLine::written);

    shell.window->setHint(QStringLiteral("甲"));
    shell.window->setHint(QStringLiteral("甲"));
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(label->text(), QStringLiteral("甲"));

    // Moving the pointer over a control shows its hint once.
    auto* control = new QWidget(shell.window->page(MainWindow::HelpPage));
    control->setGeometry(10, 10, 100, 40);
    control->show();
    shell.window->hintLine().attach(control, QStringLiteral("乙"));
    shell.window->setCurrentPage(MainWindow::HelpPage);
    // Drops the write of "甲" and whatever the page switch wrote, leaving only the pointer moves to
    // count.
    writes.clear();
    // Four moves, at x = 20, 30, 40 and 50, stay inside the 100 by 40 control and must give one
    // write between them.
    for (int x = 20; x < 60; x += 10)
        QTest::mouseMove(control, QPoint(x, 20));
    EXPECT_EQ(label->text(), QStringLiteral("乙"));
    EXPECT_EQ(writes.count(), 1);

    shell.window->setHint(QString());
    EXPECT_TRUE(label->text().isEmpty());
}

TEST(Shell, PageSwitchClearsTheHint)
{
    Shell shell(1024);
    shell.window->setHint(QStringLiteral("提示"));
    shell.window->setCurrentPage(MainWindow::HelpPage);
    EXPECT_TRUE(shell.window->hintLine().text().isEmpty());
}

TEST(Shell, WorksWithAnUnusableAttachedFolder)
{
    RunDir dir;
    QDir().mkpath(dir.run());
    // A plain file now occupies the folder's path, so no directory can be created there. It has to
    // be in place before the start.
    wolan::test::writeFile(dir.attached(), "not a folder");
    auto ws = startWorkstation({dir.run(), QStringLiteral("wolanws"), dir.desktop(), 1024});
    MainWindow window(*ws);
    window.show();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.currentPage(), MainWindow::LoginPage);
    shutDownWorkstation(*ws);
}
