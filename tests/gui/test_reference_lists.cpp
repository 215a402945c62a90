// The settings page's list groups in the real window: each action with its
// message, and every combo box that shows a list kept in step (the record
// page's export filter with its "所有科" before the departments included).
#include "gui/save_window.h"

using namespace wolan;
using namespace wolan::test;
using Icon = UserDialogs::Icon;

namespace {

// Stores three departments and one list of examining doctors before the window is built. Every
// name in a list value ends with "§", so "甲§乙§" stands for two doctors, and 外科 with its empty
// value is a department that has none.
struct ListsWindow : DiagnosisWindow {
    explicit ListsWindow(int screen)
        : DiagnosisWindow(screen, false,
                          {{settings::kDepartments, QStringLiteral("内科"), QStringLiteral("甲§乙§")},
                           {settings::kDepartments, QStringLiteral("外科"), QString()},
                           {settings::kDepartments, QStringLiteral("眼科"), QStringLiteral("丙§")},
                           {settings::kDoctors, settings::kExaminingDoctors, QStringLiteral("王§李§")}})
    {
        clickTab(MainWindow::SettingsPage);
    }

    // Action 0 adds and 1 deletes. The button comes last because the click is what acts on the
    // typed name and the chosen action. The messages are left for the caller to take, so those of
    // two calls in a row can be checked together.
    void act(const QString& nameBox, const QString& name, const QString& actionBox, int action, const QString& button)
    {
        typeInCombo(nameBox, name);
        combo(actionBox)->setCurrentIndex(action);
        click(button);
    }
    // The record page's export filter, "所有科" first.
    QStringList exportItems() { return items(QStringLiteral("导出科组合框")); }
};

// Refusals and successes differ in title and icon as well as in text, so comparing a whole
// ShownDialog also catches a right sentence shown as the wrong kind of message.
ShownDialog refusal(const QString& text)
{
    return message(QStringLiteral("提示"), text, Icon::None);
}

ShownDialog done(const QString& text)
{
    return message(QStringLiteral("操作成功"), text, Icon::Information);
}

// The parameter is the screen the window is built for, so each test runs once in the small and
// once in the large layout.
class ReferenceListsTest : public ::testing::TestWithParam<int> {};

TEST_P(ReferenceListsTest, ExaminingDoctors)
{
    ListsWindow w(GetParam());
    const QString name = QStringLiteral("超声医师设置组合框"), action = QStringLiteral("超声增删组合框"),
                  ok = QStringLiteral("超声医师确定按钮");
    EXPECT_EQ(w.items(name), (QStringList{QStringLiteral("王"), QStringLiteral("李")}));
    EXPECT_EQ(w.items(action), (QStringList{QStringLiteral("增加"), QStringLiteral("删除")}));
    // One action with the single message it must give, the items both combo boxes hold afterwards
    // and the raw value then in the settings file.
    struct Step {
        QString typed;
        int action;
        ShownDialog shown;
        QStringList after;
        QString stored;
    };
    const QStringList both{QStringLiteral("王"), QStringLiteral("李")};
    // The rows share one window, so each starts from the list the row before left, and moving a
    // row changes what the later ones must expect. Blanks inside a name are dropped: "张 三" is
    // stored as 张三. Deleting 李 from "王§李§张三§赵§" closes the gap and keeps the order. "孙§" is
    // refused since "§" ends a name in the stored value.
    const Step steps[] = {
        {QStringLiteral(" "), 0, refusal(QStringLiteral("请指定具体名单再操作。")), both, QStringLiteral("王§李§")},
        {QStringLiteral("李"), 0, refusal(QStringLiteral("此名单于已存在于列表中，无需添加。")), both, QStringLiteral("王§李§")},
        {QStringLiteral("张 三"), 0, done(QStringLiteral("此名单已加入检查医师列表中。")),
         {QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张三")}, QStringLiteral("王§李§张三§")},
        {QStringLiteral("赵"), 0, done(QStringLiteral("此名单已加入检查医师列表中。")),
         {QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张三"), QStringLiteral("赵")}, QStringLiteral("王§李§张三§赵§")},
        {QStringLiteral("钱"), 1, refusal(QStringLiteral("此名单并不在列表中，无需删除。")),
         {QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张三"), QStringLiteral("赵")}, QStringLiteral("王§李§张三§赵§")},
        {QStringLiteral("李"), 1, done(QStringLiteral("此名单已从列表中删除。")),
         {QStringLiteral("王"), QStringLiteral("张三"), QStringLiteral("赵")}, QStringLiteral("王§张三§赵§")},
        {QStringLiteral("孙§"), 0, refusal(QStringLiteral("名称中不能含有“§”“=”“[”“]”或换行符，请修改后再操作。")),
         {QStringLiteral("王"), QStringLiteral("张三"), QStringLiteral("赵")}, QStringLiteral("王§张三§赵§")},
    };
    for (const Step& step : steps) {
        w.act(name, step.typed, action, step.action, ok);
        // Comparing with a list of one also fails if a second message appears.
        EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{step.shown}) << step.typed.toStdString();
        EXPECT_EQ(w.items(name), step.after) << step.typed.toStdString();
        // This box shows the same list but was not touched by the action, so it has to follow by
        // itself.
        EXPECT_EQ(w.items(QStringLiteral("检查医师组合框")), step.after) << step.typed.toStdString();
        EXPECT_EQ(w.setting(QStringLiteral("jcys"), QStringLiteral("jcysxm")), step.stored) << step.typed.toStdString();
    }
}

TEST_P(ReferenceListsTest, DepartmentsInEveryBox)
{
    ListsWindow w(GetParam());
    const QString name = QStringLiteral("送检科室设置组合框"), action = QStringLiteral("送检科室增删组合框"),
                  ok = QStringLiteral("送检科室确定按钮");
    const QStringList three{QStringLiteral("内科"), QStringLiteral("外科"), QStringLiteral("眼科")};
    // Departments are the keys of their section, so the file's keys must match the boxes in
    // content and in order. The file is read afresh through its own IniFile, which shows that the
    // change has reached the disk and not just the boxes.
    const auto expectEverywhere = [&](const QStringList& departments, const char* when) {
        for (const QString& box : {QStringLiteral("送检科室组合框"), name, QStringLiteral("送检科室选择组合框")})
            EXPECT_EQ(w.items(box), departments) << box.toStdString() << " " << when;
        EXPECT_EQ(w.exportItems(), QStringList{QStringLiteral("所有科")} + departments) << when;
        EXPECT_EQ(IniFile(w.ws->paths.settingsFile).keys(QStringLiteral("sjks")), departments) << when;
    };
    expectEverywhere(three, "at start");

    // A blank department name is passed over without a message, whereas a blank examining doctor
    // is refused with one.
    w.act(name, QStringLiteral(" "), action, 0, ok);
    EXPECT_TRUE(w.dialogs.take().isEmpty());
    // The inner blank is dropped before the comparison, so "外 科" counts as the 外科 already listed.
    w.act(name, QStringLiteral("外 科"), action, 0, ok);
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{refusal(QStringLiteral("此科室已存在于送检科室列表中，无需添加。"))});
    // A department name becomes a key in the settings file, where brackets and "=" have a meaning
    // of their own.
    w.act(name, QStringLiteral("[妇科]"), action, 0, ok);
    EXPECT_EQ(w.dialogs.take(),
              QList<ShownDialog>{refusal(QStringLiteral("名称中不能含有“§”“=”“[”“]”或换行符，请修改后再操作。"))});
    w.act(name, QStringLiteral("口腔科"), action, 1, ok);
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{refusal(QStringLiteral("此科室不在送检科室列表中，无需删除。"))});
    // Neither the ignored blank nor the three refusals may have left a trace in a box or in the
    // file.
    expectEverywhere(three, "after the refusals");

    w.act(name, QStringLiteral("儿 科"), action, 0, ok);
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{done(QStringLiteral("此科室已加入送检科室列表中。"))});
    expectEverywhere(three + QStringList{QStringLiteral("儿科")}, "after adding");
    // A new department starts without doctors. An empty value alone would not prove that the key
    // exists; the key check in expectEverywhere just before does.
    EXPECT_EQ(w.setting(QStringLiteral("sjks"), QStringLiteral("儿科")), QString());

    // The second department: item 1 of the boxes, item 2 of the export box.
    w.act(name, QStringLiteral("外科"), action, 1, ok);
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{done(QStringLiteral("此科室已从送检科室列表中删除。"))});
    // With the same index used for all boxes, the export box would lose 内科, its item 1, and keep
    // the deleted 外科.
    expectEverywhere({QStringLiteral("内科"), QStringLiteral("眼科"), QStringLiteral("儿科")}, "after deleting");
}

TEST_P(ReferenceListsTest, ADepartmentsDoctors)
{
    ListsWindow w(GetParam());
    const QString doctor = QStringLiteral("送检医师选择组合框"), action = QStringLiteral("送检医师增删组合框"),
                  ok = QStringLiteral("送检医师确定按钮");
    // No department chosen yet.
    w.act(doctor, QStringLiteral("丁"), action, 0, ok);
    // The missing department is reported first, although a name was typed.
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{refusal(QStringLiteral("请选择一个科室。"))});

    // The diagnosis page shows 内科; the settings page chooses it too.
    w.typeInCombo(QStringLiteral("送检科室组合框"), QStringLiteral("内科"));
    w.choose(QStringLiteral("送检科室选择组合框"), 0);
    // The "§" at the end of "甲§乙§" must not give a third, empty item.
    EXPECT_EQ(w.items(doctor), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    // Choosing a department fills the list but selects no doctor, so a click on the button cannot
    // act on the first name by accident.
    EXPECT_EQ(w.text(doctor), QString());

    // A full-width space counts as blank too. With a department chosen, the message now asks for
    // the name.
    w.act(doctor, QStringLiteral("　"), action, 0, ok);
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{refusal(QStringLiteral("请选择或填写医师姓名。"))});
    w.act(doctor, QStringLiteral("丁 一"), action, 0, ok);
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{done(QStringLiteral("此名单已添加到当前科室中。"))});
    const QStringList three{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丁一")};
    EXPECT_EQ(w.items(doctor), three);
    // The diagnosis page shows the same department, so its doctors' box must take over the new
    // name at once.
    EXPECT_EQ(w.items(QStringLiteral("送检医师组合框")), three);
    EXPECT_EQ(w.setting(QStringLiteral("sjks"), QStringLiteral("内科")), QStringLiteral("甲§乙§丁一§"));

    // Adding one that is there, deleting one that is not: nothing at all.
    w.act(doctor, QStringLiteral("甲"), action, 0, ok);
    w.act(doctor, QStringLiteral("戊"), action, 1, ok);
    // One take covers both calls, so neither may have shown a message.
    EXPECT_TRUE(w.dialogs.take().isEmpty());
    EXPECT_EQ(w.items(doctor), three);

    w.act(doctor, QStringLiteral("乙"), action, 1, ok);
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{done(QStringLiteral("此名单已从当前科室中删除。"))});
    EXPECT_EQ(w.items(doctor), (QStringList{QStringLiteral("甲"), QStringLiteral("丁一")}));
    EXPECT_EQ(w.items(QStringLiteral("送检医师组合框")), (QStringList{QStringLiteral("甲"), QStringLiteral("丁一")}));
    EXPECT_EQ(w.setting(QStringLiteral("sjks"), QStringLiteral("内科")), QStringLiteral("甲§丁一§"));

    // Another department on the settings page: the diagnosis list stays.
    w.choose(QStringLiteral("送检科室选择组合框"), 2);
    // Item 2 is 眼科, which still has just its stored doctor 丙.
    EXPECT_EQ(w.items(doctor), QStringList{QStringLiteral("丙")});
    w.act(doctor, QStringLiteral("庚"), action, 0, ok);
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{done(QStringLiteral("此名单已添加到当前科室中。"))});
    // 庚 went to 眼科 while the diagnosis page still shows 内科, so its list must not change.
    EXPECT_EQ(w.items(QStringLiteral("送检医师组合框")), (QStringList{QStringLiteral("甲"), QStringLiteral("丁一")}));
    EXPECT_EQ(w.setting(QStringLiteral("sjks"), QStringLiteral("眼科")), QStringLiteral("丙§庚§"));
}

TEST_P(ReferenceListsTest, TheGroupsStandBelowThePasswordGroup)
{
    ListsWindow w(GetParam());
    const QRect password = w.find(QStringLiteral("软件登录密码修改分组框"))->geometry();
    int top = password.bottom();
    for (const QString& group : {QStringLiteral("超声检查医师增删分组框"), QStringLiteral("送检科室设置分组框"),
                                 QStringLiteral("送检科室医师分组框")}) {
        const QRect rect = w.find(group)->geometry();
        // QRect::bottom() is the last row inside the rectangle, so a group with top 10 and height
        // 20 ends at 29 and the next may start at 30. An overlap of one row fails. Each group then
        // becomes the bound for the one after it.
        EXPECT_GT(rect.top(), top) << group.toStdString();
        EXPECT_EQ(rect.left(), password.left());
        EXPECT_LE(rect.bottom(), w.window->page(MainWindow::SettingsPage)->height());
        top = rect.bottom();
    }
    // The two layouts word the same explanations differently.
    const bool small = GetParam() == kSmallScreen;
    EXPECT_EQ(w.text(QStringLiteral("送检科室说明标签")), small ? QStringLiteral("（先设置好此项，才能设置科室内的医师）")
                                                               : QStringLiteral("（先设置好此项，才能设置送检科室医师）"));
    EXPECT_EQ(w.text(QStringLiteral("送检医师说明标签")), small ? QStringLiteral("（先设置好送检科室，然后才能设置此项）")
                                                               : QStringLiteral("（先设置好上面一项，才能设置科室医师）"));
}

// The generator ends the test names in "Small" or "Large" instead of an index, so a failure names
// its layout.
INSTANTIATE_TEST_SUITE_P(Layouts, ReferenceListsTest, ::testing::Values(kSmallScreen, kLargeScreen),
                         [](const auto& info) { return info.param == kSmallScreen ? "Small" : "Large"; });

} // namespace
