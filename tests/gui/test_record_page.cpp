// The record page in the real window: the tree built from the table with
// every folder collapsed, mouse clicks (not keys) showing records, the
// address label's layout, expanding and collapsing written back, and the
// right-click menu with its counts and deletions.
#include "gui/record_fixtures.h"
#include "gui/record_tree_driver.h"
#include "gui/window_fixture.h"
#include "preferences/workstation_settings.h"
#include "records/widgets/record_page.h"
#include "records/record_tree_model.h"
#include "records/table_upkeep.h"
#include "records/widgets/record_tree_view.h"

#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

using namespace wolan;
using namespace wolan::test;
using Icon = UserDialogs::Icon;

namespace {

// Item indexes of the sample patients' rows.
enum Item {
    // Zero-based positions in the table, a folder standing directly before its contents; the
    // record number is one higher, so 张三 is item 2 and record 3. After a deletion the tests
    // subtract the rows removed before an item: once 李四 is gone, 孙八 is SunBa - 1 = 9.
    Year2023 = 0, March = 1, ZhangSan = 2, LiSi = 3, WangWu = 4, April = 5, ZhaoLiu = 6,
    Year2024 = 7, January = 8, QianQi = 9, SunBa = 10,
};

// The window on a database of the sample patients, logged in and on the record page. The order in
// the constructor matters: the file and its path in the settings come first, then start(), which
// has to find them, then the login. The helpers look up the tree, the model and the store anew at
// each call, so they still work after a restart.
struct RecordWindow : WindowFixture {
    explicit RecordWindow(int screenHeight = kLargeScreen) : WindowFixture(screenHeight)
    {
        const QString path = dir.root() + QStringLiteral("/记录库.edb");
        makeDatabase(path, samplePatients());
        setSetting(settings::kDatabase, settings::kDatabasePath, path);
        start();
        logIn();
    }

    void logIn()
    {
        click(QStringLiteral("登录"));
        EXPECT_TRUE(ws->loggedIn);
        clickTab(MainWindow::RecordPage);
        EXPECT_EQ(pages()->currentIndex(), MainWindow::RecordPage);
    }

    RecordTreeView* tree() { return find<RecordTreeView>(QStringLiteral("记录树型框")); }
    RecordTreeModel* model() { return tree()->treeModel(); }
    RecordStore& store() { return *ws->examinationDatabase->fileStore(); }
    // Reads a box whatever its kind; a widget that is none of the three gives an empty string.
    QString text(const QString& box)
    {
        QWidget* w = find(box);
        if (auto* line = qobject_cast<QLineEdit*>(w))
            return line->text();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            return plain->toPlainText();
        if (auto* label = qobject_cast<QLabel*>(w))
            return label->text();
        return {};
    }

    // A new driver for each call, bound to the tree as it is then; the functions after it pass
    // straight through to it.
    RecordTreeDriver driver() { return RecordTreeDriver(tree()); }
    QRect itemRect(int item) { return driver().itemRect(item); }
    void clickItem(int item, Qt::MouseButton button = Qt::LeftButton) { driver().clickItem(item, button); }
    void toggle(int item) { driver().toggle(item); }
    void expandPathTo(int item) { driver().expandPathTo(item); }
    bool expanded(int item) { return driver().expanded(item); }
    void rightClick(int item, const std::function<void(QMenu*)>& handle) { driver().rightClick(item, handle); }
    void choose(int item, const QString& action) { driver().choose(item, action); }

    // The tree as a rebuild from the table would make it: texts and parents.
    void expectTreeMatchesTable()
    {
        // A second model is built from the table and compared node by node with the one on screen,
        // which the deletions changed in place. Pictures are not compared, because after a month's
        // deletion the item of an open year keeps a picture that its row no longer has.
        RecordTreeModel rebuilt;
        rebuilt.build(ExamTable(store()));
        ASSERT_EQ(model()->nodeCount(), rebuilt.nodeCount());
        for (int i = 0; i < rebuilt.nodeCount(); ++i) {
            EXPECT_EQ(model()->textOf(i), rebuilt.textOf(i)) << i;
            EXPECT_EQ(model()->parentItemOf(i), rebuilt.parentItemOf(i)) << i;
        }
        // The stored indexes have to run 0, 1, 2 without a gap after rows were taken out.
        const QList<TreeRow> rows = treeRows(store());
        for (int i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].index, i);
    }
};

QStringList visibleActions(QMenu* menu)
{
    // Hidden entries are left out and a separator becomes "-", so a menu can be compared as one
    // list.
    QStringList texts;
    for (QAction* a : menu->actions()) {
        if (a->isVisible())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    return texts;
}

} // namespace

TEST(RecordPage, TreeIsBuiltCollapsed)
{
    RecordWindow f;
    RecordTreeView* tree = f.tree();
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->isHeaderHidden());
    EXPECT_TRUE(tree->uniformRowHeights());
    // Two years, three months and six patients.
    ASSERT_EQ(f.model()->nodeCount(), 11);
    EXPECT_EQ(f.model()->rowCount(), 2);
    for (int folder : {Year2023, March, April, Year2024, January})
        EXPECT_FALSE(f.expanded(folder)) << folder;
    // The number before the dash is the day: 张三 and 李四 both carry 1 and are counted as one day in
    // the Counts test.
    EXPECT_EQ(f.model()->textOf(WangWu), QStringLiteral("10—王五"));
    EXPECT_EQ(f.model()->imageOf(ZhangSan), 0);
    EXPECT_EQ(f.model()->imageOf(LiSi), 2);
    EXPECT_FALSE(f.ws->shownRecord.valid());
    EXPECT_TRUE(f.text(QStringLiteral("记录姓名编辑框")).isEmpty());
}

TEST(RecordPage, ClickedPatientsFillThePageInBothLayouts)
{
    // Three numberings meet here: 赵六 is item 6 in the tree, patient 3 in samplePatients(), which
    // has no folders, and record 7 in the table.
    struct Expected {
        int item;
        int patient; // in samplePatients()
        QString name, sex, unit, caption;
        int recordNumber;
    };
    // Between them the rows cover five address captions, of two and three characters, and the
    // units 岁, 月 and 天.
    const Expected patients[] = {
        {ZhangSan, 0, QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("岁"), QStringLiteral("住院号"), 3},
        {LiSi, 1, QStringLiteral("李四"), QStringLiteral("女"), QStringLiteral("岁"), QStringLiteral("地址"), 4},
        {WangWu, 2, QStringLiteral("王五"), QStringLiteral("女"), QStringLiteral("岁"), QStringLiteral("门诊号"), 5},
        {ZhaoLiu, 3, QStringLiteral("赵六"), QStringLiteral("男"), QStringLiteral("月"), QStringLiteral("部位"), 7},
        {QianQi, 4, QStringLiteral("钱七"), QStringLiteral("女"), QStringLiteral("天"), QStringLiteral("床号"), 10},
    };
    // Label width, address box left and width, department label left, department box left and width.
    struct Geometry {
        int label, addressLeft, addressWidth, departmentLabelLeft, departmentLeft, departmentWidth;
    };
    auto geometryFor = [](int screen, const QString& caption) {
        // Three-character captions such as 住院号 need a label of 36, two-character ones such as 地址
        // one of 26.
        const bool wide = caption.size() == 3;
        // The 10 pixels come from different boxes. Small layout: the address box keeps 94 and
        // shifts, and the department box shrinks from 82 to 72, its right edge staying at 404 + 82
        // = 414 + 72 = 486. Large layout: the address box shrinks from 106 to 96, its right edge
        // staying at 351 + 106 = 361 + 96 = 457, and the department does not move.
        if (screen == kSmallScreen)
            return wide ? Geometry{36, 292, 94, 388, 414, 72} : Geometry{26, 282, 94, 378, 404, 82};
        return wide ? Geometry{36, 361, 96, 463, 491, 101} : Geometry{26, 351, 106, 463, 491, 101};
    };

    for (int screen : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(screen);
        RecordWindow f(screen);
        for (const Expected& p : patients) {
            SCOPED_TRACE(p.name.toStdString());
            f.expandPathTo(p.item);
            f.clickItem(p.item);
            EXPECT_EQ(f.tree()->currentItem(), p.item);
            EXPECT_EQ(f.text(QStringLiteral("记录姓名编辑框")), p.name);
            EXPECT_EQ(f.text(QStringLiteral("记录性别编辑框")), p.sex);
            EXPECT_EQ(f.text(QStringLiteral("记录年龄编辑框")), QStringLiteral("35"));
            EXPECT_EQ(f.text(QStringLiteral("记录岁标签")), p.unit);
            EXPECT_EQ(f.text(QStringLiteral("记录地址标签")), p.caption);
            EXPECT_EQ(f.text(QStringLiteral("记录科室编辑框")), p.name + QStringLiteral("的科室"));
            // The sample text has \r\n, but QPlainTextEdit gives its text back with \n, so the
            // expected text is converted.
            EXPECT_EQ(f.text(QStringLiteral("记录描述编辑框")), p.name + QStringLiteral("：肝脏大小正常。\r\n胆囊壁光滑。").replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            EXPECT_EQ(f.text(QStringLiteral("记录结论编辑框")), p.name + QStringLiteral("：肝胆未见明显异常"));
            EXPECT_EQ(f.text(QStringLiteral("记录备注编辑框")), p.name + QStringLiteral("的备注"));
            EXPECT_EQ(f.text(QStringLiteral("记录送检医师编辑框")), QStringLiteral("送检") + p.name);
            EXPECT_EQ(f.text(QStringLiteral("记录检查医师编辑框")), QStringLiteral("检查") + p.name);
            EXPECT_EQ(f.find<QDateTimeEdit>(QStringLiteral("记录日期框"))->dateTime(), samplePatients()[p.patient].time);
            EXPECT_FALSE(f.window->recordPage()->picture().isNull());
            EXPECT_EQ(f.ws->shownRecord.recordNumber, p.recordNumber);
            EXPECT_EQ(f.ws->shownRecord.itemName, f.model()->textOf(p.item));

            const Geometry g = geometryFor(screen, p.caption);
            const QRect label = f.find(QStringLiteral("记录地址标签"))->geometry();
            const QRect address = f.find(QStringLiteral("记录地址编辑框"))->geometry();
            EXPECT_EQ(label.width(), g.label);
            // QRect::right() is left + width - 1, so with 1 added this says that the address box
            // begins at the first pixel after the label.
            EXPECT_EQ(label.right() + 1, g.addressLeft);
            EXPECT_EQ(address.left(), g.addressLeft);
            EXPECT_EQ(address.width(), g.addressWidth);
            EXPECT_EQ(f.find(QStringLiteral("记录科室标签"))->geometry().left(), g.departmentLabelLeft);
            EXPECT_EQ(f.find(QStringLiteral("记录科室编辑框"))->geometry().left(), g.departmentLeft);
            EXPECT_EQ(f.find(QStringLiteral("记录科室编辑框"))->geometry().width(), g.departmentWidth);
        }
        // Read-only boxes.
        EXPECT_TRUE(f.find<QLineEdit>(QStringLiteral("记录姓名编辑框"))->isReadOnly());
        EXPECT_TRUE(f.find<QPlainTextEdit>(QStringLiteral("记录描述编辑框"))->isReadOnly());
        EXPECT_TRUE(f.find<QDateTimeEdit>(QStringLiteral("记录日期框"))->isReadOnly());
    }
}

TEST(RecordPage, ArrowKeysDoNotChangeThePageButClicksDo)
{
    RecordWindow f;
    f.expandPathTo(ZhangSan);
    f.clickItem(ZhangSan);
    ASSERT_EQ(f.text(QStringLiteral("记录姓名编辑框")), QStringLiteral("张三"));
    f.tree()->setFocus();
    // The key moves the current item and nothing else: the page and the shown record stay with 张三
    // until a click.
    QTest::keyClick(f.tree(), Qt::Key_Down);
    EXPECT_EQ(f.tree()->currentItem(), LiSi);
    QTest::keyClick(f.tree(), Qt::Key_Down);
    EXPECT_EQ(f.tree()->currentItem(), WangWu);
    EXPECT_EQ(f.text(QStringLiteral("记录姓名编辑框")), QStringLiteral("张三"));
    EXPECT_EQ(f.ws->shownRecord.itemName, QStringLiteral("1—张三"));
    f.clickItem(LiSi);
    EXPECT_EQ(f.text(QStringLiteral("记录姓名编辑框")), QStringLiteral("李四"));
    EXPECT_EQ(f.ws->shownRecord.itemName, QStringLiteral("1—李四"));
}

TEST(RecordPage, AFolderClickEmptiesThePageAndKeepsTheShownRecord)
{
    RecordWindow f;
    f.expandPathTo(ZhangSan);
    f.clickItem(ZhangSan);
    f.clickItem(March);
    for (const QString& box : {QStringLiteral("记录姓名编辑框"), QStringLiteral("记录性别编辑框"),
                               QStringLiteral("记录年龄编辑框"), QStringLiteral("记录地址编辑框"),
                               QStringLiteral("记录描述编辑框"), QStringLiteral("记录结论编辑框"),
                               QStringLiteral("记录备注编辑框"), QStringLiteral("记录送检医师编辑框"),
                               QStringLiteral("记录检查医师编辑框")})
        EXPECT_TRUE(f.text(box).isEmpty()) << box.toStdString();
    // The department and the labels keep what they show.
    EXPECT_EQ(f.text(QStringLiteral("记录科室编辑框")), QStringLiteral("张三的科室"));
    EXPECT_EQ(f.text(QStringLiteral("记录地址标签")), QStringLiteral("住院号"));
    // A date box has no empty state like a text box, so it goes to the present time; two minutes
    // either way cover a slow run.
    const QDateTime shown = f.find<QDateTimeEdit>(QStringLiteral("记录日期框"))->dateTime();
    EXPECT_LE(std::abs(shown.secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_TRUE(f.window->recordPage()->picture().isNull());
    // Kept although the page is empty: the folder click does not clear the shown record, which
    // still names 张三, item 2 and record 3.
    EXPECT_EQ(f.ws->shownRecord.recordNumber, 3);
    EXPECT_EQ(f.ws->shownRecord.itemName, QStringLiteral("1—张三"));
}

TEST(RecordPage, ExpandingAndCollapsingIsWrittenBack)
{
    RecordWindow f;
    // Reads the table again at each use, so it sees what has been written since.
    auto row = [&](int item) { return treeRows(f.store())[item]; };

    f.toggle(Year2023);
    EXPECT_TRUE(f.expanded(Year2023));
    EXPECT_TRUE(row(Year2023).expanded);
    // An open folder is stored with pictures 6 and 7, a closed one with 4 and 5; the toggle has to
    // change the row and the model alike.
    EXPECT_EQ(row(Year2023).image, 6);
    EXPECT_EQ(row(Year2023).selected, 7);
    EXPECT_EQ(f.model()->imageOf(Year2023), 6);
    EXPECT_FALSE(row(March).expanded);

    f.toggle(March);
    EXPECT_TRUE(row(March).expanded);
    f.toggle(March);
    EXPECT_FALSE(f.expanded(March));
    EXPECT_FALSE(row(March).expanded);
    EXPECT_EQ(row(March).image, 4);
    EXPECT_EQ(row(March).selected, 5);
    EXPECT_EQ(f.model()->imageOf(March), 4);

    // Collapsing the month of the shown patient empties the page.
    f.toggle(March);
    f.clickItem(WangWu);
    ASSERT_EQ(f.text(QStringLiteral("记录姓名编辑框")), QStringLiteral("王五"));
    // 王五 disappears into the closed month, so the month becomes current and the page is emptied as
    // by a click on a folder. The shown record stays.
    f.toggle(March);
    EXPECT_TRUE(f.text(QStringLiteral("记录姓名编辑框")).isEmpty());
    EXPECT_EQ(f.tree()->currentItem(), March);
    EXPECT_EQ(f.ws->shownRecord.itemName, QStringLiteral("10—王五"));

    // Collapsing a folder that does not hold the current item leaves the page.
    f.toggle(April);
    f.clickItem(ZhaoLiu);
    f.toggle(Year2024);
    f.toggle(Year2024);
    EXPECT_EQ(f.text(QStringLiteral("记录姓名编辑框")), QStringLiteral("赵六"));
}

TEST(RecordPage, AStoredOpenFolderKeepsItsPictureUntilExpandedAndCollapsed)
{
    RecordWindow f;
    f.toggle(Year2023);
    ASSERT_EQ(treeRows(f.store())[Year2023].image, 6);
    // The open state was written to the table, but the new tree starts collapsed; the picture is
    // taken from the row and so is still 6.
    f.restart();
    f.logIn();
    EXPECT_FALSE(f.expanded(Year2023));
    EXPECT_EQ(f.model()->imageOf(Year2023), 6);
    f.toggle(Year2023);
    EXPECT_EQ(f.model()->imageOf(Year2023), 6);
    EXPECT_TRUE(treeRows(f.store())[Year2023].expanded);
    // The collapse is what puts the picture back to 4, in the model and in the row.
    f.toggle(Year2023);
    EXPECT_EQ(f.model()->imageOf(Year2023), 4);
    EXPECT_EQ(treeRows(f.store())[Year2023].image, 4);
    EXPECT_FALSE(treeRows(f.store())[Year2023].expanded);
}

TEST(RecordPage, MenuByNodeKindAtTheRowGrid)
{
    RecordWindow f(kSmallScreen);
    struct Case {
        int item;
        QStringList actions;
    };
    const Case cases[] = {
        {LiSi, {QStringLiteral("统计此日人数"), QStringLiteral("-"), QStringLiteral("删除此项")}},
        {March, {QStringLiteral("统计此月人数"), QStringLiteral("-"), QStringLiteral("删除此月全部记录")}},
        {Year2023, {QStringLiteral("统计此年人数"), QStringLiteral("-"), QStringLiteral("删除此年全部记录")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Both are filled in by the handler while the menu is open, and compared after it has
        // closed.
        QPoint menuAt;
        QPoint expected;
        f.rightClick(c.item, [&](QMenu* menu) {
            EXPECT_EQ(menu->objectName(), QStringLiteral("小树形框右键"));
            EXPECT_EQ(visibleActions(menu), c.actions);
            menuAt = menu->pos();
            // The rule works on screen coordinates: the middle of the clicked item and the upper
            // edge of the tree.
            const QPoint pointer = f.tree()->viewport()->mapToGlobal(f.itemRect(c.item).center());
            expected = treeMenuPosition(pointer, f.tree()->mapToGlobal(QPoint(0, 0)).y());
        });
        EXPECT_EQ(f.tree()->currentItem(), c.item);
        // The right click shows the record of the clicked node.
        EXPECT_EQ(f.text(QStringLiteral("记录姓名编辑框")), c.item == LiSi ? QStringLiteral("李四") : QString());
        // The screen leaves room for it, so the menu stands where the rule puts it.
        ASSERT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(QRect(expected, QSize(200, 80))));
        EXPECT_EQ(menuAt, expected);
    }
}

TEST(RecordPage, MenuPositionRule)
{
    struct Case {
        QPoint pointer;
        int treeTop;
        QPoint menu;
    };
    // The menu keeps the pointer's x and snaps y to rows of 30 counted from the tree's top, plus
    // 22. Pointer 245, top 80: 165 / 30 gives 5 whole rows, so 80 + 150 + 22 = 252. The last case
    // lies above the tree: -1 rounds down to row -1, giving 61 - 30 + 22 = 53 and not 83.
    const Case cases[] = {
        {{100, 100}, 100, {100, 122}},
        {{100, 129}, 100, {100, 122}},
        {{100, 130}, 100, {100, 152}},
        {{57, 245}, 80, {57, 252}},
        {{5, 60}, 61, {5, 53}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(treeMenuPosition(c.pointer, c.treeTop), c.menu) << c.pointer.y() << " " << c.treeTop;
}

TEST(RecordPage, Counts)
{
    RecordWindow f;
    struct Case {
        int item;
        QString action;
        QString message;
    };
    // Folders are not counted: 2023年 spans seven rows with its months, but counts 3 + 1 = 4
    // patients.
    const Case cases[] = {
        {ZhangSan, QStringLiteral("统计此日人数"), QStringLiteral("此日人数为：2")},
        {WangWu, QStringLiteral("统计此日人数"), QStringLiteral("此日人数为：1")},
        {March, QStringLiteral("统计此月人数"), QStringLiteral("此月人数为：3")},
        {April, QStringLiteral("统计此月人数"), QStringLiteral("此月人数为：1")},
        {Year2023, QStringLiteral("统计此年人数"), QStringLiteral("此年人数为：4")},
        {Year2024, QStringLiteral("统计此年人数"), QStringLiteral("此年人数为：2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        f.choose(c.item, c.action);
        EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{message(QStringLiteral("提示"), c.message, Icon::None)});
    }
    EXPECT_EQ(f.store().recordCount(), 11);
}

TEST(RecordPage, DeletingAPatient)
{
    RecordWindow f;
    f.choose(LiSi, QStringLiteral("删除此项"));
    EXPECT_TRUE(f.dialogs.take().isEmpty()); // no question
    EXPECT_EQ(f.store().recordCount(), 10);
    f.expectTreeMatchesTable();
    // The next sibling moved up to the deleted index and is shown.
    EXPECT_EQ(f.model()->textOf(LiSi), QStringLiteral("10—王五"));
    EXPECT_EQ(f.tree()->currentItem(), LiSi);
    EXPECT_EQ(f.text(QStringLiteral("记录姓名编辑框")), QStringLiteral("王五"));
    // No busy cursor is left behind once the deletion is done.
    EXPECT_FALSE(QApplication::overrideCursor());

    // The last patient of the table: the row before it is shown.
    f.choose(SunBa - 1, QStringLiteral("删除此项"));
    f.expectTreeMatchesTable();
    EXPECT_EQ(f.tree()->currentItem(), QianQi - 1);
    EXPECT_EQ(f.text(QStringLiteral("记录姓名编辑框")), QStringLiteral("钱七"));

    // The only patient of a month: the empty month stays, counting 0.
    f.choose(ZhaoLiu - 1, QStringLiteral("删除此项"));
    // 赵六 was item 5 and not 4: of the two rows deleted before, 李四 stood above him and 孙八 below.
    f.expectTreeMatchesTable();
    EXPECT_EQ(f.model()->textOf(April - 1), QStringLiteral("4月"));
    EXPECT_EQ(f.tree()->currentItem(), April - 1);
    EXPECT_TRUE(f.text(QStringLiteral("记录姓名编辑框")).isEmpty());
    f.choose(April - 1, QStringLiteral("统计此月人数"));
    EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{message(QStringLiteral("提示"), QStringLiteral("此月人数为：0"), Icon::None)});
}

TEST(RecordPage, DeletingAMonthAsksFirst)
{
    RecordWindow f;
    const QString ask = QStringLiteral("此操作将会删除此月全部记录，请问是否继续？");
    f.expandPathTo(March);
    // Taken after expandPathTo, which opens the year and writes its row; taken earlier, it would
    // differ from the table even though nothing was deleted.
    const QList<TreeRow> before = treeRows(f.store());

    f.dialogs.answer(false);
    f.choose(March, QStringLiteral("删除此月全部记录"));
    EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{question(QStringLiteral("询问"), ask)});
    EXPECT_EQ(treeRows(f.store()), before);
    EXPECT_EQ(f.model()->nodeCount(), 11);

    // Yes, in the middle of the year: April keeps its parent, moved up.
    f.dialogs.answer(true);
    f.choose(March, QStringLiteral("删除此月全部记录"));
    EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{question(QStringLiteral("询问"), ask)});
    EXPECT_EQ(f.store().recordCount(), 7);
    f.expectTreeMatchesTable();
    const QList<TreeRow> rows = treeRows(f.store());
    EXPECT_EQ(rows[1].text, QStringLiteral("4月"));
    // Parents are stored as indexes, so they shift with the rows: 4月 is now row 1 under row 0, and
    // 赵六's parent goes from 5 to 1.
    EXPECT_EQ(rows[1].parent, 0);
    EXPECT_EQ(rows[2].parent, 1);
    // The year was open: its row goes back to the closed picture, the item keeps its own.
    EXPECT_EQ(rows[0].image, 4);
    EXPECT_FALSE(rows[0].expanded);
    EXPECT_EQ(f.model()->imageOf(0), 6);
    // April has taken the index of the deleted month and becomes current; being a folder, it
    // leaves the page empty.
    EXPECT_EQ(f.tree()->currentItem(), 1);
    EXPECT_TRUE(f.text(QStringLiteral("记录姓名编辑框")).isEmpty());
}

TEST(RecordPage, DeletingAYearAsksFirst)
{
    RecordWindow f;
    const QString ask = QStringLiteral("此操作将会删除此年全部记录，请问是否继续？");
    f.expandPathTo(QianQi);
    f.clickItem(QianQi);

    f.dialogs.answer(false);
    f.choose(Year2024, QStringLiteral("删除此年全部记录"));
    EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{question(QStringLiteral("询问"), ask)});
    EXPECT_EQ(f.store().recordCount(), 11);

    // The last year: nothing is left at its index, so nothing is selected.
    f.dialogs.answer(true);
    f.choose(Year2024, QStringLiteral("删除此年全部记录"));
    EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{question(QStringLiteral("询问"), ask)});
    EXPECT_EQ(f.store().recordCount(), 7);
    f.expectTreeMatchesTable();
    // Unlike the last patient of the table, whose deletion selects the row before, a deleted last
    // year leaves no current item.
    EXPECT_EQ(f.tree()->currentItem(), -1);
    EXPECT_TRUE(f.text(QStringLiteral("记录姓名编辑框")).isEmpty());
    // The year's index part and its space are left for the upkeep, which
    // waits for a pause and then leaves nothing behind.
    const auto leftovers = [&] {
        // Both start at -1, which neither count can be, so a query without an answer cannot pass
        // for a result.
        qint64 free = -1;
        int parts = -1;
        f.store().exec(QStringLiteral("PRAGMA freelist_count"), {}, [&](const QVariantList& row) { free = row[0].toLongLong(); });
        // Counts the parts themselves and not the tables belonging to them: a name such as
        // search_index_2024 fits, while search_index_2024_data has a third underscore and is
        // dropped by the second pattern.
        f.store().exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name GLOB "
                                      "'search_index_[0-9]*' AND name NOT GLOB '*_*_*_*'"),
                       {}, [&](const QVariantList& row) { parts = row[0].toInt(); });
        return std::make_pair(free, parts);
    };
    EXPECT_TRUE(f.tree()->upkeep()->pending());
    // The rows are gone but the part is still there: the deletion does not wait for the upkeep.
    EXPECT_EQ(leftovers().second, 2);
    // Runs the upkeep now, without waiting for the pause.
    f.tree()->upkeep()->finish();
    EXPECT_EQ(leftovers(), std::make_pair(qint64(0), 1));
    EXPECT_TRUE(ExamTable(f.store()).check().ok);

    // The first year, with another after it... now the only one.
    f.dialogs.answer(true);
    f.choose(Year2023, QStringLiteral("删除此年全部记录"));
    EXPECT_EQ(f.dialogs.take().size(), 1);
    EXPECT_EQ(f.store().recordCount(), 0);
    EXPECT_EQ(f.model()->nodeCount(), 0);
}

TEST(RecordPage, TheShownRecordFollowsItsRowThroughDeletions)
{
    RecordWindow f;
    f.expandPathTo(QianQi);
    f.clickItem(QianQi);
    // 钱七 is item 9, so record 10; once March's four rows are gone both fall by four, to 5 and 6.
    ASSERT_EQ(f.ws->shownRecord.recordNumber, 10);

    // An earlier month goes: the shown row moves up with its examination.
    f.dialogs.answer(true);
    f.choose(March, QStringLiteral("删除此月全部记录"));
    EXPECT_EQ(f.dialogs.take().size(), 1);
    EXPECT_EQ(f.ws->shownRecord.recordNumber, 6);
    EXPECT_EQ(f.ws->shownRecord.itemName, QStringLiteral("5—钱七"));
    EXPECT_EQ(f.model()->textOf(QianQi - 4), QStringLiteral("5—钱七"));

    // Its own row goes: the next patient takes its place and is shown; when
    // that one goes too and the month is shown, no examination is left shown.
    f.choose(QianQi - 4, QStringLiteral("删除此项"));
    ASSERT_EQ(f.tree()->currentItem(), SunBa - 5);
    EXPECT_EQ(f.text(QStringLiteral("记录姓名编辑框")), QStringLiteral("孙八"));
    EXPECT_EQ(f.ws->shownRecord.itemName, QStringLiteral("6—孙八"));
    f.choose(SunBa - 5, QStringLiteral("删除此项"));
    EXPECT_EQ(f.tree()->currentItem(), January - 4);
    EXPECT_TRUE(f.text(QStringLiteral("记录姓名编辑框")).isEmpty());
    // A click on a folder leaves the shown record as it was, but here the record's own row has
    // been deleted, so nothing valid remains.
    EXPECT_FALSE(f.ws->shownRecord.valid());
}
