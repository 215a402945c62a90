// The department database's server going away in the middle of work, in a
// real window: a save, a deletion and a folder's read are told plainly
// ("数据库连接中断…"), nothing is half-written, the diagnosis page keeps
// the examination, and once the server is back the same save stores it
// exactly once and the tree catches up by itself.
#include "compose/widgets/exam_save.h"
#include "gui/test_department_rooms.h"

#include <QMenu>

using namespace wolan;
using namespace wolan::test;
using Icon = UserDialogs::Icon;

namespace {

const QString kConnectionLostText = QStringLiteral("数据库连接中断…");

enum Item { ZhangSan = 2, LiSi = 3, Year2024 = 7, January = 8 };

class DepartmentOutage : public DepartmentTest {};

// The messages shown until `count` have been, or ten seconds passed.
QList<ShownDialog> toldUntil(ScriptedDialogs& dialogs, int count)
{
    QList<ShownDialog> told;
    settle([&] {
        told += dialogs.take();
        return told.size() >= count;
    });
    return told;
}

TEST_F(DepartmentOutage, ASaveWhileTheServerIsGoneIsToldKeepsThePageAndStoresOnceWhenItIsBack)
{
    Room a(address);
    a.fillDiagnosis(QStringLiteral("吴十"), QDate(2024, 2, 3));
    ASSERT_TRUE(server().stop());

    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        a.click(QStringLiteral("记录备案按钮"));
        EXPECT_EQ(a.saveCaption(), ExamSave::kFailed);
        const QList<ShownDialog> told = dialogs.take();
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].title, QStringLiteral("提示"));
        EXPECT_TRUE(told[0].text.startsWith(kConnectionLostText)) << told[0].text.toStdString();
        EXPECT_EQ(told[0].icon, Icon::Warning);
        EXPECT_EQ(a.find<QLineEdit>(QStringLiteral("姓名编辑框"))->text(), QStringLiteral("吴十"));
        EXPECT_EQ(a.find<QPlainTextEdit>(QStringLiteral("超声所见编辑框"))->toPlainText(),
                  QStringLiteral("吴十：肝脏大小正常"));
        EXPECT_EQ(a.model()->nodeCount(), 11);
    }

    ASSERT_TRUE(server().startAgain()) << server().error().toStdString();
    a.click(QStringLiteral("记录备案按钮"));
    EXPECT_EQ(a.saveCaption(), ExamSave::kSaved);
    EXPECT_TRUE(dialogs.take().isEmpty());

    const std::unique_ptr<ExamTable> table = freshConnection();
    ASSERT_TRUE(table);
    EXPECT_EQ(patientNames(*table).count(QStringLiteral("吴十")), 1);
    const CheckResult check = table->check();
    EXPECT_TRUE(check.ok) << check.problem.toStdString();
    EXPECT_EQ(check.patients, 7);
    EXPECT_EQ(nodeTexts(*a.model()), rowTexts(*table));
    a.showRecordPage();
    EXPECT_EQ(a.shownName(), QStringLiteral("吴十"));
}

TEST_F(DepartmentOutage, ADeletionAndAFoldersReadWhileTheServerIsGoneAreToldAndChangeNothing)
{
    Room a(address);
    a.driver().expandPathTo(LiSi);
    const QStringList before = rowTexts(*other);

    // The server goes while the menu is open for 李四.
    a.driver().rightClick(LiSi, [&](QMenu* menu) {
        ASSERT_TRUE(server().stop());
        QAction* deletion = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("删除此项"))
                deletion = action;
        ASSERT_TRUE(deletion);
        menu->setActiveAction(deletion);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    EXPECT_EQ(dialogs.take(),
              QList<ShownDialog>{message(QStringLiteral("提示"),
                                         kDeletionFailed + QLatin1Char('\n') + kConnectionLostText, Icon::Warning)});
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_EQ(a.currentText(), QStringLiteral("1—李四"));

    // 2024年\1月 was never opened: its patients cannot be read now.
    a.driver().toggle(Year2024);
    a.driver().toggle(January);
    const QList<ShownDialog> told = toldUntil(dialogs, 1);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], message(QStringLiteral("提示"), kTreeReadFailed + QLatin1Char('\n') + kConnectionLostText,
                               Icon::Warning));

    // Back again: nothing was deleted, and the tree reads what it could not.
    ASSERT_TRUE(server().startAgain()) << server().error().toStdString();
    const std::unique_ptr<ExamTable> table = freshConnection();
    ASSERT_TRUE(table);
    EXPECT_EQ(rowTexts(*table), before);
    EXPECT_TRUE(settle([&] { return a.model()->rowCount(a.model()->indexOfItem(January)) == 2; }));
    EXPECT_EQ(nodeTexts(*a.model()), rowTexts(*table));
    EXPECT_TRUE(dialogs.take().isEmpty());
}

TEST_F(DepartmentOutage, ATreeThatFallsBehindWhileTheServerIsGoneStaysUntilItIsBack)
{
    Room a(address);
    a.driver().expandPathTo(LiSi);
    const QStringList before = rowTexts(*other);
    // 张三 goes elsewhere; the click on 李四 finds the tree behind, and the
    // server stops before the tree catches up.
    ASSERT_TRUE(other->deleteSubtree(ZhangSan).ok);
    a.driver().clickItem(LiSi);
    ASSERT_EQ(a.shownName(), QStringLiteral("李四"));
    ASSERT_TRUE(server().stop());
    QTest::qWait(500);
    // The nodes made before (closed folders' rows cannot be read now).
    ASSERT_EQ(a.model()->nodeCount(), before.size());
    for (int item = 0; item <= LiSi + 1; ++item)
        EXPECT_EQ(a.model()->textOf(item), before[item]) << item;
    EXPECT_EQ(a.currentText(), QStringLiteral("1—李四"));
    EXPECT_EQ(a.shownName(), QStringLiteral("李四"));
    EXPECT_TRUE(dialogs.take().isEmpty());

    ASSERT_TRUE(server().startAgain()) << server().error().toStdString();
    const std::unique_ptr<ExamTable> table = freshConnection();
    ASSERT_TRUE(table);
    ASSERT_TRUE(settle([&] { return a.model()->nodeCount() == table->rowCount(); })) << a.model()->nodeCount();
    EXPECT_EQ(nodeTexts(*a.model()), rowTexts(*table));
    EXPECT_EQ(a.currentText(), QStringLiteral("1—李四"));
    EXPECT_EQ(a.shownName(), QStringLiteral("李四"));
    EXPECT_TRUE(dialogs.take().isEmpty());
}

TEST_F(DepartmentOutage, ChangesMadeWhileARoomWasIdleReachItsTreeOnceTheServerIsBack)
{
    Room a(address);
    a.driver().expandPathTo(LiSi);
    a.driver().clickItem(LiSi);
    // The room does nothing while the server is away; right after it is
    // back, before the room's watch listens again, 张三 goes elsewhere.
    ASSERT_TRUE(server().stop());
    ASSERT_TRUE(server().startAgain()) << server().error().toStdString();
    const std::unique_ptr<ExamTable> table = freshConnection();
    ASSERT_TRUE(table);
    ASSERT_TRUE(table->deleteSubtree(ZhangSan).ok);

    ASSERT_TRUE(settle([&] { return a.model()->nodeCount() == table->rowCount(); })) << a.model()->nodeCount();
    EXPECT_EQ(nodeTexts(*a.model()), rowTexts(*table));
    EXPECT_EQ(a.currentText(), QStringLiteral("1—李四"));
    EXPECT_EQ(a.shownName(), QStringLiteral("李四"));
    EXPECT_EQ(a.ws->shownRecord.recordNumber, 3);
    EXPECT_TRUE(dialogs.take().isEmpty());
}

} // namespace
