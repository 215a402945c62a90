// The personal template window and the template folder on the real main
// window: opening, showing, calling into the report boxes, saving, rename,
// cut and move, delete, the menus, and both panes kept in step.
#include "compose/widgets/diagnosis_page.h"
#include "compose/widgets/report_boxes.h"
#include "templates/widgets/template_panes.h"
#include "templates/widgets/template_window.h"
#include "preferences/workstation_settings.h"
#include "template_pane_driver.h"
#include "templates/template_file.h"

#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace wolan;
using namespace wolan::test;
using templates::TemplateFile;
using templates::TemplateText;

namespace {

// Caption that expectMessages() puts on each dialog it expects, so a message under another title
// fails the comparison as well.
const QString kTitle = QStringLiteral("提示");

// Each test starts with a running main window from SetUp(). The accessors look the widgets up in
// the current fixture, while a PaneDriver belongs to the window it was made from, so drivers made
// before another start() must not be used after it.
class TemplatePanesTest : public ::testing::Test {
protected:
    std::unique_ptr<WindowFixture> started;
    WindowFixture& fix() const { return *started; }

    // Replaces the running workstation with a new one of the given screen height. An empty
    // `windowFont` leaves the font setting of the template window as the fixture has it.
    void start(int screenHeight = kLargeScreen, const QString& windowFont = {})
    {
        // The old fixture is destroyed before the new one is constructed; a plain assignment would
        // build the second while the first was still alive.
        started.reset();
        started = std::make_unique<WindowFixture>(screenHeight);
        // Settings are written before fix().start(), so they are already in place when the main
        // window comes up. openWindow() needs the button that this one shows.
        fix().setSetting(settings::kSet, settings::kShowTemplateButton, QStringLiteral("显示"));
        if (!windowFont.isEmpty())
            fix().setSetting(settings::kSet, settings::kTemplateWindowFontSize, windowFont);
        fix().start();
        fix().window->setPagesUnlocked(true);
        fix().window->setCurrentPage(MainWindow::DiagnosisPage);
        QApplication::processEvents();
    }
    void SetUp() override { start(); }

    // Dereferences the main window's panes, so it may be called after start() has run and not
    // before.
    TemplatePanes& panes() const { return *fix().window->templatePanes(); }
    // A new TemplateFile for each call, so a check made after a change does not lean on an object
    // the test made before it.
    TemplateFile file() const { return TemplateFile(fix().ws->paths.templateFile); }
    // The raw bytes let a test prove that a refused change left the file untouched, down to line
    // breaks and order.
    QByteArray fileBytes() const { return readFile(fix().ws->paths.templateFile); }
    ReportBoxes& reports() const { return fix().window->diagnosisPage()->reportBoxes(); }

    // The personal template window, opened with its button.
    PaneDriver openWindow()
    {
        auto* button = fix().find<QToolButton>(QStringLiteral("个人模板按钮"));
        EXPECT_TRUE(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        TemplateWindow* window = panes().window();
        EXPECT_TRUE(window);
        // The test platform leaves activation to the click's order of
        // events; the window is made the active one as a desktop would.
        window->activateWindow();
        // Several tests check the focus and rely on it moving, so the window has to be active
        // before the driver is handed out.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return PaneDriver(window->pane(), templatePaneLayout(TemplatePaneLayout::Window));
    }
    // The template folder, its tab brought to the front.
    PaneDriver folder()
    {
        // The folder exists in the large layout and is null in the small one, so a test that calls
        // this needs the default height of start().
        EXPECT_TRUE(panes().folder());
        showFolderPage();
        return PaneDriver(*panes().folder(), templatePaneLayout(TemplatePaneLayout::Folder));
    }
    void showFolderPage()
    {
        // Kept apart from folder() because ASSERT_TRUE needs a function returning void. Tab 1 is
        // the template folder's page.
        auto* tabs = fix().window->findChild<QTabWidget*>(QStringLiteral("大模板高级选择夹"));
        ASSERT_TRUE(tabs);
        tabs->setCurrentIndex(1);
        QApplication::processEvents();
    }
    // Compares the dialogs shown since the last call, in order, and takes them off the record. An
    // empty list therefore states that nothing was shown since then.
    void expectMessages(const QStringList& texts)
    {
        QList<ShownDialog> expected;
        for (const QString& text : texts)
            expected << message(kTitle, text, UserDialogs::Icon::None);
        EXPECT_EQ(fix().dialogs.take(), expected);
    }
};

// Delivers the enter event straight to the control without moving a real pointer. The same point
// is given in the control's, the window's and the screen's coordinates, as QEnterEvent wants.
void hover(QWidget* control)
{
    QEnterEvent enter(QPointF(3, 3), control->mapTo(control->window(), QPointF(3, 3)), control->mapToGlobal(QPointF(3, 3)));
    QApplication::sendEvent(control, &enter);
}

// The organs of the template file a fixture starts with, in file order. The order matters: the
// trees are compared with this list as a sequence.
const QStringList kDefaultOrgans = {QStringLiteral("肝脏"), QStringLiteral("胆囊"), QStringLiteral("胰腺")};

} // namespace

// The window started by SetUp() is replaced in each round, once per layout, so the button is tried
// both with and without a template folder beside it.
TEST_F(TemplatePanesTest, WindowOpensFromTheButtonInBothLayouts)
{
    for (int height : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(height);
        // Font size 12 is stored before the window exists; the description box must come up with
        // that size below.
        start(height, QStringLiteral("12"));
        PaneDriver pane = openWindow();
        TemplateWindow* window = panes().window();
        EXPECT_EQ(window->windowTitle(), QStringLiteral("个人模板"));
        // The template window must not block the report: it is not modal and the main window stays
        // enabled while it is open.
        EXPECT_FALSE(window->isModal());
        EXPECT_TRUE(fix().window->isEnabled());
        EXPECT_EQ(window->size(), QSize(954, 365));
        EXPECT_EQ(window->frameGeometry().top(), window->screen()->geometry().top());
        EXPECT_EQ(pane.organs(), kDefaultOrgans);
        EXPECT_EQ(pane.diseases(QStringLiteral("胰腺")).size(), 3);
        // The tree is filled at opening, but no template is picked yet, so the organ box is empty
        // and the focus waits in the description.
        EXPECT_TRUE(pane.organ()->text().isEmpty());
        EXPECT_EQ(window->focusWidget(), pane.description());
        EXPECT_EQ(pane.description()->font().pointSize(), 12);
        EXPECT_EQ(pane.confirmButton()->text(), QStringLiteral("调用"));
        EXPECT_EQ(pane.named<QGroupBox>(QStringLiteral("模板窗分组框"))->title(), QStringLiteral("模板调用"));

        // A second click brings the same window forward.
        QTest::mouseClick(fix().find<QToolButton>(QStringLiteral("个人模板按钮")), Qt::LeftButton);
        // The pointer must be unchanged and the main window may own one TemplateWindow; a second,
        // hidden one would be found by findChildren().
        EXPECT_EQ(panes().window(), window);
        EXPECT_EQ(fix().window->findChildren<TemplateWindow*>().size(), 1);
        // The folder pane belongs to the large layout; in the small one folder() is null and the
        // window is the one pane.
        EXPECT_EQ(panes().folder() != nullptr, height == kLargeScreen);
    }
}

TEST_F(TemplatePanesTest, FolderTreeIsBuiltAtTheFirstActivation)
{
    // folder() brings the tab to the front first, so the tree is read after its page was
    // activated. Nothing is picked by that, hence the empty organ box.
    PaneDriver pane = folder();
    EXPECT_EQ(pane.organs(), kDefaultOrgans);
    EXPECT_EQ(pane.host()->objectName(), QStringLiteral("大个人模板页"));
    EXPECT_TRUE(pane.organ()->text().isEmpty());
}

TEST_F(TemplatePanesTest, SelectionShowsTheTemplate)
{
    PaneDriver pane = openWindow();
    pane.click(QStringLiteral("肝脏"), QStringLiteral("肝囊肿"));
    EXPECT_EQ(pane.organ()->text(), QStringLiteral("肝脏"));
    EXPECT_EQ(pane.disease()->text(), QStringLiteral("肝囊肿"));
    EXPECT_TRUE(pane.description()->toPlainText().startsWith(QStringLiteral("肝叶实质内探及")));
    EXPECT_EQ(pane.conclusion()->toPlainText(), QStringLiteral("肝囊肿。"));
    // The organ above a picked disease carries image 2, the index the save test expects on an
    // expanded organ too.
    EXPECT_EQ(templates::TemplateTree::image(pane.tree()->organItem(QStringLiteral("肝脏"))), 2);

    // This template has no texts. Picking it must empty both boxes, or the liver cyst's wording
    // would stand under the gallbladder's name.
    pane.click(QStringLiteral("胆囊"), QStringLiteral("正常"));
    EXPECT_TRUE(pane.description()->toPlainText().isEmpty());
    EXPECT_TRUE(pane.conclusion()->toPlainText().isEmpty());

    // Another organ after a disease: the disease and the texts go.
    pane.click(QStringLiteral("肝脏"), QStringLiteral("正常"));
    // A click on an organ alone fills the organ box and clears the other three.
    pane.click(QStringLiteral("胰腺"));
    EXPECT_EQ(pane.organ()->text(), QStringLiteral("胰腺"));
    EXPECT_TRUE(pane.disease()->text().isEmpty());
    EXPECT_TRUE(pane.description()->toPlainText().isEmpty());
    EXPECT_TRUE(pane.conclusion()->toPlainText().isEmpty());
}

// Calling a template with edit mode off adds its texts to the main report, from either pane.
// Trailing blanks and line breaks are cut, and line breaks inside the text arrive as CR LF.
TEST_F(TemplatePanesTest, CallAppendsToTheReportBoxes)
{
    reports().setText(ReportBoxes::Findings, QStringLiteral("已写的所见"));
    // The braced list is evaluated from left to right before the first round, so both panes are
    // already open when the window's texts are called.
    for (PaneDriver pane : {openWindow(), folder()}) {
        // The conclusion is emptied in each round so that it shows one call's result, while the
        // findings are left to add up over both.
        reports().setText(ReportBoxes::Conclusion, QString());
        pane.description()->setPlainText(QStringLiteral("abc  "));
        pane.conclusion()->setPlainText(QStringLiteral("第一行\n第二行\n\n"));
        pane.confirm();
        EXPECT_EQ(reports().text(ReportBoxes::Conclusion), QStringLiteral("第一行\r\n第二行"));
    }
    // Each round trims "abc  " to "abc" and appends it to what was there: first "已写的所见abc", then
    // "已写的所见abcabc".
    EXPECT_EQ(reports().text(ReportBoxes::Findings), QStringLiteral("已写的所见abcabc"));
    expectMessages({});
}

// The edit switch turns one button from calling into saving. Colour, button caption, group title
// and hint have to change together, or the user could save when a call was meant.
TEST_F(TemplatePanesTest, EditModeColoursAndCaptions)
{
    PaneDriver pane = openWindow();
    auto* group = pane.named<QGroupBox>(QStringLiteral("模板窗分组框"));
    EXPECT_EQ(pane.editMode()->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    pane.setEditMode(true);
    EXPECT_EQ(pane.editMode()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(pane.confirmButton()->text(), QStringLiteral("保存"));
    EXPECT_EQ(group->title(), QStringLiteral("模板编辑"));
    EXPECT_EQ(panes().window()->focusWidget(), pane.description());
    // The hint is chosen by the mode at the time of the hover, so the same button is hovered again
    // after the mode is switched back.
    hover(pane.confirmButton());
    EXPECT_EQ(pane.pane().hints().text(), QStringLiteral("保存当前模板内容"));
    pane.setEditMode(false);
    EXPECT_EQ(pane.confirmButton()->text(), QStringLiteral("调用"));
    EXPECT_EQ(group->title(), QStringLiteral("模板调用"));
    hover(pane.confirmButton());
    EXPECT_EQ(pane.pane().hints().text(), QStringLiteral("点击调用把当前描述和结论分别加到主界面超声所见及超声提示中"));

    PaneDriver box = folder();
    showFolderPage();
    box.setEditMode(true);
    EXPECT_EQ(box.confirmButton()->text(), QStringLiteral("保存"));
    // The event goes to the viewport, the child widget that covers the tree's items and receives
    // the pointer there.
    hover(box.tree()->viewport());
    EXPECT_EQ(box.pane().hints().text(), QStringLiteral("单击个人模板树某项可显示其模板内容，右击某项可弹出菜单进行指定操作。"));
}

TEST_F(TemplatePanesTest, SaveRefusesEmptyNamesAndStoresTheTemplate)
{
    PaneDriver window = openWindow();
    PaneDriver box = folder();
    const QByteArray before = fileBytes();
    window.setEditMode(true);
    // The organ name is an ordinary space followed by a full-width one; both count as blank, so
    // the name is refused as empty.
    window.fill(QStringLiteral(" 　"), QStringLiteral("脂肪肝"), QStringLiteral("x"), QStringLiteral("y"));
    window.confirm();
    // With a proper organ name the check reaches the disease name, which gives the second message
    // its turn.
    window.fill(QStringLiteral("肝脏"), QStringLiteral(" "), QStringLiteral("x"), QStringLiteral("y"));
    window.confirm();
    expectMessages({QStringLiteral("器官名称不能为空！"), QStringLiteral("疾病名称不能为空！")});
    EXPECT_EQ(fileBytes(), before);

    box.click(QStringLiteral("肝脏"), QStringLiteral("正常")); // remembered there, forgotten after the save
    // Blanks inside names are removed: "肝 脏" becomes "肝脏" and joins the existing organ instead of
    // making a second one. In the description the last line break and the two spaces after it are
    // dropped, and the inner break is stored as CR LF.
    window.fill(QStringLiteral("肝 脏"), QStringLiteral("脂肪 肝"), QStringLiteral("肝实质回声增强，\n远场衰减。\n  "),
                QStringLiteral("脂肪肝。"));
    window.confirm();
    expectMessages({});
    EXPECT_EQ(file().readTemplate(QStringLiteral("肝脏"), QStringLiteral("脂肪肝")),
              (TemplateText{QStringLiteral("肝实质回声增强，\r\n远场衰减。"), QStringLiteral("脂肪肝。")}));
    // A new disease is added at the end of its organ.
    EXPECT_EQ(window.diseases(QStringLiteral("肝脏")).last(), QStringLiteral("脂肪肝"));
    QTreeWidgetItem* liver = window.tree()->organItem(QStringLiteral("肝脏"));
    // After the save the organ stands open with images 2 and 3, and the boxes show the names
    // without their blanks, as they were stored.
    EXPECT_TRUE(liver->isExpanded());
    EXPECT_EQ(templates::TemplateTree::image(liver), 2);
    EXPECT_EQ(templates::TemplateTree::selectedImage(liver), 3);
    EXPECT_EQ(window.organ()->text(), QStringLiteral("肝脏"));
    EXPECT_EQ(window.disease()->text(), QStringLiteral("脂肪肝"));

    // The folder was rebuilt from the file and reads the line breaks back.
    EXPECT_EQ(box.diseases(QStringLiteral("肝脏")).last(), QStringLiteral("脂肪肝"));
    // Restore would bring back the liver template clicked in the folder earlier. The save in the
    // window made the folder forget it, so the boxes end up empty.
    QTest::mouseClick(box.restoreButton(), Qt::LeftButton);
    EXPECT_TRUE(box.organ()->text().isEmpty()) << "nothing remembered after the other pane's change";
    box.click(QStringLiteral("肝脏"), QStringLiteral("脂肪肝"));
    // The stored CR LF comes back as a single line break, so saving and showing does not double
    // the lines.
    EXPECT_EQ(box.description()->toPlainText(), QStringLiteral("肝实质回声增强，\n远场衰减。"));
}

// Picking a template remembers it. Typing over the boxes changes neither that memory nor the tree,
// so restore can undo an edit that was not saved, names included.
TEST_F(TemplatePanesTest, RestoreBringsBackTheRememberedTemplate)
{
    PaneDriver pane = openWindow();
    pane.click(QStringLiteral("胆囊"), QStringLiteral("胆囊结石"));
    pane.fill(QStringLiteral("别的"), QStringLiteral("改过"), QStringLiteral("乱写"), QString());
    QTest::mouseClick(pane.restoreButton(), Qt::LeftButton);
    EXPECT_EQ(pane.organ()->text(), QStringLiteral("胆囊"));
    EXPECT_EQ(pane.disease()->text(), QStringLiteral("胆囊结石"));
    EXPECT_EQ(pane.conclusion()->toPlainText(), QStringLiteral("胆囊结石。"));
}

TEST_F(TemplatePanesTest, RenameByLabelEditing)
{
    PaneDriver window = openWindow();
    PaneDriver box = folder();
    window.click(QStringLiteral("胆囊"), QStringLiteral("胆囊结石"));
    // The blank in the new label is removed, as in a save. The disease keeps its place and its
    // texts: the conclusion is still "胆囊结石。" under the new name.
    window.rename(QStringLiteral("胆囊"), QStringLiteral("胆囊结石"), QStringLiteral("胆囊 多发结石"));
    EXPECT_EQ(file().diseases(QStringLiteral("胆囊")), QStringList({QStringLiteral("正常"), QStringLiteral("胆囊多发结石")}));
    EXPECT_EQ(file().readTemplate(QStringLiteral("胆囊"), QStringLiteral("胆囊多发结石")).conclusion, QStringLiteral("胆囊结石。"));
    EXPECT_EQ(window.diseases(QStringLiteral("胆囊")).last(), QStringLiteral("胆囊多发结石"));
    // The renamed disease was the one on show, so its box has to follow; otherwise a later save
    // would go to the old name.
    EXPECT_EQ(window.disease()->text(), QStringLiteral("胆囊多发结石"));
    EXPECT_EQ(box.diseases(QStringLiteral("胆囊")).last(), QStringLiteral("胆囊多发结石"));
    // The item is editable during the rename alone. If the flag stayed on, Qt's own edit triggers
    // could open the label at other times.
    EXPECT_FALSE(window.tree()->diseaseItem(QStringLiteral("胆囊"), QStringLiteral("胆囊多发结石"))->flags()
                 & Qt::ItemIsEditable);

    // An empty disease name addresses the organ itself. The organ keeps third place, and the other
    // pane takes over the new name.
    window.rename(QStringLiteral("胰腺"), {}, QStringLiteral("胰"));
    EXPECT_EQ(file().organs(), QStringList({QStringLiteral("肝脏"), QStringLiteral("胆囊"), QStringLiteral("胰")}));
    EXPECT_EQ(box.organs(), file().organs());

    // Refusals: the label goes back, the file stays.
    const QByteArray before = fileBytes();
    // Three refusals: an organ name already taken, a disease name already taken inside its organ,
    // and a name that is blank. Each gives its own message.
    window.rename(QStringLiteral("胰"), {}, QStringLiteral("肝脏"));
    window.rename(QStringLiteral("胆囊"), QStringLiteral("正常"), QStringLiteral("胆囊多发结石"));
    window.rename(QStringLiteral("肝脏"), {}, QStringLiteral("  "));
    expectMessages({QStringLiteral("已有同名器官，本次重命名取消。"), QStringLiteral("此器官内已有同名疾病，本次重命名取消。"),
                    QStringLiteral("名称不能为空，本次重命名取消。")});
    EXPECT_EQ(fileBytes(), before);
    // Tree and file are compared after the refusals, so a label left with the rejected text would
    // be caught.
    EXPECT_EQ(window.organs(), file().organs());
    EXPECT_EQ(window.diseases(QStringLiteral("胆囊")), file().diseases(QStringLiteral("胆囊")));
}

TEST_F(TemplatePanesTest, CutAndMove)
{
    PaneDriver window = openWindow();
    PaneDriver box = folder();
    window.menu(QStringLiteral("胆囊"), {}, QStringLiteral("平移此项"));
    // Cutting just notes the item; the move is made by the later menu command on the target.
    ASSERT_TRUE(window.pane().cutItem().has_value());
    window.menu(QStringLiteral("胰腺"), {}, QStringLiteral("移动到此项后"));
    expectMessages({});
    // Moving the second organ behind the third turns liver, gallbladder, pancreas into liver,
    // pancreas, gallbladder, in the file and in both trees.
    const QStringList moved = {QStringLiteral("肝脏"), QStringLiteral("胰腺"), QStringLiteral("胆囊")};
    EXPECT_EQ(file().organs(), moved);
    EXPECT_EQ(window.organs(), moved);
    EXPECT_EQ(box.organs(), moved);
    // A moved organ takes its diseases with it, in their old order.
    EXPECT_EQ(file().diseases(QStringLiteral("胆囊")), QStringList({QStringLiteral("正常"), QStringLiteral("胆囊结石")}));
    // The target becomes the selected item, not the one that was moved, and the cut is used up.
    EXPECT_EQ(window.tree()->selectedItem(), window.tree()->organItem(QStringLiteral("胰腺")));
    EXPECT_FALSE(window.pane().cutItem().has_value());

    // A disease onto an organ is refused; onto a disease it moves there.
    window.menu(QStringLiteral("肝脏"), QStringLiteral("肝囊肿"), QStringLiteral("平移此项"));
    window.menu(QStringLiteral("胆囊"), {}, QStringLiteral("移动到此项前"));
    expectMessages({QStringLiteral("疾病项不能移动到器官项，本次平移取消。")});
    // The refused move has already dropped the cut, so this command has nothing to move and the
    // gallbladder keeps two diseases. The disease has to be cut again below.
    window.menu(QStringLiteral("胆囊"), QStringLiteral("正常"), QStringLiteral("移动到此项前"));
    EXPECT_EQ(file().diseases(QStringLiteral("胆囊")).size(), 2) << "the refusal emptied the cut buffer";
    window.menu(QStringLiteral("肝脏"), QStringLiteral("肝囊肿"), QStringLiteral("平移此项"));
    window.menu(QStringLiteral("胆囊"), QStringLiteral("正常"), QStringLiteral("移动到此项前"));
    expectMessages({});
    const QStringList gallbladder = {QStringLiteral("肝囊肿"), QStringLiteral("正常"), QStringLiteral("胆囊结石")};
    EXPECT_EQ(file().diseases(QStringLiteral("胆囊")), gallbladder);
    EXPECT_EQ(window.diseases(QStringLiteral("胆囊")), gallbladder);
    EXPECT_EQ(box.diseases(QStringLiteral("胆囊")), gallbladder);
    EXPECT_TRUE(window.tree()->organItem(QStringLiteral("胆囊"))->isExpanded());
    // As with organs, the target "正常" is the template shown afterwards, not the liver cyst placed
    // before it.
    EXPECT_EQ(window.disease()->text(), QStringLiteral("正常"));

    // Same name in the target organ; an organ onto a disease.
    const QByteArray before = fileBytes();
    // Both organs have a disease "正常". Moving one across would put two of that name in the
    // pancreas, so it is refused, although the target item itself has another name.
    window.menu(QStringLiteral("肝脏"), QStringLiteral("正常"), QStringLiteral("平移此项"));
    window.menu(QStringLiteral("胰腺"), QStringLiteral("胰腺未显示"), QStringLiteral("移动到此项后"));
    box.menu(QStringLiteral("胰腺"), {}, QStringLiteral("平移此项"));
    box.menu(QStringLiteral("胆囊"), QStringLiteral("正常"), QStringLiteral("移动到此项后"));
    expectMessages({QStringLiteral("同一器官项内不许有两个同名疾病，本次平移取消。"),
                    QStringLiteral("器官项不能移动到疾病项，本次平移取消。")});
    // Moves that would change nothing are dropped without a word.
    box.menu(QStringLiteral("肝脏"), {}, QStringLiteral("平移此项"));
    // The organs now stand as liver, pancreas, gallbladder, so the liver is already right before
    // the pancreas. The next pair moves a disease behind itself.
    box.menu(QStringLiteral("胰腺"), {}, QStringLiteral("移动到此项前"));
    box.menu(QStringLiteral("胆囊"), QStringLiteral("正常"), QStringLiteral("平移此项"));
    box.menu(QStringLiteral("胆囊"), QStringLiteral("正常"), QStringLiteral("移动到此项后"));
    expectMessages({});
    // The bytes were taken before the two refusals, so this covers them together with the two
    // moves that changed nothing.
    EXPECT_EQ(fileBytes(), before);
}

// A cut lives as long as the tree keeps the focus, with the tree's own menu as the exception. This
// keeps a forgotten cut from being moved much later by mistake.
TEST_F(TemplatePanesTest, CutIsForgottenWhenTheTreeLosesTheFocus)
{
    PaneDriver window = openWindow();
    window.menu(QStringLiteral("胆囊"), {}, QStringLiteral("平移此项"));
    ASSERT_TRUE(window.pane().cutItem().has_value());
    EXPECT_EQ(QApplication::focusWidget(), window.tree()) << "the menu did not take the cut away";
    // A click into the organ box moves the focus out of the tree, which drops the cut; the move
    // that follows then finds nothing to do.
    QTest::mouseClick(window.organ(), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), window.organ());
    EXPECT_FALSE(window.pane().cutItem().has_value());
    const QByteArray before = fileBytes();
    window.menu(QStringLiteral("胰腺"), {}, QStringLiteral("移动到此项后"));
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(window.organs(), kDefaultOrgans);

    // Closing the window forgets the cut as well.
    window.menu(QStringLiteral("胆囊"), {}, QStringLiteral("平移此项"));
    ASSERT_TRUE(window.pane().cutItem().has_value());
    panes().window()->close();
    QApplication::processEvents();
    // Closing clears the pointer once events are processed. The old driver belongs to the closed
    // window, so the last check goes through a newly opened one.
    EXPECT_FALSE(panes().window());
    PaneDriver again = openWindow();
    EXPECT_FALSE(again.pane().cutItem().has_value());
}

// Deleting clears from the boxes what no longer exists: for a disease, its name and texts with the
// organ name left standing; for an organ, the organ name too. Both trees follow the file, and no
// dialog is shown.
TEST_F(TemplatePanesTest, Delete)
{
    PaneDriver window = openWindow();
    PaneDriver box = folder();
    window.click(QStringLiteral("胰腺"), QStringLiteral("胰腺未显示"));
    window.menu(QStringLiteral("胰腺"), QStringLiteral("胰腺未显示"), QStringLiteral("删除此项"));
    EXPECT_EQ(file().diseases(QStringLiteral("胰腺")), QStringList({QStringLiteral("正常"), QStringLiteral("水肿型胰腺炎")}));
    EXPECT_EQ(window.diseases(QStringLiteral("胰腺")), file().diseases(QStringLiteral("胰腺")));
    EXPECT_EQ(box.diseases(QStringLiteral("胰腺")), file().diseases(QStringLiteral("胰腺")));
    EXPECT_EQ(window.organ()->text(), QStringLiteral("胰腺"));
    EXPECT_TRUE(window.disease()->text().isEmpty());
    EXPECT_TRUE(window.description()->toPlainText().isEmpty());

    // A disease of the liver is on show while the liver itself is deleted, so the boxes have to be
    // emptied through the parent.
    window.click(QStringLiteral("肝脏"), QStringLiteral("正常"));
    window.menu(QStringLiteral("肝脏"), {}, QStringLiteral("删除此项"));
    EXPECT_EQ(file().organs(), QStringList({QStringLiteral("胆囊"), QStringLiteral("胰腺")}));
    EXPECT_EQ(window.organs(), file().organs());
    EXPECT_EQ(box.organs(), file().organs());
    EXPECT_TRUE(window.organ()->text().isEmpty());
    EXPECT_TRUE(window.conclusion()->toPlainText().isEmpty());
    expectMessages({});
}

TEST_F(TemplatePanesTest, FieldMenuAndDoubleClick)
{
    for (PaneDriver pane : {openWindow(), folder()}) {
        // The tree's object name tells the two panes apart; the font key checked below depends on
        // it.
        const bool isWindow = pane.tree()->objectName() == QStringLiteral("模板窗树型框");
        SCOPED_TRACE(isWindow ? "window" : "folder");
        if (!isWindow)
            showFolderPage();
        pane.conclusion()->setPlainText(QStringLiteral("结论"));
        // A plain right-button press is sent, not a context menu event, and it has to open the
        // pane's own menu.
        QTest::mousePress(pane.conclusion()->viewport(), Qt::RightButton, {}, QPoint(10, 10));
        QMenu* menu = pane.pane().fieldMenu();
        ASSERT_TRUE(menu->isVisible());
        QList<QAction*> shown;
        for (QAction* a : menu->actions())
            if (a->isVisible())
                shown << a;
        ASSERT_EQ(shown.size(), 2);
        // The second visible entry is the third action, so one of the two before it is hidden
        // here.
        EXPECT_EQ(shown[1], menu->actions()[2]);
        menu->hide();
        // QAction::trigger() works with the menu closed. The entry empties the box that was
        // right-clicked.
        shown[1]->trigger();
        EXPECT_TRUE(pane.conclusion()->toPlainText().isEmpty());

        QMenu* sizes = menu->actions()[0]->menu();
        ASSERT_EQ(sizes->actions().size(), 5);
        sizes->actions()[3]->trigger(); // "小四12磅"
        // The size is picked from the conclusion's menu but applies to the four boxes of the pane
        // together.
        for (QWidget* box : std::initializer_list<QWidget*>{pane.organ(), pane.disease(), pane.description(), pane.conclusion()})
            EXPECT_EQ(box->font().pointSize(), 12);
        // Each pane stores its size under its own key, so the window and the folder can differ.
        EXPECT_EQ(fix().ws->settings->file().readValue(settings::kSet, isWindow ? settings::kTemplateWindowFontSize
                                                                               : settings::kTemplateFolderFontSize),
                  QStringLiteral("12"));

        pane.organ()->setText(QStringLiteral("肝脏"));
        // A double click empties the box it hits. For the text boxes it is sent to the viewport,
        // where mouse events arrive.
        QTest::mouseDClick(pane.organ(), Qt::LeftButton);
        EXPECT_TRUE(pane.organ()->text().isEmpty());
        pane.description()->setPlainText(QStringLiteral("甲\n乙"));
        QTest::mouseDClick(pane.description()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(pane.description()->toPlainText().isEmpty());
    }
    EXPECT_EQ(fix().setting(settings::kSet, settings::kTemplateFolderFontSize), QStringLiteral("12"));
}

// The menu opens at the pointer's x, but its y is snapped to rows of 30 pixels counted from the
// top of the tree, plus 25.
TEST_F(TemplatePanesTest, TreeMenuSnapsToThirtyPixelRows)
{
    PaneDriver pane = openWindow();
    QTreeWidgetItem* item = pane.tree()->organItem(QStringLiteral("胰腺"));
    const QPoint at = pane.tree()->visualItemRect(item).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, pane.tree()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(pane.tree()->viewport(), &event);
    QMenu* menu = pane.pane().treeMenu();
    ASSERT_TRUE(menu->isVisible());
    const int top = pane.tree()->mapToGlobal(QPoint(0, 0)).y();
    const QPoint global = pane.tree()->viewport()->mapToGlobal(at);
    EXPECT_EQ(menu->pos().x(), global.x());
    // Integer division does the snapping: a click 70 pixels below the tree's top gives 70 / 30 =
    // 2, so the menu opens at 2 * 30 + 25 = 85 pixels. Clicks from 60 to 89 end up at the same
    // height.
    EXPECT_EQ(menu->pos().y(), top + (global.y() - top) / 30 * 30 + 25);
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Separators are written as "-", so the grouping of the entries is checked along with their
    // order.
    EXPECT_EQ(captions, QStringList({QStringLiteral("重命名"), QStringLiteral("-"), QStringLiteral("平移此项"),
                                     QStringLiteral("移动到此项前"), QStringLiteral("移动到此项后"), QStringLiteral("-"),
                                     QStringLiteral("删除此项")}));
    menu->hide();
}

// Makes file writes fail for the whole process and tries each kind of change. Each must report the
// failure, leave the file as it was and bring the trees back in line with it.
TEST_F(TemplatePanesTest, ChangesThatCannotBeWrittenSayNotSavedAndKeepTheTree)
{
    PaneDriver window = openWindow();
    PaneDriver box = folder();
    const QByteArray before = fileBytes();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // A write beyond the limit raises SIGXFSZ, whose default action ends the process. Ignored, the
    // write fails with an error that the program can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The copy keeps the hard limit, so the soft limit can be raised to its old value at the end.
    rlimit small = old;
    small.rlim_cur = 100; // as on a full disk
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    window.setEditMode(true);
    window.fill(QStringLiteral("肝脏"), QStringLiteral("新病"), QStringLiteral("描述"), QStringLiteral("结论"));
    window.confirm();
    window.rename(QStringLiteral("胆囊"), {}, QStringLiteral("胆"));
    // The failed rename put the old label back, so the organ is still found as "胆囊". Cutting
    // writes nothing and gives no message, which is why six commands yield five messages.
    window.menu(QStringLiteral("胆囊"), {}, QStringLiteral("平移此项"));
    window.menu(QStringLiteral("胰腺"), {}, QStringLiteral("移动到此项后"));
    window.menu(QStringLiteral("胰腺"), QStringLiteral("正常"), QStringLiteral("删除此项"));
    box.menu(QStringLiteral("肝脏"), {}, QStringLiteral("删除此项"));

    // The limit is lifted before the handler returns, so no write can meet the default action of
    // SIGXFSZ. Both are done before the checks, so a failed expectation cannot leave the limit in
    // force.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    const QString notSaved = QStringLiteral("个人模板文件写入失败，本次修改未保存。");
    expectMessages({notSaved, notSaved, notSaved, notSaved, notSaved});
    EXPECT_EQ(fileBytes(), before);
    // Both panes are checked, whichever of them made the attempt: organs and diseases must match
    // the unchanged file.
    for (const PaneDriver& pane : {window, box}) {
        EXPECT_EQ(pane.organs(), kDefaultOrgans);
        for (const QString& organ : kDefaultOrgans)
            EXPECT_EQ(pane.diseases(organ), file().diseases(organ));
    }
}
