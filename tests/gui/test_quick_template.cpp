// The quick template on the real main window, both layouts: organ boxes,
// the disease box, its buttons, colours, exclusion groups, "清空选择" and the
// composing buttons.
#include "compose/widgets/organ_panel.h"
#include "support/gui_window.h"

#include <QCheckBox>
#include <QFrame>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::test;

namespace {

// Drives the quick template of a real main window, built anew for each test at the screen height
// given as parameter. The helpers look widgets up by object name at each call, so they show the
// state after the last click. An organ has two marks that the tests keep apart: its tick, and the
// blue caption that diseases ticked in its list give it.
class QuickTemplate : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        gui = std::make_unique<GuiWindow>(GetParam());
        gui->window->setPagesUnlocked(true);
        gui->window->setCurrentPage(MainWindow::DiagnosisPage);
        // Lets pending layout and show events run, so the boxes are in place before the first
        // simulated click.
        QApplication::processEvents();
    }

    // Finds an organ's check box by its caption and brings it into view. This can turn the
    // template page, so a box fetched earlier may be hidden afterwards; fetch a box right before
    // clicking it.
    QCheckBox* box(const QString& caption)
    {
        // Captions whose object name is shorter. Others are used as they are: 测排卵 gives 排卵选择框,
        // while 肝脏 gives 肝脏选择框.
        static const QHash<QString, QString> names = {
            {QStringLiteral("测排卵"), QStringLiteral("排卵")}, {QStringLiteral("右腿血管"), QStringLiteral("右腿")},
            {QStringLiteral("左腿血管"), QStringLiteral("左腿")}, {QStringLiteral("体表检查"), QStringLiteral("体表")},
            {QStringLiteral("胸腔积液"), QStringLiteral("胸水")}, {QStringLiteral("腹腔积液"), QStringLiteral("腹水")},
        };
        QCheckBox* b = gui->find<QCheckBox>(names.value(caption, caption) + QStringLiteral("选择框"));
        if (b && !b->isVisible()) {
            // The small layout keeps some boxes on the second page.
            if (auto* tabs = gui->find<QTabWidget>(QStringLiteral("模板高级选择夹")))
                tabs->setCurrentWidget(b->parentWidget());
        }
        return b;
    }
    QFrame* frame() { return gui->find<QFrame>(QStringLiteral("疾病选择外形框")); }
    QListWidget* list() { return gui->find<QListWidget>(QStringLiteral("疾病选择列表框")); }
    QPushButton* button(const QString& name) { return gui->find<QPushButton>(name); }
    QString conclusion() { return gui->find<QPlainTextEdit>(QStringLiteral("超声提示编辑框"))->toPlainText(); }

    // Sets the check state on the item itself instead of clicking, so the row need not be scrolled
    // into view. Rows count from 0.
    void tickItem(int row, bool ticked = true)
    {
        QListWidgetItem* item = list()->item(row);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    // Compares with pure blue exactly; a similar shade does not pass.
    bool isBlue(QCheckBox* b) { return b->palette().color(QPalette::WindowText) == QColor(Qt::blue); }

    std::unique_ptr<GuiWindow> gui;
};

} // namespace

TEST_P(QuickTemplate, LeftClickTicksAndUnticks)
{
    QCheckBox* liver = box(QStringLiteral("肝脏"));
    leftClick(liver);
    EXPECT_TRUE(liver->isChecked());
    leftClick(liver);
    EXPECT_FALSE(liver->isChecked());
}

TEST_P(QuickTemplate, DiseaseBoxTicksDiseasesAndConfirms)
{
    QCheckBox* liver = box(QStringLiteral("肝脏"));
    rightClick(liver);
    ASSERT_TRUE(frame()->isVisible());
    EXPECT_EQ(list()->count(), 25);
    EXPECT_EQ(list()->item(1)->text(), QStringLiteral("脂肪肝"));
    EXPECT_FALSE(liver->isChecked()); // opening does not tick the organ

    // The colour follows the first ticked disease at once, before the box is confirmed. The
    // organ's own tick is checked after the confirmation.
    tickItem(1);
    EXPECT_TRUE(isBlue(liver));
    tickItem(4);
    button(QStringLiteral("确认并退出按钮"))->click();
    EXPECT_FALSE(frame()->isVisible());
    EXPECT_TRUE(liver->isChecked());
    EXPECT_TRUE(isBlue(liver));

    // Reopening shows the diseases ticked again; a second organ's right
    // click does nothing while the box is open.
    rightClick(liver);
    EXPECT_EQ(list()->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(list()->item(4)->checkState(), Qt::Checked);
    EXPECT_EQ(list()->item(0)->checkState(), Qt::Unchecked);
    rightClick(box(QStringLiteral("胆囊")));
    // The list still has the liver's 25 rows, so the right click on the other organ has not
    // refilled it.
    EXPECT_EQ(list()->count(), 25);

    // "清空所有项" clears the list, keeps the box open and the organ ticked.
    button(QStringLiteral("清空所有项按钮"))->click();
    EXPECT_TRUE(frame()->isVisible());
    EXPECT_EQ(list()->item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(isBlue(liver));
    EXPECT_TRUE(liver->isChecked());
}

// Confirming an empty list must not tick the organ, or just looking into the list would add it to
// the report.
TEST_P(QuickTemplate, ConfirmWithoutDiseasesLeavesTheOrganAsItWas)
{
    QCheckBox* spleen = box(QStringLiteral("脾脏"));
    rightClick(spleen);
    button(QStringLiteral("确认并退出按钮"))->click();
    EXPECT_FALSE(frame()->isVisible());
    EXPECT_FALSE(spleen->isChecked());
}

TEST_P(QuickTemplate, UntickingWhileTheListIsOpenClearsItsItems)
{
    QCheckBox* liver = box(QStringLiteral("肝脏"));
    rightClick(liver);
    tickItem(1);
    button(QStringLiteral("确认并退出按钮"))->click();
    // Reopened after confirming, so the organ is ticked while its list is on screen. The left
    // click then has to clear the visible items as well as the tick, and the box stays open.
    rightClick(liver);
    leftClick(liver);
    EXPECT_FALSE(liver->isChecked());
    EXPECT_TRUE(frame()->isVisible());
    EXPECT_EQ(list()->item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(isBlue(liver));
}

TEST_P(QuickTemplate, ExclusionGroups)
{
    QCheckBox* uterus = box(QStringLiteral("子宫"));
    rightClick(uterus);
    tickItem(3);
    button(QStringLiteral("确认并退出按钮"))->click();
    ASSERT_TRUE(uterus->isChecked());
    // Ticking 中晚孕 takes away the tick of 子宫 and its blue colour too, so no disease mark is left on
    // an organ that is no longer chosen.
    leftClick(box(QStringLiteral("中晚孕")));
    EXPECT_FALSE(uterus->isChecked());
    EXPECT_FALSE(isBlue(uterus));

    // 测排卵 with the right adnexa's list open hides it and clears it.
    QCheckBox* right = box(QStringLiteral("右附件"));
    rightClick(right);
    tickItem(0);
    EXPECT_TRUE(isBlue(right));
    // Here the other organ's list is still open and unconfirmed, so the exclusion has to close the
    // box as well as drop the pending disease.
    leftClick(box(QStringLiteral("测排卵")));
    EXPECT_FALSE(frame()->isVisible());
    EXPECT_FALSE(isBlue(right));
    // An adnexa ticked unticks 测排卵 only.
    QCheckBox* left = box(QStringLiteral("左附件"));
    leftClick(left);
    EXPECT_FALSE(box(QStringLiteral("测排卵"))->isChecked());
    EXPECT_TRUE(left->isChecked());

    // This box turns blue from its tick alone, with no disease list opened.
    QCheckBox* fluid = box(QStringLiteral("腹腔积液"));
    leftClick(fluid);
    EXPECT_TRUE(isBlue(fluid));
}

// Covers three states at once: a plainly ticked organ, a ticked effusion, and a liver whose
// disease is ticked but not confirmed. The button must clear them all and close the box.
TEST_P(QuickTemplate, ClearSelectionWithTheFrameOpen)
{
    leftClick(box(QStringLiteral("胆囊")));
    leftClick(box(QStringLiteral("胸腔积液")));
    rightClick(box(QStringLiteral("肝脏")));
    tickItem(1);
    button(QStringLiteral("清空选择按钮"))->click();
    EXPECT_FALSE(frame()->isVisible());
    for (const QString& caption : {QStringLiteral("胆囊"), QStringLiteral("胸腔积液"), QStringLiteral("肝脏")}) {
        EXPECT_FALSE(box(caption)->isChecked()) << qPrintable(caption);
        EXPECT_FALSE(isBlue(box(caption))) << qPrintable(caption);
    }
}

TEST_P(QuickTemplate, QuickConclusionAppendsTwiceAndMatchesTheTool)
{
    rightClick(box(QStringLiteral("肝脏")));
    tickItem(1);
    button(QStringLiteral("确认并退出按钮"))->click();
    for (const QString& caption : {QStringLiteral("胆囊"), QStringLiteral("胰腺"), QStringLiteral("脾脏"),
                                   QStringLiteral("右肾"), QStringLiteral("左肾")})
        leftClick(box(caption));

    // The diseased organ gets its own line, and the five organs without diseases share one
    // sentence. A second press appends the whole text again with nothing between, hence expected +
    // expected.
    const QString expected = QStringLiteral("1、脂肪肝。\n2、胆胰脾双肾双输尿管未见明显异常声像。");
    button(QStringLiteral("快速结论按钮"))->click();
    EXPECT_EQ(conclusion(), expected);
    button(QStringLiteral("快速结论按钮"))->click();
    EXPECT_EQ(conclusion(), expected + expected);

    // The command-line tool must compose the same text from the same choice. Its argument 肝脏=b
    // stands for the disease ticked above as row 1, the second in the list.
    QProcess tool;
    tool.start(QStringLiteral(WOLANWS_TOOL_PATH),
               {QStringLiteral("compose"), QStringLiteral("conclusion"), QStringLiteral("肝脏=b"),
                QStringLiteral("胆囊"), QStringLiteral("胰腺"), QStringLiteral("脾脏"), QStringLiteral("右肾"),
                QStringLiteral("左肾")});
    ASSERT_TRUE(tool.waitForFinished(20000));
    QString toolText = QString::fromUtf8(tool.readAllStandardOutput());
    // Windows line ends are reduced to a plain newline first, so the comparison does not depend on
    // how the tool writes them.
    EXPECT_EQ(toolText.replace(QStringLiteral("\r\n"), QStringLiteral("\n")), expected);
}

// A disease counts only once its box is confirmed. With the box still open, the conclusion stays
// empty.
TEST_P(QuickTemplate, PendingOrganIsNotComposed)
{
    rightClick(box(QStringLiteral("肝脏")));
    tickItem(1);
    button(QStringLiteral("快速结论按钮"))->click();
    EXPECT_TRUE(conclusion().isEmpty());
}

// Runs the tests above at both screen heights, 768 for the small layout and 1024 for the large
// one.
INSTANTIATE_TEST_SUITE_P(BothLayouts, QuickTemplate, ::testing::Values(768, 1024),
                         [](const auto& info) { return info.param == 768 ? "Small" : "Large"; });

// Stands outside the parameterised suite because it needs the small layout, which spreads the
// organ boxes over two pages.
TEST(QuickTemplateSmall, PageButtonsTurnPagesUnlessTheDiseaseBoxIsOpen)
{
    GuiWindow gui(768);
    gui.window->setPagesUnlocked(true);
    gui.window->setCurrentPage(MainWindow::DiagnosisPage);
    auto* tabs = gui.find<QTabWidget>(QStringLiteral("模板高级选择夹"));
    gui.find<QToolButton>(QStringLiteral("图形按钮1"))->click();
    EXPECT_EQ(tabs->currentIndex(), 1);
    gui.find<QToolButton>(QStringLiteral("图形按钮2"))->click();
    EXPECT_EQ(tabs->currentIndex(), 0);

    rightClick(gui.find<QCheckBox>(QStringLiteral("肝脏选择框")));
    // The same button turned the page a moment ago. With the disease box open it must do nothing,
    // so the index stays 0.
    gui.find<QToolButton>(QStringLiteral("图形按钮1"))->click();
    EXPECT_EQ(tabs->currentIndex(), 0);
}
