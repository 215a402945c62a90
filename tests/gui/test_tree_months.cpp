// The record tree in the real window reads a month's patients only when the
// month is needed: opened by a click, shown for a search result, or made
// current after a deletion. What the doctor sees is the tree of every row.
#include "gui/record_fixtures.h"
#include "gui/record_tree_driver.h"
#include "gui/window_fixture.h"
#include "preferences/workstation_settings.h"
#include "records/record_tree_model.h"
#include "records/widgets/record_tree_view.h"

#include <QTreeWidget>

using namespace wolan;
using namespace wolan::test;

namespace {

// Rows: 0 2023年, 1 3月, 2 1—张三, 3 1—李四, 4 10—王五, 5 4月, 6 2—赵六,
// 7 5月, 8 3—周九, 9 8—吴十, 10 2024年, 11 1月, 12 5—钱七, 13 6—孙八
enum Item { Year2023 = 0, March = 1, LiSi = 3, April = 5, ZhaoLiu = 6, May = 7, Year2024 = 10, January = 11, QianQi = 12 };
constexpr int kRows = 14;
constexpr int kFolders = 6;

QList<PatientSpec> patients()
{
    QList<PatientSpec> list = samplePatients();
    list.insert(4, {at(2023, 5, 3), QStringLiteral("周九"), QStringLiteral("男"), QStringLiteral("岁"),
                    QStringLiteral("地址"), QStringLiteral("东路3号")});
    list.insert(5, {at(2023, 5, 8), QStringLiteral("吴十"), QStringLiteral("女"), QStringLiteral("岁"),
                    QStringLiteral("地址"), QStringLiteral("西路8号")});
    return list;
}

struct MonthsWindow : WindowFixture {
    explicit MonthsWindow(int screenHeight) : WindowFixture(screenHeight)
    {
        const QString path = dir.root() + QStringLiteral("/记录库.edb");
        makeDatabase(path, patients());
        setSetting(settings::kDatabase, settings::kDatabasePath, path);
        start();
        click(QStringLiteral("登录"));
        EXPECT_TRUE(ws->loggedIn);
        clickTab(MainWindow::RecordPage);
    }

    RecordTreeView* tree() { return find<RecordTreeView>(QStringLiteral("记录树型框")); }
    RecordTreeModel* model() { return tree()->treeModel(); }
    RecordTreeDriver driver() { return RecordTreeDriver(tree()); }
    bool monthRead(int month) { return !model()->canFetchMore(model()->indexOfItem(month)); }
    QString shownName() { return find<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text(); }

    // Every item as the table has it: text and parent.
    void expectTreeMatchesTable()
    {
        QList<TreeRow> rows = treeRows(*ws->examinationDatabase->fileStore());
        ASSERT_EQ(model()->nodeCount(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(model()->textOf(i), rows[i].text) << i;
            EXPECT_EQ(model()->parentItemOf(i), rows[i].parent) << i;
        }
    }
};

} // namespace

TEST(TreeMonths, OpenedPickedAndDeletedMonthsInBothLayouts)
{
    for (int screen : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(screen);
        MonthsWindow f(screen);
        ASSERT_EQ(f.model()->nodeCount(), kRows);
        EXPECT_EQ(f.model()->nodesMade(), kFolders);

        // A month opened by its expand mark shows its patients; a click on one
        // shows the record.
        RecordTreeDriver tree = f.driver();
        tree.toggle(Year2023);
        tree.toggle(March);
        EXPECT_TRUE(tree.expanded(March));
        EXPECT_EQ(f.model()->rowCount(f.model()->indexOfItem(March)), 3);
        tree.clickItem(LiSi);
        EXPECT_EQ(f.shownName(), QStringLiteral("李四"));
        EXPECT_TRUE(treeRows(*f.ws->examinationDatabase->fileStore())[March].expanded);
        EXPECT_EQ(f.model()->nodesMade(), kFolders + 3);

        // A search result in a month nobody opened: the month is read and
        // opened, the patient current and shown; the other months stay unread.
        f.typeInto(QStringLiteral("搜姓名编辑框"), QStringLiteral("钱七"));
        f.click(QStringLiteral("搜索按钮"));
        auto* results = f.find<QTreeWidget>(QStringLiteral("搜索结果超级列表框"));
        ASSERT_EQ(results->topLevelItemCount(), 1);
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                          results->visualItemRect(results->topLevelItem(0)).center());
        EXPECT_EQ(f.tree()->currentItem(), QianQi);
        EXPECT_TRUE(tree.expanded(Year2024));
        EXPECT_TRUE(tree.expanded(January));
        EXPECT_EQ(f.shownName(), QStringLiteral("钱七"));
        EXPECT_TRUE(f.tree()->visualRect(f.model()->indexOfItem(QianQi)).isValid());
        EXPECT_FALSE(f.monthRead(April));
        EXPECT_FALSE(f.monthRead(May));
        EXPECT_EQ(f.model()->nodesMade(), kFolders + 5);

        // May goes. The row before it, 赵六 in April that nobody opened,
        // becomes current and is shown; the open months keep their nodes,
        // numbered anew.
        f.dialogs.answer(true);
        tree.choose(May, QStringLiteral("删除此月全部记录"));
        EXPECT_EQ(f.dialogs.take(),
                  (QList<ShownDialog>{question(QStringLiteral("询问"),
                                               QStringLiteral("此操作将会删除此月全部记录，请问是否继续？"))}));
        EXPECT_EQ(f.model()->nodeCount(), kRows - 3);
        EXPECT_EQ(f.tree()->currentItem(), ZhaoLiu);
        EXPECT_EQ(f.model()->textOf(f.tree()->currentItem()), QStringLiteral("2—赵六"));
        EXPECT_EQ(f.shownName(), QStringLiteral("赵六"));
        EXPECT_TRUE(f.monthRead(April));
        EXPECT_TRUE(tree.expanded(March));
        EXPECT_TRUE(tree.expanded(January - 3));
        f.expectTreeMatchesTable();
        tree.clickItem(QianQi - 3);
        EXPECT_EQ(f.shownName(), QStringLiteral("钱七"));
        EXPECT_TRUE(f.dialogs.take().isEmpty());
    }
}
