// Doctors' own logins on a department database, in the real window: the
// title names the doctor logged in and 检查医师 starts as the doctor's name
// (新建 included) while the doctor typed none; a room changes doctor by
// going back to the login page, choosing another 用户 in "服务器" and 登录,
// without a restart: the old connection closes, the server knows the new
// doctor, the tree is built again, and what is saved is the new doctor's.
// A login as another that cannot connect leaves the room as it was.
#include "app/login_page.h"
#include "gui/doctor_rooms.h"
#include "gui/record_tree_driver.h"
#include "records/record_tree_model.h"
#include "records/widgets/record_page.h"
#include "records/widgets/record_tree_view.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace wolan;
using namespace wolan::test;

namespace {

using Icon = UserDialogs::Icon;


class DoctorLogin : public DoctorDepartmentTest, public ::testing::WithParamInterface<int> {};

QString titleOf(const TestDoctor& doctor)
{
    return MainWindow::kCaption + QStringLiteral(" — 医师：") + doctor.display;
}

// Back to the login page, another 用户 (and password) in "服务器", then 登录.
void logInAs(DoctorRoom& room, const QString& role, const QString& password = QString())
{
    room.clickTab(MainWindow::LoginPage);
    ASSERT_TRUE(room.locked());
    auto script = room.onNextModal([&](QDialog* dialog) {
        auto* user = dialog->findChild<QLineEdit*>(QStringLiteral("用户编辑框"));
        auto* secret = dialog->findChild<QLineEdit*>(QStringLiteral("密码编辑框"));
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("确定"));
        ASSERT_TRUE(user && secret && ok);
        user->selectAll();
        QTest::keyClick(user, Qt::Key_Delete);
        typeText(user, role);
        secret->selectAll();
        QTest::keyClick(secret, Qt::Key_Delete);
        if (!password.isEmpty())
            typeText(secret, password);
        QTest::mouseClick(ok, Qt::LeftButton);
        if (dialog->isVisible())
            dialog->reject();
    });
    room.click(QStringLiteral("服务器"));
    ASSERT_TRUE(script->ran());
    room.click(QStringLiteral("登录"));
}

TEST_P(DoctorLogin, TheTitleAndTheExaminerFollowTheDoctorThroughALoginAsAnother)
{
    DoctorRoom room(doctorAddress(wang()), GetParam());
    ASSERT_TRUE(room.ws->examinationDatabase);
    EXPECT_EQ(room.window->windowTitle(), titleOf(wang()));
    QComboBox* examiner = room.examinerBox();
    EXPECT_EQ(examiner->currentText(), wang().display);
    saveScreenshot(room.window.get(), QStringLiteral("title-%1").arg(GetParam() == kSmallScreen ? "small" : "large"));


    // "新建" gives an emptied box the doctor's name again.
    examiner->lineEdit()->selectAll();
    QTest::keyClick(examiner->lineEdit(), Qt::Key_Delete);
    ASSERT_TRUE(examiner->currentText().isEmpty());
    room.click(QStringLiteral("新建按钮"));
    EXPECT_EQ(examiner->currentText(), wang().display);

    // A save stores the doctor's name as 检查医师.
    room.fillDiagnosis(QStringLiteral("周九"));
    room.click(QStringLiteral("记录备案按钮"));
    ASSERT_EQ(room.saveCaption(), QStringLiteral("记录成功！"));
    const ExamTable* first = room.ws->examinationDatabase.get();
    EXPECT_GT(sessionsOf(wang().role), 0);

    logInAs(room, li().role);
    EXPECT_TRUE(room.dialogs.take().isEmpty());
    ASSERT_TRUE(room.unlocked());
    EXPECT_EQ(room.pages()->currentIndex(), MainWindow::DiagnosisPage);
    ASSERT_TRUE(room.ws->examinationDatabase);
    EXPECT_NE(room.ws->examinationDatabase.get(), first);
    // The server knows the new doctor; the old connection is gone.
    EXPECT_EQ(room.ws->examinationDatabase->loggedInDoctor().role, li().role);
    EXPECT_TRUE(settleUntil([&] { return sessionsOf(wang().role) == 0; })) << sessionsOf(wang().role);
    EXPECT_GT(sessionsOf(li().role), 0);
    EXPECT_EQ(room.window->windowTitle(), titleOf(li()));
    EXPECT_EQ(examiner->currentText(), li().display);
    const QString layout = GetParam() == kSmallScreen ? QStringLiteral("small") : QStringLiteral("large");
    saveScreenshot(room.window.get(), QStringLiteral("title-after-switch-") + layout);
    // The address names the new doctor, and stays for the next start.
    EXPECT_TRUE(room.find<QLineEdit>(QStringLiteral("数据库编辑框"))->text().startsWith(
        QStringLiteral("postgresql://%1@").arg(li().role)));
    EXPECT_TRUE(room.setting(settings::kDatabase, settings::kDatabasePath)
                    .startsWith(QStringLiteral("postgresql://%1@").arg(li().role)));

    // The tree is built again from the new connection.
    room.pages()->setCurrentIndex(MainWindow::RecordPage);
    RecordTreeModel* model = room.window->recordPage()->tree()->treeModel();
    RecordTreeDriver(room.window->recordPage()->tree()).expandPathTo(model->nodeCount() - 1);
    EXPECT_TRUE(settleUntil([&] { return model->nodeCount() == owner->rowCount(); })) << model->nodeCount();

    // What the new doctor saves is the new doctor's.
    room.fillDiagnosis(QStringLiteral("吴十"));
    room.click(QStringLiteral("记录备案按钮"));
    ASSERT_EQ(room.saveCaption(), QStringLiteral("记录成功！"));
    bool seen = false;
    EXPECT_TRUE(owner->forEachRow(RowFields::TreeAndPeople, [&](const TableRow& row) {
        if (row.exam.name == QStringLiteral("吴十")) {
            seen = true;
            EXPECT_EQ(row.exam.examiner, li().display);
        } else if (row.exam.name == QStringLiteral("周九")) {
            EXPECT_EQ(row.exam.examiner, wang().display);
        }
    }));
    EXPECT_TRUE(seen);

    // A name the doctor typed stays through a change of doctor.
    room.pages()->setCurrentIndex(MainWindow::DiagnosisPage);
    examiner->lineEdit()->selectAll();
    QTest::keyClick(examiner->lineEdit(), Qt::Key_Delete);
    typeText(examiner->lineEdit(), QStringLiteral("赵医生"));
    logInAs(room, wang().role);
    ASSERT_TRUE(room.unlocked());
    EXPECT_EQ(room.window->windowTitle(), titleOf(wang()));
    EXPECT_EQ(examiner->currentText(), QStringLiteral("赵医生"));
    EXPECT_TRUE(room.dialogs.take().isEmpty());

    // Back on the login page the address and "服务器" stay for the next doctor.
    room.clickTab(MainWindow::LoginPage);
    EXPECT_TRUE(room.find(QStringLiteral("服务器"))->isVisible());
    EXPECT_TRUE(room.find(QStringLiteral("数据库编辑框"))->isVisible());
    EXPECT_TRUE(room.find(QStringLiteral("新建"))->isHidden());
    EXPECT_TRUE(room.find(QStringLiteral("浏览"))->isHidden());
    saveScreenshot(room.window.get(), QStringLiteral("login-page-") + layout);
}

TEST_P(DoctorLogin, ALoginAsAnotherThatCannotConnectLeavesTheRoomAsItWas)
{
    DoctorRoom room(doctorAddress(wang()), GetParam());
    const ExamTable* first = room.ws->examinationDatabase.get();
    ASSERT_TRUE(first);
    const int sessions = sessionsOf(wang().role);
    EXPECT_GT(sessions, 0);

    const QString wrong = QStringLiteral("not-his-password");
    logInAs(room, li().role, wrong);
    const QList<ShownDialog> told = room.dialogs.take();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].text.startsWith(QStringLiteral("无法连接部门数据库"))) << told[0];
    EXPECT_FALSE(told[0].text.contains(wrong));
    EXPECT_TRUE(room.locked());
    EXPECT_EQ(room.ws->examinationDatabase.get(), first);
    EXPECT_TRUE(room.ws->loggedIn);
    EXPECT_EQ(room.window->windowTitle(), titleOf(wang()));
    EXPECT_EQ(room.examinerBox()->currentText(), wang().display);
    EXPECT_EQ(sessionsOf(wang().role), sessions);
    EXPECT_EQ(sessionsOf(li().role), 0);

    // The doctor logged in before comes back on the connection kept.
    logInAs(room, wang().role);
    EXPECT_TRUE(room.dialogs.take().isEmpty());
    EXPECT_TRUE(room.unlocked());
    EXPECT_EQ(room.ws->examinationDatabase.get(), first);
    EXPECT_EQ(room.window->windowTitle(), titleOf(wang()));
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, DoctorLogin, ::testing::Values(kSmallScreen, kLargeScreen));

} // namespace
