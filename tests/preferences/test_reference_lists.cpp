// The reference lists on a settings file: examining doctors, departments
// and their referring doctors, with the message each action answers, the
// names a save teaches them, and names that could break set.dll.
#include "platform/ini_file.h"
#include "preferences/reference_lists.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wolan;
using Kind = ListMessage::Kind;
using What = ListChange::What;

namespace {

// Each test gets its own folder and file. dir stands before file because the initializer of file
// asks dir for the path, and members are built in the order they are declared. On the way out the
// folder goes last.
struct ListsFixture : ::testing::Test {
    QTemporaryDir dir;
    IniFile file{dir.filePath(QStringLiteral("set.dll"))};
    // The lists as the window reads them from the file.
    ReferenceLists lists() { return ReferenceLists(file); }
    QString doctorsKey() { return file.readValue(QStringLiteral("jcys"), QStringLiteral("jcysxm")); }
    QString department(const QString& name) { return file.readValue(QStringLiteral("sjks"), name, QStringLiteral("<none>")); }
};

TEST_F(ListsFixture, ExaminingDoctorsAddedAndDeletedWithTheirMessages)
{
    ReferenceLists l = lists();
    struct Step {
        bool add;
        QString typed;
        What what;
        int position;
        Kind kind;
        QString text;
        QString stored; // jcysxm afterwards
    };
    // The steps run in order on one object, so each expected value builds on the steps before it.
    // The ordinary space and the full-width one both drop out of a name: "张 三" is stored as "张三".
    // After three additions 李四 stands at position 1, and deleting "李 四" leaves "张三§王五§". A refused
    // step has position -1 and leaves the key as it was.
    const Step steps[] = {
        {true, QStringLiteral("张 三"), What::Added, 0, Kind::Success, QStringLiteral("此名单已加入检查医师列表中。"), QStringLiteral("张三§")},
        {true, QStringLiteral("李　四"), What::Added, 1, Kind::Success, QStringLiteral("此名单已加入检查医师列表中。"), QStringLiteral("张三§李四§")},
        {true, QStringLiteral(" 张三"), What::Nothing, -1, Kind::Refusal, QStringLiteral("此名单于已存在于列表中，无需添加。"), QStringLiteral("张三§李四§")},
        {true, QStringLiteral("　 "), What::Nothing, -1, Kind::Refusal, QStringLiteral("请指定具体名单再操作。"), QStringLiteral("张三§李四§")},
        {false, QString(), What::Nothing, -1, Kind::Refusal, QStringLiteral("请指定具体名单再操作。"), QStringLiteral("张三§李四§")},
        {false, QStringLiteral("王五"), What::Nothing, -1, Kind::Refusal, QStringLiteral("此名单并不在列表中，无需删除。"), QStringLiteral("张三§李四§")},
        {true, QStringLiteral("王五"), What::Added, 2, Kind::Success, QStringLiteral("此名单已加入检查医师列表中。"), QStringLiteral("张三§李四§王五§")},
        {false, QStringLiteral("李 四"), What::Removed, 1, Kind::Success, QStringLiteral("此名单已从列表中删除。"), QStringLiteral("张三§王五§")},
    };
    for (const Step& step : steps) {
        const ListChange change = step.add ? l.addExaminer(step.typed) : l.removeExaminer(step.typed);
        // Names the step in a failure message, since all steps go through the same checks.
        const std::string what = (step.add ? "add " : "delete ") + step.typed.toStdString();
        EXPECT_EQ(change.what, step.what) << what;
        EXPECT_EQ(change.position, step.position) << what;
        EXPECT_EQ(change.message, (ListMessage{step.kind, step.text})) << what;
        EXPECT_EQ(change.message.title(), step.kind == Kind::Success ? QStringLiteral("操作成功") : QStringLiteral("提示"));
        // The key is read back after each step, apart from the list object, so a change kept in
        // memory but not written fails here.
        EXPECT_EQ(doctorsKey(), step.stored) << what;
        // The names in memory, joined again, must give the stored text, with a § after each name,
        // the last one included.
        EXPECT_EQ(joinList(l.examiners()), step.stored) << what;
    }
    EXPECT_EQ(l.examinersStored(), QStringLiteral("张三§王五§"));
}

TEST_F(ListsFixture, DepartmentsAddedAndDeletedWithTheirKeys)
{
    // Department names are the keys of this section and the value holds the referring doctors, so
    // a key with an empty value still makes a department.
    file.writeValue(QStringLiteral("sjks"), QStringLiteral("内科"), QStringLiteral("甲§乙§"));
    file.writeValue(QStringLiteral("sjks"), QStringLiteral("外科"), QString());
    file.writeValue(QStringLiteral("sjks"), QStringLiteral("B超室"), QString());
    ReferenceLists l = lists();
    // The positions checked below count from this order, so the test stops here if it differs.
    ASSERT_EQ(l.departments(), (QStringList{QStringLiteral("内科"), QStringLiteral("外科"), QStringLiteral("B超室")}));

    // A blank department name is passed over without a message, where a blank examining doctor's
    // name is refused with one.
    EXPECT_EQ(l.addDepartment(QStringLiteral("  ")).message.kind, Kind::None);
    EXPECT_EQ(l.removeDepartment(QString()).message.kind, Kind::None);
    // The space is dropped before the comparison, so this finds the 内科 that is there already.
    ListChange change = l.addDepartment(QStringLiteral("内 科"));
    EXPECT_EQ(change.message, (ListMessage{Kind::Refusal, QStringLiteral("此科室已存在于送检科室列表中，无需添加。")}));
    // Keys compare without letter case: "b超室" is the department there already.
    EXPECT_EQ(l.addDepartment(QStringLiteral("b超室")).what, What::Nothing);

    // Three departments hold positions 0 to 2, so the new one comes at 3, under its name without
    // the space.
    change = l.addDepartment(QStringLiteral("妇 产科"));
    EXPECT_EQ(change.what, What::Added);
    EXPECT_EQ(change.position, 3);
    EXPECT_EQ(change.message, (ListMessage{Kind::Success, QStringLiteral("此科室已加入送检科室列表中。")}));
    EXPECT_EQ(department(QStringLiteral("妇产科")), QString());

    change = l.removeDepartment(QStringLiteral("眼科"));
    EXPECT_EQ(change.message, (ListMessage{Kind::Refusal, QStringLiteral("此科室不在送检科室列表中，无需删除。")}));

    // The second of the four: position 1, its key with its doctors gone.
    change = l.removeDepartment(QStringLiteral("外科"));
    EXPECT_EQ(change.what, What::Removed);
    EXPECT_EQ(change.position, 1);
    EXPECT_EQ(change.message, (ListMessage{Kind::Success, QStringLiteral("此科室已从送检科室列表中删除。")}));
    // With 外科 gone the list is 内科, B超室, 妇产科, so this one is at position 0. It held two doctors,
    // and they go with its key.
    change = l.removeDepartment(QStringLiteral("内科"));
    EXPECT_EQ(change.position, 0);
    EXPECT_EQ(department(QStringLiteral("内科")), QStringLiteral("<none>"));
    EXPECT_EQ(file.keys(QStringLiteral("sjks")), (QStringList{QStringLiteral("B超室"), QStringLiteral("妇产科")}));
    // A second object, read afresh from the file, must agree with what the first one left behind.
    EXPECT_EQ(lists().departments(), (QStringList{QStringLiteral("B超室"), QStringLiteral("妇产科")}));
}

TEST_F(ListsFixture, ADepartmentsReferringDoctors)
{
    // The doubled § leaves an empty piece between the two names. The list skips it, so positions
    // in the list and pieces of the stored text no longer match.
    file.writeValue(QStringLiteral("sjks"), QStringLiteral("内科"), QStringLiteral("甲§§乙§"));
    ReferenceLists l = lists();
    EXPECT_EQ(l.referringDoctors(QStringLiteral("内科")), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));

    // A doctor is kept under a department, so even a good name is refused without one.
    EXPECT_EQ(l.addReferringDoctor(QString(), QStringLiteral("丙")).message,
              (ListMessage{Kind::Refusal, QStringLiteral("请选择一个科室。")}));
    EXPECT_EQ(l.addReferringDoctor(QStringLiteral("内科"), QStringLiteral(" ")).message,
              (ListMessage{Kind::Refusal, QStringLiteral("请选择或填写医师姓名。")}));
    EXPECT_EQ(l.removeReferringDoctor(QStringLiteral("内科"), QString()).message,
              (ListMessage{Kind::Refusal, QStringLiteral("请选择或填写医师姓名。")}));

    ListChange change = l.addReferringDoctor(QStringLiteral("内科"), QStringLiteral("丙 丁"));
    EXPECT_EQ(change.what, What::Added);
    EXPECT_EQ(change.position, 2); // after the two names the list shows
    EXPECT_EQ(change.message, (ListMessage{Kind::Success, QStringLiteral("此名单已添加到当前科室中。")}));
    // Adding puts "丙丁§" behind the text as stored and leaves the doubled § where it is.
    EXPECT_EQ(department(QStringLiteral("内科")), QStringLiteral("甲§§乙§丙丁§"));

    // Adding a name that is there, or deleting one that is not, does nothing.
    EXPECT_EQ(l.addReferringDoctor(QStringLiteral("内科"), QStringLiteral("甲")).message.kind, Kind::None);
    EXPECT_EQ(l.removeReferringDoctor(QStringLiteral("内科"), QStringLiteral("戊")).message.kind, Kind::None);
    EXPECT_EQ(department(QStringLiteral("内科")), QStringLiteral("甲§§乙§丙丁§"));

    // 乙 is the third piece of the stored text but the second name shown. The position answered is
    // the one in the list, 1.
    change = l.removeReferringDoctor(QStringLiteral("内科"), QStringLiteral("乙"));
    EXPECT_EQ(change.what, What::Removed);
    EXPECT_EQ(change.position, 1);
    EXPECT_EQ(change.message, (ListMessage{Kind::Success, QStringLiteral("此名单已从当前科室中删除。")}));
    // Deleting, unlike adding, clears out the empty piece as well: "甲§§乙§丙丁§" becomes "甲§丙丁§".
    EXPECT_EQ(department(QStringLiteral("内科")), QStringLiteral("甲§丙丁§"));
}

TEST_F(ListsFixture, NamesThatWouldBreakTheFileAreRefused)
{
    file.writeValue(QStringLiteral("sjks"), QStringLiteral("内科"), QString());
    // Raw bytes rather than values read through IniFile, so that a stray line or a changed line
    // ending would show too.
    const QByteArray before = [&] {
        QFile f(file.path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ReferenceLists l = lists();
    // These characters carry the structure of the file: § parts the names, = ends a key, brackets
    // mark a section and a line break starts a new line. Written as it is, "甲\n[jcys]" would open
    // a section in the middle of the list. A tab is refused as well.
    const QString names[] = {
        QStringLiteral("张§三"), QStringLiteral("a=b"), QStringLiteral("[外科]"), QStringLiteral("外]科"),
        QStringLiteral("甲\r\n乙"), QStringLiteral("甲\n[jcys]"), QStringLiteral("甲\t乙"),
    };
    const ListMessage refused{Kind::Refusal, ReferenceLists::unstorableNameText()};
    for (const QString& name : names) {
        EXPECT_FALSE(ReferenceLists::storableName(name));
        EXPECT_EQ(l.addExaminer(name).message, refused);
        EXPECT_EQ(l.addDepartment(name).message, refused);
        EXPECT_EQ(l.addReferringDoctor(QStringLiteral("内科"), name).message, refused);
        // learn answers with three flags and no message, so a refused name shows itself by leaving
        // its flag unset.
        const LearnedNames learned = l.learn(name, name, name);
        EXPECT_FALSE(learned.department || learned.referrer || learned.examiner);
    }
    QFile f(file.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // The lists in memory must not have taken a name that the file did not get.
    EXPECT_TRUE(l.examiners().isEmpty());
    EXPECT_EQ(l.departments(), QStringList{QStringLiteral("内科")});
    // Full-width brackets and the middle dot are plain text to the file, so the check has to let
    // them pass.
    EXPECT_TRUE(ReferenceLists::storableName(QStringLiteral("B超室（二）·王")));
}

TEST_F(ListsFixture, ASaveTeachesNewNamesOnceAndNotTwice)
{
    file.writeValue(QStringLiteral("jcys"), QStringLiteral("jcysxm"), QStringLiteral("甲§"));
    file.writeValue(QStringLiteral("sjks"), QStringLiteral("内科"), QStringLiteral("赵§"));
    ReferenceLists l = lists();

    // A new department with a new doctor: the key is written with him.
    LearnedNames learned = l.learn(QStringLiteral("外科"), QStringLiteral("钱"), QStringLiteral("乙"));
    EXPECT_TRUE(learned.department && learned.referrer && learned.examiner);
    EXPECT_EQ(department(QStringLiteral("外科")), QStringLiteral("钱§"));
    // The same three names again: no flag is set and 钱 is not appended a second time.
    learned = l.learn(QStringLiteral("外科"), QStringLiteral("钱"), QStringLiteral("乙"));
    EXPECT_FALSE(learned.department || learned.referrer || learned.examiner);
    EXPECT_EQ(department(QStringLiteral("外科")), QStringLiteral("钱§"));

    // A known department with a new doctor; a new department without one.
    learned = l.learn(QStringLiteral("内科"), QStringLiteral("孙"), QStringLiteral("甲"));
    EXPECT_TRUE(learned.referrer);
    EXPECT_FALSE(learned.department || learned.examiner);
    // The new doctor goes behind those stored, "赵§" becoming "赵§孙§".
    EXPECT_EQ(department(QStringLiteral("内科")), QStringLiteral("赵§孙§"));
    learned = l.learn(QStringLiteral("眼科"), QString(), QString());
    EXPECT_TRUE(learned.department);
    EXPECT_FALSE(learned.referrer || learned.examiner);
    EXPECT_EQ(department(QStringLiteral("眼科")), QString());

    // Two new examining doctors one after the other both stay.
    l.learn(QString(), QStringLiteral("无科室"), QStringLiteral("丙"));
    EXPECT_EQ(doctorsKey(), QStringLiteral("甲§乙§丙§"));
    // A referring doctor without a department has no key to go under, so 无科室 is dropped and no
    // department appears for him.
    EXPECT_EQ(l.departments(), (QStringList{QStringLiteral("内科"), QStringLiteral("外科"), QStringLiteral("眼科")}));
    EXPECT_EQ(lists().examiners(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
}

} // namespace
