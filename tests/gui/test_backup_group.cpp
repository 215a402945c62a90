// The settings page's group "数据备份" in the real main window, in both
// layouts: the form stores the folder, the daily time and the copies kept
// in set.dll; the scheduled backup runs in the window when the (moved)
// clock reaches its time and keeps only N copies, each a database that
// passes the check; a backup into a missing folder says so in the group
// and on the hint line and leaves the database as it was.
#include "gui/record_fixtures.h"
#include "gui/window_fixture.h"
#include "preferences/backup_policy.h"
#include "preferences/widgets/backup_group.h"
#include "records/exam_table.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>

using namespace wolan;
using namespace wolan::test;

namespace {

QDateTime at(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

TEST(BackupGroupTest, TheWindowBacksUpAtItsTimeKeepsNCopiesAndTellsAFailure)
{
    for (int screen : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(screen);
        WindowFixture f(screen);
        const QString database = f.dir.root() + QStringLiteral("/超声库.edb");
        ASSERT_TRUE(makeDatabase(database, samplePatients()));
        const QString folder = f.dir.root() + QStringLiteral("/备份盘");
        ASSERT_TRUE(QDir().mkpath(folder));
        f.start();
        f.replaceText(QStringLiteral("数据库编辑框"), database);
        f.click(QStringLiteral("登录"));
        ASSERT_TRUE(f.ws->loggedIn);
        f.clickTab(MainWindow::SettingsPage);

        BackupGroup* group = f.window->backupGroup();
        ASSERT_TRUE(group);
        // It stands on the page, clear of every other group (the layout
        // test checks the whole page).
        auto* box = f.find<QGroupBox>(QStringLiteral("数据备份分组框"));
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->parentWidget()->rect().contains(box->geometry()));
        EXPECT_EQ(f.find<QLabel>(QStringLiteral("备份状态标签"))->text(), QStringLiteral("尚未备份"));

        // The form stores what the doctor gives.
        f.click(QStringLiteral("备份设置按钮"));
        QDialog* form = group->form();
        ASSERT_TRUE(form);
        {
            // Its controls stand apart and inside it.
            const QList<QWidget*> controls = form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (int i = 0; i < controls.size(); ++i) {
                EXPECT_TRUE(form->rect().contains(controls[i]->geometry())) << controls[i]->objectName().toStdString();
                for (int j = i + 1; j < controls.size(); ++j)
                    EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                        << controls[i]->objectName().toStdString() << " overlaps " << controls[j]->objectName().toStdString();
            }
            if (!qEnvironmentVariable("WOLAN_SCREENSHOT_DIR").isEmpty())
                form->grab().save(qEnvironmentVariable("WOLAN_SCREENSHOT_DIR") + QStringLiteral("/backup-form-%1.png").arg(screen));
        }
        form->findChild<QLineEdit*>(QStringLiteral("备份文件夹编辑框"))->setText(folder);
        form->findChild<QTimeEdit*>(QStringLiteral("每日备份时间编辑框"))->setTime(QTime(2, 0));
        form->findChild<QSpinBox*>(QStringLiteral("保留份数编辑框"))->setValue(2);
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("备份保存按钮")), Qt::LeftButton);
        QTRY_VERIFY(!group->form());
        EXPECT_EQ(f.setting(backupsettings::kSection, backupsettings::kFolder), folder);
        EXPECT_EQ(f.setting(backupsettings::kSection, backupsettings::kTime), QStringLiteral("02:00"));
        EXPECT_EQ(f.setting(backupsettings::kSection, backupsettings::kKeep), QStringLiteral("2"));

        // The window's own timer, looking often, and a clock the test moves.
        QDateTime now = at(QStringLiteral("2027-01-05 01:59"));
        BackupRunner& runner = group->runner();
        runner.setClock([&now] { return now; });
        runner.setCheckInterval(20);
        QTest::qWait(100);
        EXPECT_TRUE(backupFiles(folder, database).isEmpty()) << "a backup before its time";
        for (int day = 0; day < 3; ++day) {
            now = at(QStringLiteral("2027-01-05 02:00")).addDays(day);
            const QString expected = backupFileName(database, now);
            QTRY_VERIFY_WITH_TIMEOUT(backupFiles(folder, database).contains(expected) && !runner.running(), 60000);
            QTRY_VERIFY_WITH_TIMEOUT(runner.lastOutcome().time == now, 10000);
            EXPECT_TRUE(runner.lastOutcome().ok) << runner.lastOutcome().message.toStdString();
        }
        EXPECT_EQ(backupFiles(folder, database),
                  (QStringList {QStringLiteral("超声库-20270106-020000.edb"), QStringLiteral("超声库-20270107-020000.edb")}));
        EXPECT_TRUE(group->statusText().contains(QStringLiteral("成功"))) << group->statusText().toStdString();
        {
            // The outcome fits the row (in the small layout the day and the outcome alone).
            auto* status = f.find<QLabel>(QStringLiteral("备份状态标签"));
            const QStringList lines = status->text().split(QLatin1Char('\n'));
            for (const QString& line : lines)
                EXPECT_LE(status->fontMetrics().horizontalAdvance(line), status->width()) << line.toStdString();
            EXPECT_LE(status->fontMetrics().lineSpacing() * (lines.size() - 1) + status->fontMetrics().height(),
                      status->height());
            EXPECT_TRUE(status->text().contains(QStringLiteral("01-07"))) << status->text().toStdString();
        }
        {
            QString error;
            auto copy = ExamTable::open(QDir(folder).filePath(QStringLiteral("超声库-20270107-020000.edb")), &error);
            ASSERT_TRUE(copy) << error.toStdString();
            EXPECT_TRUE(copy->check().ok);
            EXPECT_EQ(copy->rowCount(), f.ws->examinationDatabase->rowCount());
        }

        // The backup disk gone: "立即备份" fails, says so twice, changes nothing.
        runner.setCheckInterval(3600 * 1000);
        ASSERT_TRUE(QDir(folder).removeRecursively());
        const int rows = f.ws->examinationDatabase->rowCount();
        now = now.addSecs(3600);
        f.click(QStringLiteral("立即备份按钮"));
        QTRY_VERIFY_WITH_TIMEOUT(!runner.running() && runner.lastOutcome().time == now, 60000);
        EXPECT_FALSE(runner.lastOutcome().ok);
        EXPECT_TRUE(group->statusText().contains(QStringLiteral("失败"))) << group->statusText().toStdString();
        const QString hint = f.find<QLabel>(QStringLiteral("提示透明标签"))->text();
        EXPECT_TRUE(hint.contains(QStringLiteral("备份文件夹不存在"))) << hint.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_EQ(f.ws->examinationDatabase->rowCount(), rows);
        EXPECT_TRUE(f.ws->examinationDatabase->check().ok);
    }
}

} // namespace
