// Several workstations on one department database, in real windows: the
// record tree follows what the other rooms save and delete, keeping what
// the doctor had open, and a click or a deletion on a node whose 项目索引
// another room's deletion moved reaches that node's row, or is refused,
// never another patient's.
#include "compose/widgets/exam_save.h"
#include "gui/test_department_rooms.h"

#include <QMenu>

using namespace wolan;
using namespace wolan::test;
using Icon = UserDialogs::Icon;

namespace {

// Item indexes of the sample rows (gui/record_fixtures.h).
enum Item { Year2023 = 0, March = 1, ZhangSan = 2, LiSi = 3, WangWu = 4, April = 5, ZhaoLiu = 6, Year2024 = 7,
            January = 8, QianQi = 9, SunBa = 10 };

// In row order. patientNames() is compared with lists built from this one, so the order counts as
// well as the names.
const QStringList kSampleNames = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"),
                                  QStringLiteral("赵六"), QStringLiteral("钱七"), QStringLiteral("孙八")};

QStringList namesWithout(const QStringList& gone)
{
    // Taken from a copy, so the names left keep their row order and can be compared directly with
    // patientNames().
    QStringList names = kSampleNames;
    for (const QString& name : gone)
        names.removeAll(name);
    return names;
}

// Picks the menu's visible action of that text with the keyboard.
void chooseIn(QMenu* menu, const QString& action)
{
    for (QAction* a : menu->actions()) {
        // Text alone is not enough: a hidden action may carry the same text, and it must not count
        // as offered.
        if (a->text() == action && a->isVisible()) {
            // Return triggers the menu's active action, so the action has to be made active before
            // the key is sent.
            menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
    }
    // Reached when the loop found no match. The failure is recorded without stopping the test, and
    // nothing in the menu has been triggered.
    ADD_FAILURE() << "no visible action " << action.toStdString();
}

class DepartmentTree : public DepartmentTest {};

// Two windows on one address. Each saves once, and the other must take in the new rows while
// keeping its open branches, its current node and the shown patient.
TEST_F(DepartmentTree, ASaveInOneRoomAppearsInTheOthersTreeKeepingWhatItHadOpen)
{
    Room a(address);
    Room b(address);
    ASSERT_TRUE(a.tree()->watching());
    ASSERT_TRUE(b.tree()->watching());
    // Opens 2023年 and its March down to 李四. 2024年 stays closed, which is what the expansion checks
    // after the other room's save rely on.
    a.driver().expandPathTo(LiSi);
    a.driver().clickItem(LiSi);
    ASSERT_EQ(a.shownName(), QStringLiteral("李四"));

    // Into 2024年, as a new month.
    b.fillDiagnosis(QStringLiteral("周九"), QDate(2024, 2, 3));
    b.click(QStringLiteral("记录备案按钮"));
    ASSERT_EQ(b.saveCaption(), ExamSave::kSaved);
    // The samples hold 11 nodes, items 0 to 10. The save adds a month and a patient at the end,
    // which makes 13, with the month as item 11 and the patient as item 12.
    ASSERT_TRUE(settle([&] { return a.model()->nodeCount() == 13; })) << a.model()->nodeCount();
    EXPECT_EQ(a.model()->textOf(11), QStringLiteral("2月"));
    EXPECT_EQ(a.model()->textOf(12), QStringLiteral("3—周九"));
    EXPECT_EQ(a.model()->keyOf(12), other->row(12)->key);
    EXPECT_TRUE(a.driver().expanded(Year2023));
    EXPECT_TRUE(a.driver().expanded(March));
    EXPECT_FALSE(a.driver().expanded(Year2024));
    EXPECT_EQ(a.currentText(), QStringLiteral("1—李四"));
    EXPECT_EQ(a.shownName(), QStringLiteral("李四"));
    // The new rows were appended after 李四, who is item 3, so the shown record's number must still
    // be 4.
    EXPECT_EQ(a.ws->shownRecord.recordNumber, 4);

    // And back, into a new year; b's own nodes carry their rows' keys.
    a.fillDiagnosis(QStringLiteral("吴十"), QDate(2025, 1, 2));
    a.click(QStringLiteral("记录备案按钮"));
    ASSERT_EQ(a.saveCaption(), ExamSave::kSaved);
    // Year, month and patient are all new this time: 13 + 3 = 16.
    ASSERT_TRUE(settle([&] { return b.model()->nodeCount() == 16; })) << b.model()->nodeCount();
    EXPECT_EQ(nodeTexts(*b.model()), rowTexts(*other));
    EXPECT_EQ(nodeTexts(*a.model()), rowTexts(*other));
    // Items 11 and 12 were saved by b, 13 to 15 by a. Checking all five in both trees covers nodes
    // a room made by its own save as well as nodes it took over from the other room.
    for (int item : {11, 12, 13, 14, 15}) {
        EXPECT_EQ(a.model()->keyOf(item), other->row(item)->key) << item;
        EXPECT_EQ(b.model()->keyOf(item), other->row(item)->key) << item;
    }
    EXPECT_EQ(patientNames(*other), (kSampleNames + QStringList{QStringLiteral("周九"), QStringLiteral("吴十")}));
    EXPECT_TRUE(dialogs.take().isEmpty());
}

TEST_F(DepartmentTree, ADeletionElsewhereOfTheShownRecordEmptiesThePageAndTheTree)
{
    struct Case {
        const char* what;
        Item node;
        QString action;
        QString question; // empty: none asked
        QStringList namesLeft;
    };
    // 赵六 is item 6, under April (5) and 2023年 (0), so each of the three deletions takes the shown
    // record away. Deleting the year removes items 0 to 6 and leaves the two patients of 2024年.
    const QList<Case> cases = {
        {"the patient", ZhaoLiu, QStringLiteral("删除此项"), QString(), namesWithout({QStringLiteral("赵六")})},
        {"its month", April, QStringLiteral("删除此月全部记录"),
         QStringLiteral("此操作将会删除此月全部记录，请问是否继续？"), namesWithout({QStringLiteral("赵六")})},
        {"its year", Year2023, QStringLiteral("删除此年全部记录"),
         QStringLiteral("此操作将会删除此年全部记录，请问是否继续？"),
         {QStringLiteral("钱七"), QStringLiteral("孙八")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The item enum holds just for the untouched samples, so each case starts from a new
        // database, made before its rooms are opened.
        freshDatabase();
        Room a(address);
        Room b(address);
        a.driver().expandPathTo(ZhaoLiu);
        a.driver().clickItem(ZhaoLiu);
        ASSERT_EQ(a.shownName(), QStringLiteral("赵六"));
        ASSERT_TRUE(a.ws->shownRecord.valid());

        // The answer has to be waiting before the menu action runs, because the question comes up
        // inside choose().
        if (!c.question.isEmpty())
            dialogs.answer(true);
        b.driver().choose(c.node, c.action);
        if (!c.question.isEmpty())
            EXPECT_EQ(dialogs.take(), QList<ShownDialog>{question(QStringLiteral("询问"), c.question)});
        ASSERT_EQ(patientNames(*other), c.namesLeft);

        // Compared with the table's own row count, since the number of rows removed differs from
        // case to case.
        ASSERT_TRUE(settle([&] { return a.model()->nodeCount() == other->rowCount(); })) << a.model()->nodeCount();
        EXPECT_EQ(nodeTexts(*a.model()), rowTexts(*other));
        EXPECT_EQ(a.shownName(), QString());
        // An empty name box is not enough: the workstation must also drop the record it holds as
        // shown, or later actions could still refer to a deleted row.
        EXPECT_FALSE(a.ws->shownRecord.valid());
        EXPECT_EQ(a.currentText(), QString());
        EXPECT_TRUE(dialogs.take().isEmpty());
    }
}

TEST_F(DepartmentTree, AClickOnANodeWhoseRowMovedShowsThatRowNeverAnother)
{
    struct Case {
        const char* what;
        Item deletedElsewhere;
        Item clicked;
        QString nodeText;
        QString shown; // empty: an empty page
    };
    // In each case the clicked node's old index leads elsewhere. Without 张三 (2), 李四 moves from 3
    // to 2 and item 3 is 王五. Without March and its three patients (1 to 4), 赵六 moves from 6 to 2.
    // Without 2023年 (0 to 6), 钱七 moves from 9 to 2. With 李四 himself deleted, item 3 is 王五, who
    // must not be shown in his place.
    const QList<Case> cases = {
        {"a patient before it", ZhangSan, LiSi, QStringLiteral("1—李四"), QStringLiteral("李四")},
        {"the month before its own", March, ZhaoLiu, QStringLiteral("2—赵六"), QStringLiteral("赵六")},
        {"the year before its own", Year2023, QianQi, QStringLiteral("5—钱七"), QStringLiteral("钱七")},
        {"its own row, the next one moving into its place", LiSi, LiSi, QStringLiteral("1—李四"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshDatabase();
        Room a(address);
        // The path is opened before the deletion, while the tree and the table still agree, so
        // that the node can be clicked afterwards.
        a.driver().expandPathTo(c.clicked);
        other->deleteSubtree(c.deletedElsewhere);
        // No event has been handled since: the tree is the one from before.
        ASSERT_EQ(a.model()->textOf(c.clicked), c.nodeText);

        a.driver().clickItem(c.clicked);
        // Checked right after the click, before settle() lets the tree catch up, and once more
        // afterwards: the refresh must not change which patient is shown.
        EXPECT_EQ(a.shownName(), c.shown);
        ASSERT_TRUE(settle([&] { return a.model()->nodeCount() == other->rowCount(); })) << a.model()->nodeCount();
        EXPECT_EQ(nodeTexts(*a.model()), rowTexts(*other));
        EXPECT_EQ(a.currentText(), c.shown.isEmpty() ? QString() : c.nodeText);
        EXPECT_EQ(a.shownName(), c.shown);
        EXPECT_TRUE(dialogs.take().isEmpty());
    }
}

// What counts is when the row moved. Before the right click, the deletion follows the node to its
// row; while the menu is open, it is refused with a message and the table keeps all but what the
// other room deleted.
TEST_F(DepartmentTree, ADeletionOnANodeWhoseRowMovedReachesThatRowOrIsRefused)
{
    struct Case {
        const char* what;
        Item deletedElsewhere;
        bool whileMenuOpen; // else before the right click
        Item node;
        QString action;
        QString question; // empty: none asked
        QStringList namesLeft;
    };
    const QString patient = QStringLiteral("删除此项");
    const QString month = QStringLiteral("删除此月全部记录");
    const QString year = QStringLiteral("删除此年全部记录");
    const QString monthQuestion = QStringLiteral("此操作将会删除此月全部记录，请问是否继续？");
    const QString yearQuestion = QStringLiteral("此操作将会删除此年全部记录，请问是否继续？");
    // Without 张三, 王五 moves from 4 to 3. Without March's four rows, 2024年 moves from 7 to 3, and
    // deleting it leaves 赵六 alone. Without 李四, April moves from 5 to 4. In the last three cases
    // the names left lack just the patient deleted elsewhere.
    const QList<Case> cases = {
        {"patient moved before the menu opened", ZhangSan, false, WangWu, patient, QString(),
         namesWithout({QStringLiteral("张三"), QStringLiteral("王五")})},
        {"year moved before the menu opened", March, false, Year2024, year, yearQuestion,
         {QStringLiteral("赵六")}},
        {"patient moved while the menu was open", ZhangSan, true, WangWu, patient, QString(),
         namesWithout({QStringLiteral("张三")})},
        {"month moved while the menu was open", LiSi, true, April, month, monthQuestion,
         namesWithout({QStringLiteral("李四")})},
        {"patient deleted while the menu was open", WangWu, true, WangWu, patient, QString(),
         namesWithout({QStringLiteral("王五")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshDatabase();
        Room a(address);
        a.driver().expandPathTo(c.node);
        if (!c.whileMenuOpen)
            ASSERT_TRUE(other->deleteSubtree(c.deletedElsewhere).ok);
        if (!c.question.isEmpty())
            dialogs.answer(true);
        // The callback runs with the menu open, so a deletion made in it falls between the right
        // click and the choice.
        a.driver().rightClick(c.node, [&](QMenu* menu) {
            // A failed ASSERT leaves the callback alone, so the action is then not chosen.
            if (c.whileMenuOpen)
                ASSERT_TRUE(other->deleteSubtree(c.deletedElsewhere).ok);
            chooseIn(menu, c.action);
        });

        // Built in the order the user meets them: the question first, already answered with yes,
        // then the refusal.
        QList<ShownDialog> told;
        if (!c.question.isEmpty())
            told << question(QStringLiteral("询问"), c.question);
        if (c.whileMenuOpen)
            told << message(QStringLiteral("提示"), kChangedElsewhere, Icon::None);
        EXPECT_EQ(dialogs.take(), told);
        EXPECT_EQ(patientNames(*other), c.namesLeft);
        // Two connections have deleted from the same table by now, so its structure is checked as
        // well as its names.
        EXPECT_TRUE(other->check().ok) << other->check().problem.toStdString();
        ASSERT_TRUE(settle([&] { return a.model()->nodeCount() == other->rowCount(); })) << a.model()->nodeCount();
        EXPECT_EQ(nodeTexts(*a.model()), rowTexts(*other));
        EXPECT_TRUE(dialogs.take().isEmpty());
    }
}

// A node made by the room's own save must find its row by the same means as one read from the
// table.
TEST_F(DepartmentTree, ARoomsOwnNewNodesReachTheirRowsAfterEarlierRowsWentElsewhere)
{
    // Saved into the open 2024年\1月, the new node is made by the save
    // itself, not read from the table.
    Room a(address);
    a.driver().expandPathTo(QianQi);
    a.fillDiagnosis(QStringLiteral("周九"), QDate(2024, 1, 20));
    a.click(QStringLiteral("记录备案按钮"));
    ASSERT_EQ(a.saveCaption(), ExamSave::kSaved);
    // The samples end at item 10, so the new patient is item 11; the 20 in its text is the day of
    // the examination date.
    ASSERT_EQ(a.model()->textOf(11), QStringLiteral("20—周九"));

    // Moves 周九's row from 11 to 10, now the last one. Used as a row number, the node's old index
    // 11 would point past the end of the table.
    ASSERT_TRUE(other->deleteSubtree(ZhangSan).ok);
    // The save was made on the diagnosis page; the tree to be right-clicked is on the record page.
    a.showRecordPage();
    a.driver().rightClick(11, [](QMenu* menu) { chooseIn(menu, QStringLiteral("删除此项")); });
    EXPECT_EQ(patientNames(*other), namesWithout({QStringLiteral("张三")}));
    ASSERT_TRUE(settle([&] { return a.model()->nodeCount() == other->rowCount(); })) << a.model()->nodeCount();
    EXPECT_EQ(nodeTexts(*a.model()), rowTexts(*other));
    EXPECT_TRUE(dialogs.take().isEmpty());
}

} // namespace
