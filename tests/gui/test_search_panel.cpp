// The search group in the real window: results with their columns, item
// data and pictures; the refusals; double click empties a box; the scope
// spinner and the hints; "停止搜索" during a scan; a click on a result
// shows it through the record tree, also after rows were deleted; the scan
// on its worker: the list that of the full scan, a logout or the window
// closed during a scan ends it and frees the table, a new search ends the
// running one; the same on a department database.
#include "app/login_session.h"
#include "gui/record_fixtures.h"
#include "gui/test_department_rooms.h"
#include "gui/record_tree_driver.h"
#include "gui/window_fixture.h"
#include "preferences/workstation_settings.h"
#include "records/widgets/record_page.h"
#include "records/sample_generator.h"
#include "records/widgets/record_tree_view.h"
#include "search/record_search.h"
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
    // The order matters: the database has to exist and its path has to be in the settings before
    // the window starts, and the login click has to come before the record page is used.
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
    // Looked up by name at each call, so no pointer has to be stored with the window.
    QTreeWidget* results() { return find<QTreeWidget>(QStringLiteral("搜索结果超级列表框")); }
    QPushButton* button(const QString& name) { return find<QPushButton>(name); }
    // Takes the four visible columns as text: caption, sex, path in the tree and running number.
    // The item data is left to the tests that need it.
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
    // Both layouts run the same steps, each with a fresh window and database.
    for (int height : {kSmallScreen, kLargeScreen}) {
        SearchWindow w(height);
        // Part of a name is enough: 李 finds 李四.
        w.typeInto(QStringLiteral("搜姓名编辑框"), QStringLiteral("李"));
        w.click(QStringLiteral("搜索按钮"));
        EXPECT_EQ(w.rows(), (QList<QStringList>{{QStringLiteral("李四"), QStringLiteral("女"),
                                                 QStringLiteral("2023年\\3月\\1—李四"), QStringLiteral("1")}}));
        // The name box is emptied so that the keyword alone decides the next result.
        w.replaceText(QStringLiteral("搜姓名编辑框"), {});
        w.typeInto(QStringLiteral("关键字编辑框"), QStringLiteral("男"));
        w.click(QStringLiteral("搜索按钮"));
        const QList<QStringList> rows = w.rows();
        // The keyword also matches the sex: 张三, 赵六 and 孙八 are the three men among the samples.
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[2], (QStringList{QStringLiteral("孙八"), QStringLiteral("男"), QStringLiteral("2024年\\1月\\6—孙八"),
                                        QStringLiteral("3")}));
        const QTreeWidgetItem* last = w.results()->topLevelItem(2);
        // The column shows the position in the result list, 3, while the item data holds the
        // position in the tree, 10. The two must not be mixed up when a result is opened.
        EXPECT_EQ(last->data(0, search::SearchPanel::kItemIndexRole).toInt(), 10);
        EXPECT_EQ(last->data(0, search::SearchPanel::kPictureRole).toInt(), 0);
        // The click returns only after the scan has ended, so both buttons must already be back to
        // their captions at rest.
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
    // The single result is there to be kept: both refusals below have to leave it in the list.
    ASSERT_EQ(w.results()->topLevelItemCount(), 1);
    // A full-width and a normal blank count as no input at all.
    w.replaceText(QStringLiteral("搜姓名编辑框"), QStringLiteral("　 "));
    w.click(QStringLiteral("搜索按钮"));
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{message(QStringLiteral("提示"), QStringLiteral("您还没有输入要搜索的内容呢~"), Icon::Information)});
    EXPECT_EQ(w.results()->topLevelItemCount(), 1);

    w.typeInto(QStringLiteral("关键字编辑框"), QStringLiteral("囊肿"));
    // 囊 is part of the keyword 囊肿, so each report with the keyword would also be excluded. The
    // search is refused before it starts.
    w.typeInto(QStringLiteral("排除字编辑框"), QStringLiteral("囊"));
    w.click(QStringLiteral("搜索按钮"));
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{message(QStringLiteral("错误"), QStringLiteral("排除字与搜索内容有重叠！"), Icon::Warning)});
    // The excluded word that caused the refusal is removed; the earlier result stays.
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
        // Makes sure there is text to remove; an empty box would pass the check below without any
        // double click.
        ASSERT_EQ(box->text(), QStringLiteral("abc"));
        // A plain QLineEdit only selects a word on a double click, so the emptying has to come
        // from the panel.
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
    // Returns the hint shown for a control. The moved mouse alone need not produce an Enter event
    // in a test run, so one is sent directly; sendEvent() delivers it before returning, and the
    // hint can be read at once.
    const auto hintOver = [&](QWidget* control) {
        QTest::mouseMove(control, QPoint(3, 3));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(control, &enter);
        return w.window->hintLine().text();
    };
    EXPECT_EQ(label->text(), QStringLiteral("关键字"));
    EXPECT_EQ(hintOver(keyword), QStringLiteral("搜索范围为全部项目，双击搜索内容输入框可清空其文字。"));
    // Upwards the scope goes from everything to the description and then to the diagnosis.
    spinner->stepUp();
    EXPECT_EQ(label->text(), QStringLiteral("描述"));
    EXPECT_EQ(hintOver(label), QStringLiteral("当前搜索范围为描述内容，可点击调节钮切换搜索范围。"));
    spinner->stepUp();
    EXPECT_EQ(label->text(), QStringLiteral("诊断"));
    EXPECT_EQ(hintOver(keyword), QStringLiteral("搜索范围为诊断内容，双击搜索内容输入框可清空其文字。"));
    // The box for excluded words follows the same scope as the keyword box, but has a wording of
    // its own.
    EXPECT_EQ(hintOver(w.find<QLineEdit>(QStringLiteral("排除字编辑框"))),
              QStringLiteral("当前搜索范围为诊断内容，双击搜索内容输入框可清空其文字。"));
    EXPECT_EQ(hintOver(w.find<QLabel>(QStringLiteral("排除字标签"))),
              QStringLiteral("搜索不含有后面关键字的报告单，当前搜索范围为诊断内容。"));
    // Three steps down from the diagnosis: description, everything, and round the end back to the
    // diagnosis. A spinner that stopped at its limit would stay at 关键字.
    spinner->stepDown();
    spinner->stepDown();
    spinner->stepDown();
    EXPECT_EQ(label->text(), QStringLiteral("诊断"));
    EXPECT_EQ(hintOver(spinner), QStringLiteral("单击调节钮可使关键字搜索范围在全部项目、诊断内容、描述内容之间切换。"));
    EXPECT_EQ(hintOver(w.find<QLineEdit>(QStringLiteral("搜姓名编辑框"))), QStringLiteral("双击搜索内容输入框可清空其文字。"));
    EXPECT_EQ(hintOver(w.button(QStringLiteral("搜索按钮"))), QStringLiteral("搜索符合上述条件的超声报告单。"));
    // The viewport receives the mouse in a tree widget, not the widget itself. It has no hint, so
    // the line must be emptied and not keep the last text.
    EXPECT_EQ(hintOver(w.results()->viewport()), QString());
    EXPECT_EQ(w.find<QLabel>(QStringLiteral("排除字标签"))->text(), QStringLiteral("不包含"));
}

TEST(SearchWindow, StopKeepsTheMatchesSoFar)
{
    QList<PatientSpec> many;
    // The remainder keeps the day between 1 and 28; the 29th patient falls on 1 March again. All
    // the names share the part searched for below, so the full result would be 60.
    for (int i = 0; i < 60; ++i)
        many << PatientSpec{at(2023, 3, 1 + i % 28), QStringLiteral("病人%1").arg(i), QStringLiteral("男"),
                            QStringLiteral("岁"), QStringLiteral("地址"), QStringLiteral("x")};
    SearchWindow w(kLargeScreen, many);
    // With a slice of zero the window gets turns all through the scan; with a longer one so short
    // a table might be finished before the stop click.
    w.window->searchPanel()->setEventSlice(0);
    int turns = 0;
    QString captionDuringScan, stopCaption;
    // While the scan runs: a second "搜索" is ignored, then "停止搜索".
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Turns before the scan starts and after it ends do not count, so the numbers below are
        // turns within the scan.
        if (!w.window->searchPanel()->searching())
            return;
        // The first turn reads the captions and presses "搜索" with unchanged boxes;
        // ANewSearchEndsTheRunningOne changes a box first and gets a new search instead. The tenth
        // turn stops the scan.
        if (++turns == 1) {
            captionDuringScan = w.button(QStringLiteral("搜索按钮"))->text();
            stopCaption = w.button(QStringLiteral("清空搜索按钮"))->text();
            QTest::mouseClick(w.button(QStringLiteral("搜索按钮")), Qt::LeftButton);
        } else if (turns == 10) {
            QTest::mouseClick(w.button(QStringLiteral("清空搜索按钮")), Qt::LeftButton);
        }
    });
    // Must run before the click, because the click does not return until the scan is over. The
    // timer fires in the turns the scan gives the window.
    ticker.start(0);
    w.typeInto(QStringLiteral("搜姓名编辑框"), QStringLiteral("病人"));
    w.click(QStringLiteral("搜索按钮"));
    ticker.stop();
    EXPECT_EQ(captionDuringScan, QStringLiteral("正搜索中…"));
    EXPECT_EQ(stopCaption, QStringLiteral("停止搜索"));
    const int listed = w.results()->topLevelItemCount();
    // Some matches but not all of them: the stop came in the middle, and what had been found
    // stays.
    EXPECT_GT(listed, 0);
    EXPECT_LT(listed, 60);
    // The last number equals the count, so the list has no gap and no match listed twice.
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
    // Mouse events for a tree widget go to its viewport, in whose coordinates visualItemRect() is
    // given.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    auto* tree = w.find<RecordTreeView>(QStringLiteral("记录树型框"));
    // Item 9 is 钱七 and item 8 the month above him, which has to be expanded to make him visible.
    EXPECT_EQ(tree->currentItem(), 9);
    EXPECT_TRUE(tree->isExpanded(tree->treeModel()->indexOfItem(8)));
    EXPECT_EQ(w.find<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text(), QStringLiteral("钱七"));
    // The record number is the item number plus one, as records count from 1.
    EXPECT_EQ(w.ws->shownRecord.recordNumber, 10);

    // A month result expands the month and empties the page.
    w.replaceText(QStringLiteral("搜姓名编辑框"), {});
    w.typeInto(QStringLiteral("关键字编辑框"), QStringLiteral("4月"));
    w.click(QStringLiteral("搜索按钮"));
    // At least one, since the keyword may also occur in the text of other rows; only the first
    // result is used.
    ASSERT_GE(w.results()->topLevelItemCount(), 1);
    EXPECT_EQ(w.results()->topLevelItem(0)->text(0), QStringLiteral("4月"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_EQ(tree->currentItem(), 5);
    EXPECT_TRUE(tree->isExpanded(tree->treeModel()->indexOfItem(5)));
    // A month has no patient, so the name shown by the click before must be gone.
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
        // The confirmation is answered before the menu item is chosen, because the question comes
        // up during that call.
        w.dialogs.answer(true);
        // At least the three patients of March leave the table, so the rows behind them move up. A
        // result that kept its old item number would open a different row; the old 10 of 孙八 would
        // even lie past the end.
        tree.choose(1, QStringLiteral("删除此月全部记录"));
        ASSERT_EQ(w.dialogs.take().size(), 1);
        QTreeWidget* list = w.results();
        ASSERT_EQ(list->topLevelItemCount(), 2);
        const QStringList names = {QStringLiteral("赵六"), QStringLiteral("孙八")};
        // Opening each result is the real check, since a stale number would not be seen in the
        // visible columns.
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(i)).center());
            EXPECT_EQ(w.find<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text(), names[i]);
        }
    }
}

// What the list shows of each match and the row it stands for.
QList<QStringList> listedWithRows(QTreeWidget* list)
{
    // Uses the same six texts in the same order as fullScanRows(), so that the two lists can be
    // compared directly. The last two are the item number and the key, which the user does not
    // see.
    QList<QStringList> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows << QStringList{item->text(0), item->text(1), item->text(2), item->text(3),
                            item->data(0, search::SearchPanel::kItemIndexRole).toString(),
                            item->data(0, search::SearchPanel::kKeyRole).toString()};
    }
    return rows;
}

// The same for every row of the table, read and tested one by one.
QList<QStringList> fullScanRows(ExamTable& table, const search::SearchInput& input)
{
    QList<QStringList> rows;
    // The scan gets its table through a function. The table is captured by reference and has to
    // stay open until runFullScan() returns.
    search::RecordSearch scan([&table] { return &table; }, {});
    // Calls back once per match and before it returns, so the rows are complete afterwards without
    // waiting.
    scan.runFullScan(input, [&](const search::SearchResult& r) {
        rows << QStringList{r.text, r.sexText, r.path, QString::number(r.number), QString::number(r.itemIndex),
                            QString::number(r.key)};
    });
    return rows;
}

// Makes count patients with distinct names and valid dates: the day never exceeds 28. Number 0
// falls on 1 January, 28 on 1 February and 199 on 4 August (199 / 28 = 7, remainder 3). Even
// numbers are men, odd ones women.
QList<PatientSpec> numberedPatients(int count)
{
    QList<PatientSpec> patients;
    for (int i = 0; i < count; ++i)
        patients << PatientSpec{at(2023, 1 + i / 28 % 12, 1 + i % 28), QStringLiteral("病人%1").arg(i),
                                i % 2 ? QStringLiteral("女") : QStringLiteral("男"), QStringLiteral("岁"),
                                QStringLiteral("地址"), QStringLiteral("x")};
    return patients;
}

// Runs `act` once at the `turn`-th turn the window has while a scan runs.
struct TurnAction {
    // The timer is a member, so it stops when the object goes out of scope and cannot call into a
    // test that is over.
    QTimer ticker;
    // Counts on across scans and is read by tests afterwards: a value of at least the chosen turn
    // proves that the action ran.
    int turns = 0;
    // Has to be created before the click that starts the scan, as that click returns only when the
    // scan has ended.
    TurnAction(search::SearchPanel* panel, int turn, std::function<void()> act)
    {
        // Compares with ==, not >=, so the action runs once even if it starts another scan whose
        // turns are counted too.
        QObject::connect(&ticker, &QTimer::timeout, [this, panel, turn, act = std::move(act)] {
            if (panel->searching() && ++turns == turn)
                act();
        });
        // An interval of zero makes the timer fire whenever the window is given a turn.
        ticker.start(0);
    }
};

// On a generated table the list, with each result's row and key, is what
// the full scan gives, however often the window has its turn.
TEST(SearchWorker, ResultsAreThoseOfTheFullScan)
{
    // One table in a directory of its own serves all the windows below, so the samples are
    // generated only once.
    RunDir generated;
    const QString path = generated.root() + QStringLiteral("/样本库.edb");
    {
        // The pointer lives in this inner block, so the table is closed before the first window
        // opens the file.
        QString error;
        std::unique_ptr<ExamTable> table = ExamTable::createAndOpen(path, QStringLiteral("fixture"), &error);
        ASSERT_TRUE(table) << error.toStdString();
        ASSERT_TRUE(appendSamples(*table, 1500, 1, &error)) << error.toStdString();
    }
    struct Case {
        QString box;
        QString text;
    };
    const QList<Case> cases = {
        {QStringLiteral("搜姓名编辑框"), QStringLiteral("张")},
        {QStringLiteral("关键字编辑框"), QStringLiteral("肝")},
        {QStringLiteral("关键字编辑框"), QStringLiteral("2018年")},
    };
    for (int height : {kSmallScreen, kLargeScreen}) {
        // Runs with the normal slice and with zero, that is with few and with many interruptions.
        // The result may not depend on it.
        for (int slice : {search::EventSlices::kDefaultSliceMs, 0}) {
            SCOPED_TRACE(testing::Message() << height << " slice " << slice);
            WindowFixture w(height);
            w.setSetting(settings::kDatabase, settings::kDatabasePath, path);
            w.start();
            w.click(QStringLiteral("登录"));
            ASSERT_TRUE(w.ws->loggedIn);
            w.clickTab(MainWindow::RecordPage);
            w.window->searchPanel()->setEventSlice(slice);
            auto* list = w.find<QTreeWidget>(QStringLiteral("搜索结果超级列表框"));
            for (const Case& c : cases) {
                SCOPED_TRACE(c.text.toStdString());
                // The window is reused for all cases, so both boxes are emptied; a text left from
                // the case before would narrow the search.
                w.replaceText(QStringLiteral("搜姓名编辑框"), {});
                w.replaceText(QStringLiteral("关键字编辑框"), {});
                w.typeInto(c.box, c.text);
                w.click(QStringLiteral("搜索按钮"));
                EXPECT_FALSE(w.window->searchPanel()->searching());
                // The same text goes into the field that matches the box typed into, so both scans
                // have equal conditions.
                search::SearchInput input;
                (c.box == QStringLiteral("搜姓名编辑框") ? input.name : input.keyword) = c.text;
                // The window's search has ended at this point, so the full scan can use the same
                // open table.
                const QList<QStringList> expected = fullScanRows(*w.ws->examinationDatabase, input);
                // Two empty lists would also be equal, so each case must find something.
                EXPECT_GT(expected.size(), 0);
                EXPECT_EQ(listedWithRows(list), expected);
            }
        }
    }
}

// A logout (the database closed) or the window closed while a scan runs:
// the scan ends at once with the matches found so far, and the table is no
// longer held once the logout returns: the file opens again.
TEST(SearchWorker, LogoutOrClosingTheWindowEndsTheScan)
{
    // Far more than can be listed by the 20th turn, so the scan is certain to be cut short and not
    // to end by itself.
    constexpr int kPatients = 200;
    for (int height : {kSmallScreen, kLargeScreen}) {
        for (bool logout : {true, false}) {
            SCOPED_TRACE(testing::Message() << height << (logout ? " logout" : " close"));
            SearchWindow w(height, numberedPatients(kPatients));
            search::SearchPanel* panel = w.window->searchPanel();
            panel->setEventSlice(0);
            // Copied now, because the database pointer is empty after the logout.
            const QString path = w.ws->examinationDatabase->path();
            // A weak pointer watches the table without keeping it open, so expired() tells whether
            // the last owner has let go.
            std::weak_ptr<ExamTable> held = w.ws->examinationDatabase;
            bool freed = false;
            bool reopened = false;
            // Runs inside the scan, in a turn given to the window. The logout therefore has to end
            // the scan beneath it and wait for the worker to release the table.
            TurnAction action(panel, 20, [&] {
                if (logout) {
                    login::closeExaminationDatabase(*w.ws);
                    // Read directly after the call, not later: the table has to be free when the
                    // logout returns.
                    freed = held.expired();
                    // The table opened here is a temporary and is closed again at the end of the
                    // statement.
                    reopened = ExamTable::open(path) != nullptr;
                } else {
                    w.window->close();
                }
            });
            w.typeInto(QStringLiteral("搜姓名编辑框"), QStringLiteral("病人"));
            w.click(QStringLiteral("搜索按钮"));
            // Proves that the action took place; otherwise the checks below would look at a scan
            // that ran to its end.
            EXPECT_GE(action.turns, 20);
            EXPECT_FALSE(panel->searching());
            const int listed = w.results()->topLevelItemCount();
            EXPECT_GT(listed, 0);
            // The action comes at turn 20 of a scan over 200 matches, so a list under 30 shows
            // that hardly anything was added after it.
            EXPECT_LT(listed, 30);
            EXPECT_EQ(w.results()->topLevelItem(listed - 1)->text(3), QString::number(listed));
            // The captions are set back although the scan did not end in the usual way.
            EXPECT_EQ(w.button(QStringLiteral("搜索按钮"))->text(), QStringLiteral("搜索"));
            EXPECT_EQ(w.button(QStringLiteral("清空搜索按钮"))->text(), QStringLiteral("清空"));
            if (logout) {
                EXPECT_TRUE(freed);
                EXPECT_TRUE(reopened);
                // Only the logout drops the database; the branch that closes the window makes no
                // statement about it.
                EXPECT_FALSE(w.ws->examinationDatabase);
            }
        }
    }
}

// "搜索" with other boxes while a scan runs: the running scan ends and the
// list is that of the new search alone, numbered from 1.
TEST(SearchWorker, ANewSearchEndsTheRunningOne)
{
    for (int height : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(height);
        SearchWindow w(height, numberedPatients(200));
        search::SearchPanel* panel = w.window->searchPanel();
        panel->setEventSlice(0);
        int listedBefore = -1;
        // The second search starts within a turn of the first, so its click runs nested in the
        // outer one. The size of the list is noted beforehand to show that the first scan was
        // under way.
        TurnAction action(panel, 20, [&] {
            listedBefore = w.results()->topLevelItemCount();
            w.replaceText(QStringLiteral("搜姓名编辑框"), QStringLiteral("病人7"));
            w.click(QStringLiteral("搜索按钮"));
        });
        w.typeInto(QStringLiteral("搜姓名编辑框"), QStringLiteral("病人"));
        w.click(QStringLiteral("搜索按钮"));
        // The outer click has returned too, so neither of the two scans may still be running.
        EXPECT_FALSE(panel->searching());
        EXPECT_GT(listedBefore, 0);
        EXPECT_LT(listedBefore, 200);
        search::SearchInput input;
        input.name = QStringLiteral("病人7");
        // Made after both searches are over, from the conditions of the second one alone.
        const QList<QStringList> expected = fullScanRows(*w.ws->examinationDatabase, input);
        ASSERT_EQ(expected.size(), 11); // 病人7, 病人70 to 79
        // Equality of the whole list excludes matches left from the first search as well as
        // running numbers that go on from it.
        EXPECT_EQ(listedWithRows(w.results()), expected);
        EXPECT_EQ(w.button(QStringLiteral("搜索按钮"))->text(), QStringLiteral("搜索"));
        EXPECT_EQ(w.button(QStringLiteral("清空搜索按钮"))->text(), QStringLiteral("清空"));
    }
}

// Adds nothing to its base; it gives these tests a suite name of their own.
class DepartmentSearch : public DepartmentTest {};

// On the server the worker reads through the room's own connection: the
// list is what the full scan gives through another, a logout ends the scan
// and the connection is closed when it returns.
TEST_F(DepartmentSearch, TheWorkerGivesTheFullScanAndEndsAtALogout)
{
    // The patients are stored through the second connection before the room opens, so they are
    // there when it searches.
    for (const PatientSpec& patient : numberedPatients(150))
        ASSERT_TRUE(other->append(examinationOf(patient)).ok);
    Room a(address);
    search::SearchPanel* panel = a.window->searchPanel();
    auto* list = a.find<QTreeWidget>(QStringLiteral("搜索结果超级列表框"));
    auto* nameBox = a.find<QLineEdit>(QStringLiteral("搜姓名编辑框"));
    // This first search runs to its end with the default slice; the slice is set to zero only for
    // the one to be interrupted.
    nameBox->setText(QStringLiteral("病人1"));
    a.click(QStringLiteral("搜索按钮"));
    search::SearchInput input;
    input.name = QStringLiteral("病人1");
    const QList<QStringList> expected = fullScanRows(*other, input);
    // The sum is 1 + 10 + 50. A name such as 病人21 does not match, because the 1 has to follow 病人
    // directly.
    EXPECT_EQ(expected.size(), 61); // 病人1, 10 to 19, 100 to 149
    EXPECT_EQ(listedWithRows(list), expected);

    panel->setEventSlice(0);
    // Watches the room's table, not the one the test reads through, which stays open.
    std::weak_ptr<ExamTable> held = a.ws->examinationDatabase;
    bool freed = false;
    TurnAction action(panel, 20, [&] {
        login::closeExaminationDatabase(*a.ws);
        // Must already be true inside the action: the logout waits until the worker has given up
        // the connection.
        freed = held.expired();
    });
    // Matches all 150 patients, so the scan is still far from its end at turn 20.
    nameBox->setText(QStringLiteral("病人"));
    a.click(QStringLiteral("搜索按钮"));
    EXPECT_GE(action.turns, 20);
    EXPECT_FALSE(panel->searching());
    EXPECT_TRUE(freed);
    EXPECT_GT(list->topLevelItemCount(), 0);
    // The matches found before the logout stay listed, but the scan did not go on after it.
    EXPECT_LT(list->topLevelItemCount(), 30);
}

} // namespace
