// The search group in the real window: results with their columns, item
// data and pictures; the refusals; double click empties a box; the scope
// spinner and the hints; "停止搜索" during a scan; a click on a result
// shows it through the record tree, also after rows were deleted.
#include "gui/record_fixtures.h"
#include "gui/record_tree_driver.h"
#include "gui/window_fixture.h"
#include "preferences/workstation_settings.h"
#include "records/widgets/record_page.h"
#include "records/widgets/record_tree_view.h"
#include "search/widgets/search_panel.h"

#include <QAbstractSpinBox>
#include <QLabel>
#include <QTreeWidget>

using namespace wolan;
using namespace wolan::test;
using Icon = UserDialogs::Icon;

namespace {

// Rows: 0 2023年, 1 3月, 2 1—张三, 3 1—李四, 4 10—王五, 5 4月, 6 2—赵六,
// 7 2024年, 8 1月, 9 5—钱七, 10 6—孙八
struct SearchWindow : WindowFixture {
    // The database is built and its path written to the settings before start(), so that the
    // window comes up with these patients. Logging in and switching to the record page follow,
    // because the search controls are used there. A test may pass its own patients; item numbers
    // in the other tests rely on the samples.
    explicit SearchWindow(int screenHeight = kLargeScreen, QList<PatientSpec> patients = samplePatients())
        : WindowFixture(screenHeight)
    {
        const QString path = dir.root() + QStringLiteral("/记录库.edb");
        makeDatabase(path, patients);
        setSetting(settings::kDatabase, settings::kDatabasePath, path);
        start();
        click(QStringLiteral("登录"));
        clickTab(MainWindow::RecordPage);
    }
    QTreeWidget* results() { return find<QTreeWidget>(QStringLiteral("搜索结果超级列表框")); }
    QPushButton* button(const QString& name) { return find<QPushButton>(name); }
    // Flattens the list to its four visible columns: name, sex, path in the tree and running
    // number. The item index and picture sit in data roles and have to be checked separately.
    QList<QStringList> rows()
    {
        QList<QStringList> list;
        for (int i = 0; i < results()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = results()->topLevelItem(i);
            list << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)};
        }
        return list;
    }
};

TEST(SearchWindow, NameSearchListsMatches)
{
    for (int height : {kSmallScreen, kLargeScreen}) {
        SearchWindow w(height);
        w.typeInto(QStringLiteral("搜姓名编辑框"), QStringLiteral("李"));
        w.click(QStringLiteral("搜索按钮"));
        EXPECT_EQ(w.rows(), (QList<QStringList>{{QStringLiteral("李四"), QStringLiteral("女"),
                                                 QStringLiteral("2023年\\3月\\1—李四"), QStringLiteral("1")}}));
        // The name box must be emptied first, or the keyword search would still carry the name
        // condition.
        w.replaceText(QStringLiteral("搜姓名编辑框"), {});
        w.typeInto(QStringLiteral("关键字编辑框"), QStringLiteral("男"));
        w.click(QStringLiteral("搜索按钮"));
        const QList<QStringList> rows = w.rows();
        // This stops the test before rows[2] and the third list item are used on a shorter list.
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[2], (QStringList{QStringLiteral("孙八"), QStringLiteral("男"), QStringLiteral("2024年\\1月\\6—孙八"),
                                        QStringLiteral("3")}));
        const QTreeWidgetItem* last = w.results()->topLevelItem(2);
        // The running number and the tree index are different things: 孙八 is the third match but
        // item 10 in the tree. A click on a result depends on the index.
        EXPECT_EQ(last->data(0, search::SearchPanel::kItemIndexRole).toInt(), 10);
        EXPECT_EQ(last->data(0, search::SearchPanel::kPictureRole).toInt(), 0);
        EXPECT_EQ(w.button(QStringLiteral("搜索按钮"))->text(), QStringLiteral("搜索"));
        EXPECT_EQ(w.button(QStringLiteral("清空搜索按钮"))->text(), QStringLiteral("清空"));
        // "清空" empties the list.
        w.click(QStringLiteral("清空搜索按钮"));
        EXPECT_EQ(w.results()->topLevelItemCount(), 0);
    }
}

TEST(SearchWindow, RefusalsLeaveTheListAlone)
{
    SearchWindow w;
    w.typeInto(QStringLiteral("搜姓名编辑框"), QStringLiteral("张"));
    w.click(QStringLiteral("搜索按钮"));
    ASSERT_EQ(w.results()->topLevelItemCount(), 1);
    // One full-width and one ordinary space count as no input at all. The result of the earlier
    // search stays, which shows that the refusal comes before the list is emptied.
    w.replaceText(QStringLiteral("搜姓名编辑框"), QStringLiteral("　 "));
    w.click(QStringLiteral("搜索按钮"));
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{message(QStringLiteral("提示"), QStringLiteral("您还没有输入要搜索的内容呢~"), Icon::Information)});
    EXPECT_EQ(w.results()->topLevelItemCount(), 1);

    w.typeInto(QStringLiteral("关键字编辑框"), QStringLiteral("囊肿"));
    // 囊 is part of the keyword 囊肿, so any report matching the keyword would also be excluded and
    // the search could never find anything. The panel refuses it and empties the exclusion box.
    w.typeInto(QStringLiteral("排除字编辑框"), QStringLiteral("囊"));
    w.click(QStringLiteral("搜索按钮"));
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{message(QStringLiteral("错误"), QStringLiteral("排除字与搜索内容有重叠！"), Icon::Warning)});
    EXPECT_EQ(w.find<QLineEdit>(QStringLiteral("排除字编辑框"))->text(), QString());
    EXPECT_EQ(w.results()->topLevelItemCount(), 1);
}

TEST(SearchWindow, DoubleClickEmptiesEachBox)
{
    SearchWindow w;
    for (const QString& name : {QStringLiteral("搜姓名编辑框"), QStringLiteral("开单人编辑框"), QStringLiteral("报告人编辑框"),
                                QStringLiteral("关键字编辑框"), QStringLiteral("排除字编辑框")}) {
        w.typeInto(name, QStringLiteral("abc"));
        auto* box = w.find<QLineEdit>(name);
        ASSERT_EQ(box->text(), QStringLiteral("abc"));
        // A plain QLineEdit would select the word on a double click, so an empty box proves the
        // panel's own handling.
        QTest::mouseDClick(box, Qt::LeftButton);
        EXPECT_EQ(box->text(), QString()) << name.toStdString();
    }
}

TEST(SearchWindow, SpinnerTurnsTheScopeAndItsHints)
{
    SearchWindow w;
    auto* label = w.find<QLabel>(QStringLiteral("关键字标签"));
    auto* spinner = w.find<QAbstractSpinBox>(QStringLiteral("关键字调节器"));
    auto* keyword = w.find<QLineEdit>(QStringLiteral("关键字编辑框"));
    // The Enter event is sent by hand because a simulated mouse move need not produce one.
    // sendEvent delivers it before returning, so the hint line can be read at once.
    const auto hintOver = [&](QWidget* control) {
        QTest::mouseMove(control, QPoint(3, 3));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(control, &enter);
        return w.window->hintLine().text();
    };
    EXPECT_EQ(label->text(), QStringLiteral("关键字"));
    EXPECT_EQ(hintOver(keyword), QStringLiteral("搜索范围为全部项目，双击搜索内容输入框可清空其文字。"));
    spinner->stepUp();
    EXPECT_EQ(label->text(), QStringLiteral("描述"));
    EXPECT_EQ(hintOver(label), QStringLiteral("当前搜索范围为描述内容，可点击调节钮切换搜索范围。"));
    spinner->stepUp();
    EXPECT_EQ(label->text(), QStringLiteral("诊断"));
    EXPECT_EQ(hintOver(keyword), QStringLiteral("搜索范围为诊断内容，双击搜索内容输入框可清空其文字。"));
    EXPECT_EQ(hintOver(w.find<QLineEdit>(QStringLiteral("排除字编辑框"))),
              QStringLiteral("当前搜索范围为诊断内容，双击搜索内容输入框可清空其文字。"));
    EXPECT_EQ(hintOver(w.find<QLabel>(QStringLiteral("排除字标签"))),
              QStringLiteral("搜索不含有后面关键字的报告单，当前搜索范围为诊断内容。"));
    // Three steps down from 诊断 go to 描述, then 关键字, then round to 诊断 again. The spinner therefore
    // has to wrap at its lower end instead of stopping there.
    spinner->stepDown();
    spinner->stepDown();
    spinner->stepDown();
    EXPECT_EQ(label->text(), QStringLiteral("诊断"));
    EXPECT_EQ(hintOver(spinner), QStringLiteral("单击调节钮可使关键字搜索范围在全部项目、诊断内容、描述内容之间切换。"));
    EXPECT_EQ(hintOver(w.find<QLineEdit>(QStringLiteral("搜姓名编辑框"))), QStringLiteral("双击搜索内容输入框可清空其文字。"));
    EXPECT_EQ(hintOver(w.button(QStringLiteral("搜索按钮"))), QStringLiteral("搜索符合上述条件的超声报告单。"));
    // The search button's hint was showing just before, so an empty line means that entering the
    // list clears the old hint.
    EXPECT_EQ(hintOver(w.results()->viewport()), QString());
    // Only the keyword label follows the scope; this one keeps its text after all the turns.
    EXPECT_EQ(w.find<QLabel>(QStringLiteral("排除字标签"))->text(), QStringLiteral("不包含"));
}

TEST(SearchWindow, StopKeepsTheMatchesSoFar)
{
    // Sixty matching patients make the scan long enough to be interrupted. The days run from 1 to
    // 28 and start over, so each date is valid in March.
    QList<PatientSpec> many;
    for (int i = 0; i < 60; ++i)
        many << PatientSpec{at(2023, 3, 1 + i % 28), QStringLiteral("病人%1").arg(i), QStringLiteral("男"),
                            QStringLiteral("岁"), QStringLiteral("地址"), QStringLiteral("x")};
    SearchWindow w(kLargeScreen, many);
    // The ticker below runs only when the scan lets events through. A slice of 0 is there so that
    // it gets its ten turns before all sixty patients are listed.
    w.window->searchPanel()->setEventSlice(0);
    int turns = 0;
    QString captionDuringScan, stopCaption;
    // While the scan runs: a second "搜索" is ignored, then "停止搜索".
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Ticks outside a scan must not count. Typing and clicking can process events too, and a
        // tenth turn reached that way would press the button while it means 清空.
        if (!w.window->searchPanel()->searching())
            return;
        if (++turns == 1) {
            captionDuringScan = w.button(QStringLiteral("搜索按钮"))->text();
            stopCaption = w.button(QStringLiteral("清空搜索按钮"))->text();
            QTest::mouseClick(w.button(QStringLiteral("搜索按钮")), Qt::LeftButton);
        } else if (turns == 10) {
            // One button serves both purposes: during a scan it stops the search and keeps the
            // list, otherwise it empties the list.
            QTest::mouseClick(w.button(QStringLiteral("清空搜索按钮")), Qt::LeftButton);
        }
    });
    ticker.start(0);
    w.typeInto(QStringLiteral("搜姓名编辑框"), QStringLiteral("病人"));
    // The click returns only after the scan has ended, so the ticker's turns all happen inside
    // this call and the results can be checked right after it.
    w.click(QStringLiteral("搜索按钮"));
    ticker.stop();
    EXPECT_EQ(captionDuringScan, QStringLiteral("正搜索中…"));
    EXPECT_EQ(stopCaption, QStringLiteral("停止搜索"));
    const int listed = w.results()->topLevelItemCount();
    EXPECT_GT(listed, 0);
    // The exact count depends on timing, so only the bounds are fixed: some matches were listed,
    // and the stop came before the last.
    EXPECT_LT(listed, 60);
    // The last running number equals the number of rows, so the second click on 搜索 neither
    // restarted the numbering nor mixed in a second set of results.
    EXPECT_EQ(w.results()->topLevelItem(listed - 1)->text(3), QString::number(listed));
    EXPECT_EQ(w.button(QStringLiteral("搜索按钮"))->text(), QStringLiteral("搜索"));
    EXPECT_EQ(w.button(QStringLiteral("清空搜索按钮"))->text(), QStringLiteral("清空"));
}

TEST(SearchWindow, PickingAResultShowsItThroughTheTree)
{
    SearchWindow w;
    w.typeInto(QStringLiteral("搜姓名编辑框"), QStringLiteral("钱七"));
    w.click(QStringLiteral("搜索按钮"));
    ASSERT_EQ(w.results()->topLevelItemCount(), 1);
    QTreeWidget* list = w.results();
    // Item views take mouse events on their viewport, and visualItemRect gives its rectangle in
    // the same coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    auto* tree = w.find<RecordTreeView>(QStringLiteral("记录树型框"));
    EXPECT_EQ(tree->currentItem(), 9);
    // 钱七 is item 9 under month item 8. The month has to be open for the selection to be visible,
    // and the record number is the item index plus one, 10.
    EXPECT_TRUE(tree->isExpanded(tree->treeModel()->indexOfItem(8)));
    EXPECT_EQ(w.find<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text(), QStringLiteral("钱七"));
    EXPECT_EQ(w.ws->shownRecord.recordNumber, 10);

    // A month result expands the month and empties the page.
    w.replaceText(QStringLiteral("搜姓名编辑框"), {});
    // A keyword can match a month row itself, not only patients. The page still shows 钱七 at this
    // point, so the empty name box below proves that it was cleared.
    w.typeInto(QStringLiteral("关键字编辑框"), QStringLiteral("4月"));
    w.click(QStringLiteral("搜索按钮"));
    ASSERT_GE(w.results()->topLevelItemCount(), 1);
    EXPECT_EQ(w.results()->topLevelItem(0)->text(0), QStringLiteral("4月"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_EQ(tree->currentItem(), 5);
    EXPECT_TRUE(tree->isExpanded(tree->treeModel()->indexOfItem(5)));
    EXPECT_EQ(w.find<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text(), QString());
}

TEST(SearchWindow, ResultsFollowTheirRowsThroughADeletion)
{
    for (int height : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(height);
        SearchWindow w(height);
        w.typeInto(QStringLiteral("关键字编辑框"), QStringLiteral("男"));
        w.click(QStringLiteral("搜索按钮"));
        ASSERT_EQ(w.results()->topLevelItemCount(), 3); // 张三, 赵六, 孙八

        // March (张三's month) goes: his result goes too, the others move up with their rows.
        RecordTreeDriver tree(w.find<RecordTreeView>(QStringLiteral("记录树型框")));
        // The answer is set beforehand because the question comes up inside choose(), which would
        // otherwise have no reply to go on with.
        w.dialogs.answer(true);
        tree.choose(1, QStringLiteral("删除此月全部记录"));
        ASSERT_EQ(w.dialogs.take().size(), 1);
        QTreeWidget* list = w.results();
        ASSERT_EQ(list->topLevelItemCount(), 2);
        const QStringList names = {QStringLiteral("赵六"), QStringLiteral("孙八")};
        for (int i = 0; i < 2; ++i) {
            // Clicking shows whether the stored indexes moved with the rows. With items 1 to 4
            // gone, 赵六 goes from 6 to 2 and 孙八 from 10 to 6; an old index of 6 would open 孙八 in
            // place of 赵六.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(i)).center());
            EXPECT_EQ(w.find<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text(), names[i]);
        }
    }
}

} // namespace
