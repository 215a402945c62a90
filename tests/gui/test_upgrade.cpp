// Logging in to a database of the oldest version: the question, the notice
// and the progress bar while the upgrade runs, and the answers Yes and No;
// one of a newer version is refused without a question.
#include "gui/record_fixtures.h"
#include "gui/window_fixture.h"
#include "preferences/workstation_settings.h"
#include "records/widgets/record_page.h"
#include "records/database_open.h"
#include "records/migrations.h"
#include "records/record_tree_model.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>

using namespace wolan;
using namespace wolan::test;

namespace {

const QString kQuestion =
    QStringLiteral("当前数据库需要升级以适应新版软件，升级过程可能要几分钟至十几分钟，请问是否升级？");

// Records what a control looked like each time it was shown, and how often
// it was painted while the wait cursor was up (the upgrade holds the
// interface thread then: only a control that paints itself at once is seen).
class ShowWatcher : public QObject {
public:
    int shows = 0;
    bool waitCursorWhenShown = false;
    // For a progress bar: (value, maximum) at each of those paints.
    QList<std::pair<int, int>> paintedWhileWaiting;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QCursor* cursor = QApplication::overrideCursor();
        const bool waiting = cursor && cursor->shape() == Qt::WaitCursor;
        if (event->type() == QEvent::Show) {
            ++shows;
            waitCursorWhenShown = waiting;
        } else if (event->type() == QEvent::Paint && waiting) {
            const auto* bar = qobject_cast<QProgressBar*>(watched);
            paintedWhileWaiting.append(bar ? std::pair {bar->value(), bar->maximum()} : std::pair {0, 0});
        }
        return false;
    }
};

QStringList nodeTexts(const RecordTreeModel& model)
{
    QStringList texts;
    for (int i = 0; i < model.nodeCount(); ++i)
        texts << QStringLiteral("%1<%2").arg(model.textOf(i)).arg(model.parentItemOf(i));
    return texts;
}

} // namespace

TEST(Upgrade, DeclinedThenAccepted)
{
    WindowFixture f(kSmallScreen);
    const QString path = f.dir.root() + QStringLiteral("/旧库.edb");
    ASSERT_TRUE(writeOldestDatabase(path));
    f.setSetting(settings::kDatabase, settings::kDatabasePath, path);
    f.start();
    ShowWatcher notice;
    ShowWatcher picture;
    ShowWatcher progress;
    f.find(QStringLiteral("升级提示标签"))->installEventFilter(&notice);
    f.find(QStringLiteral("升级提示图片"))->installEventFilter(&picture);
    f.find(QStringLiteral("升级进度条"))->installEventFilter(&progress);
    EXPECT_TRUE(f.find(QStringLiteral("升级进度条"))->isHidden());

    // No: nothing is unlocked and nothing is shown; the database stays open.
    f.dialogs.answer(false);
    f.click(QStringLiteral("登录"));
    EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{question(QStringLiteral("提示："), kQuestion)});
    EXPECT_FALSE(f.ws->loggedIn);
    EXPECT_TRUE(f.locked());
    EXPECT_EQ(f.pages()->currentIndex(), MainWindow::LoginPage);
    EXPECT_EQ(notice.shows, 0);
    EXPECT_EQ(progress.shows, 0);
    ASSERT_TRUE(f.ws->examinationDatabase);
    EXPECT_FALSE(f.ws->examinationDatabase->store().fieldName(QStringLiteral("科别")).isEmpty());
    EXPECT_FALSE(f.find(QStringLiteral("数据库编辑框"))->isHidden());
    EXPECT_EQ(f.find<QLineEdit>(QStringLiteral("登陆码编辑框"))->text(), QStringLiteral("未设密码可直接登录"));

    // The next login asks again. Yes: the notice with the wait cursor, then
    // the upgraded database is open and logged in.
    f.dialogs.answer(true);
    f.click(QStringLiteral("登录"));
    EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{question(QStringLiteral("提示："), kQuestion)});
    EXPECT_EQ(notice.shows, 1);
    EXPECT_EQ(picture.shows, 1);
    EXPECT_TRUE(notice.waitCursorWhenShown);
    // The progress bar with them, drawn while the upgrade held the window:
    // from nothing done up to all of the table's rows, never going back.
    EXPECT_EQ(progress.shows, 1);
    EXPECT_TRUE(progress.waitCursorWhenShown);
    ASSERT_GE(progress.paintedWhileWaiting.size(), 2);
    EXPECT_EQ(progress.paintedWhileWaiting.front().first, 0);
    EXPECT_EQ(progress.paintedWhileWaiting.back(), std::pair(7, 7));
    for (qsizetype i = 1; i < progress.paintedWhileWaiting.size(); ++i)
        EXPECT_GE(progress.paintedWhileWaiting[i].first, progress.paintedWhileWaiting[i - 1].first) << i;
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_TRUE(f.find(QStringLiteral("升级提示标签"))->isHidden());
    EXPECT_TRUE(f.find(QStringLiteral("升级提示图片"))->isHidden());
    EXPECT_TRUE(f.find(QStringLiteral("升级进度条"))->isHidden());
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("升级提示标签"))->text(), QStringLiteral(" 正在升级数据库，请勿关闭软件！"));
    EXPECT_TRUE(f.ws->loggedIn);
    EXPECT_TRUE(f.unlocked());
    EXPECT_EQ(f.pages()->currentIndex(), MainWindow::DiagnosisPage);

    RecordStore& store = *f.ws->examinationDatabase->fileStore();
    for (const QString& field : {QStringLiteral("送检科室"), QStringLiteral("地址"), QStringLiteral("地址标识")})
        EXPECT_FALSE(store.fieldName(field).isEmpty()) << field.toStdString();
    for (const QString& field : {QStringLiteral("科别"), QStringLiteral("住址")})
        EXPECT_TRUE(store.fieldName(field).isEmpty()) << field.toStdString();
    EXPECT_EQ(store.count({QStringLiteral("\"地址标识\" = 0"), {}}), 7);

    // The tree is the one the old rows describe.
    const RecordTreeModel& model = *f.window->recordPage()->treeModel();
    EXPECT_EQ(nodeTexts(model), (QStringList{QStringLiteral("2022年<-1"), QStringLiteral("5月<0"),
                                             QStringLiteral("3—周一<1"), QStringLiteral("9—吴二<1"),
                                             QStringLiteral("2023年<-1"), QStringLiteral("1月<4"),
                                             QStringLiteral("20—郑三<5")}));
    // The old department and address are read under their new names.
    f.window->recordPage()->showRecord(3);
    EXPECT_EQ(f.find<QLineEdit>(QStringLiteral("记录科室编辑框"))->text(), QStringLiteral("吴二科"));
    EXPECT_EQ(f.find<QLineEdit>(QStringLiteral("记录地址编辑框"))->text(), QStringLiteral("吴二家"));
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("记录地址标签"))->text(), QStringLiteral("地址"));

    // After a restart the database opens without a question.
    f.restart();
    f.click(QStringLiteral("登录"));
    EXPECT_TRUE(f.dialogs.take().isEmpty());
    EXPECT_TRUE(f.ws->loggedIn);
}

TEST(Upgrade, TheProgressBarOverlapsNoControlOfTheLoginPage)
{
    for (int screen : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(screen);
        WindowFixture f(screen);
        f.start();
        auto* bar = f.find<QProgressBar>(QStringLiteral("升级进度条"));
        ASSERT_TRUE(bar);
        QWidget* page = bar->parentWidget();
        EXPECT_TRUE(page->rect().contains(bar->geometry()));
        int others = 0;
        for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control == bar)
                continue;
            ++others;
            EXPECT_FALSE(bar->geometry().intersects(control->geometry())) << control->objectName().toStdString();
        }
        EXPECT_GE(others, 10); // the boxes, buttons, labels, hint and notice
    }
}

// A database written by a newer version: no question, no notice, not
// logged in, one message, and the file exactly as it was.
TEST(Upgrade, ANewerDatabaseIsRefusedWithoutAQuestionAndLeftAsItIs)
{
    for (int screen : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(screen);
        WindowFixture f(screen);
        const QString path = f.dir.root() + QStringLiteral("/新版库.edb");
        ASSERT_TRUE(createExaminationDatabase(path));
        {
            auto store = RecordStore::open(path, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
            ASSERT_TRUE(store);
            ASSERT_TRUE(store->exec(QStringLiteral("PRAGMA user_version = %1").arg(migrations::kCurrentVersion + 1)));
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        f.setSetting(settings::kDatabase, settings::kDatabasePath, path);
        f.start();
        ShowWatcher notice;
        f.find(QStringLiteral("升级提示标签"))->installEventFilter(&notice);
        f.click(QStringLiteral("登录"));
        const QList<ShownDialog> shown = f.dialogs.take();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].kind, ShownDialog::Message);
        EXPECT_NE(shown[0].text, kQuestion);
        EXPECT_EQ(notice.shows, 0);
        EXPECT_FALSE(f.ws->loggedIn);
        EXPECT_TRUE(f.locked());
        EXPECT_FALSE(f.ws->examinationDatabase);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
}
