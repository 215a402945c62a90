// A department save in a real window, on both layouts, while the server is
// slow or the connection fails: the window goes on handling its events
// while the save waits (a timer keeps its beat), says it is saving, and
// afterwards tells what is true: stored although the answer to COMMIT was
// lost (a second click stores nothing more), or not stored while another
// room holds the change lock (the page kept for the next click).
#include "compose/widgets/exam_save.h"
#include "gui/test_department_rooms.h"
#include "platform/server_store.h"
#include "records/widgets/record_page.h"
#include "records/widgets/record_tree_view.h"
#include "support/tcp_proxy.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using namespace wolan;
using namespace wolan::test;
using Icon = UserDialogs::Icon;

namespace {

class DepartmentSaveWait : public DepartmentTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        DepartmentTest::SetUp();
        proxy = std::make_unique<TcpProxy>(server().port());
        ASSERT_TRUE(proxy->start());
        // The password file names the server's port; the proxy's is added.
        QFile passwords(server().passwordFile());
        ASSERT_TRUE(passwords.open(QIODevice::ReadWrite));
        const QByteArray serverPrefix = "127.0.0.1:" + QByteArray::number(server().port()) + ':';
        QByteArray lines;
        for (const QByteArray& line : passwords.readAll().split('\n')) {
            if (line.startsWith(serverPrefix))
                lines += "127.0.0.1:" + QByteArray::number(proxy->port()) + ':' + line.mid(serverPrefix.size()) + '\n';
        }
        passwords.seek(passwords.size());
        passwords.write(lines);
        passwords.close();
        proxied = QString(address).replace(QStringLiteral(":%1/").arg(server().port()),
                                           QStringLiteral(":%1/").arg(proxy->port()));
    }
    void TearDown() override
    {
        proxy->setStalled(false);
        proxy->stop();
        DepartmentTest::TearDown();
    }

    int storedNamed(const QString& name)
    {
        const std::unique_ptr<ExamTable> table = freshConnection();
        return table ? int(patientNames(*table).count(name)) : -1;
    }

    std::unique_ptr<TcpProxy> proxy;
    QString proxied;
};

// A timer beating every 20 ms while it lives, and the longest pause
// between two of its ticks.
struct Beat {
    Beat()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longestGap = std::max(longestGap, sinceTick.restart());
            ++ticks;
        });
        sinceTick.start();
        timer.start();
    }
    QTimer timer;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    int ticks = 0;
};

// The proxy stalled from now until, after `ms`, every connection through
// it is cut (unless `cut` is false) and traffic passes again: done by a
// thread of its own, so that a window that stops (the fault looked for)
// cannot keep the test waiting.
class StallFor {
public:
    StallFor(TcpProxy& proxy, int ms, bool cut = true) : m_proxy(proxy)
    {
        proxy.setStalled(true);
        m_thread = std::thread([this, ms, cut] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            if (cut)
                m_proxy.cutAll();
            m_proxy.setStalled(false);
        });
    }
    ~StallFor() { m_thread.join(); }
private:
    TcpProxy& m_proxy;
    std::thread m_thread;
};

TEST_P(DepartmentSaveWait, TheWindowKeepsItsBeatWhileADeletionAndATreeReadWaitOnAStalledServer)
{
    enum { LiSi = 3 };
    Room a(proxied, GetParam());
    a.driver().expandPathTo(LiSi);
    const QStringList before = rowTexts(*other);
    {
        std::optional<Beat> beat;
        std::optional<StallFor> stall;
        a.driver().rightClick(LiSi, [&](QMenu* menu) {
            QAction* deletion = nullptr;
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("删除此项"))
                    deletion = action;
            ASSERT_TRUE(deletion);
            menu->setActiveAction(deletion);
            beat.emplace();
            stall.emplace(*proxy, 1500);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        ASSERT_TRUE(beat);
        EXPECT_GE(beat->ticks, 60);
        EXPECT_LE(beat->longestGap, 100);
    }
    const QList<ShownDialog> told = dialogs.take();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].text, kDeletionFailed + QLatin1Char('\n') + kConnectionLost);
    EXPECT_EQ(rowTexts(*freshConnection()), before);

    // Another room's change: the tree reads the table again while the
    // server does not answer, and catches up once the connection is made again.
    ASSERT_TRUE(other->deleteSubtree(LiSi).ok);
    {
        Beat beat;
        StallFor stall(*proxy, 1500);
        EXPECT_TRUE(a.tree()->refresh());
        EXPECT_GE(beat.ticks, 60);
        EXPECT_LE(beat.longestGap, 100);
    }
    EXPECT_TRUE(dialogs.take().isEmpty());
    EXPECT_EQ(nodeTexts(*a.model()), rowTexts(*freshConnection()));
}

TEST_P(DepartmentSaveWait, TheWindowKeepsItsBeatWhileAMonthAndARecordAreReadFromAStalledServer)
{
    enum { Year2023 = 0, March = 1, LiSi = 3 };
    Room a(proxied, GetParam());
    a.driver().toggle(Year2023);
    ASSERT_TRUE(a.driver().expanded(Year2023));
    const QModelIndex march = a.model()->indexOfItem(March);
    ASSERT_EQ(a.model()->rowCount(march), 0);

    // The month's rows, read when the doctor opens it, wait for the server
    // while the window goes on; then it shows them.
    {
        Beat beat;
        StallFor stall(*proxy, 1000, false);
        a.driver().toggle(March);
        EXPECT_GE(beat.ticks, 40);
        EXPECT_LE(beat.longestGap, 100);
    }
    EXPECT_TRUE(a.driver().expanded(March));
    ASSERT_EQ(a.model()->rowCount(march), 3);
    EXPECT_EQ(nodeTexts(*a.model()), rowTexts(*freshConnection()));

    // So does the examination of a patient the doctor clicks.
    {
        Beat beat;
        StallFor stall(*proxy, 1000, false);
        a.driver().clickItem(LiSi);
        EXPECT_GE(beat.ticks, 40);
        EXPECT_LE(beat.longestGap, 100);
    }
    EXPECT_EQ(a.shownName(), QStringLiteral("李四"));
    EXPECT_EQ(a.currentText(), a.model()->textOf(LiSi));
    EXPECT_TRUE(dialogs.take().isEmpty());

    // A read cut off by the lost connection tells as before.
    {
        StallFor stall(*proxy, 300);
        a.driver().clickItem(LiSi + 1);
    }
    QList<ShownDialog> told;
    ASSERT_TRUE(settle([&] {
        told += dialogs.take();
        return !told.isEmpty();
    }));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].text, kRecordReadFailed + QLatin1Char('\n') + kConnectionLost);
}

TEST_P(DepartmentSaveWait, TheWindowKeepsItsBeatWhileASaveWaitsOnAStalledServer)
{
    Room a(proxied, GetParam());
    a.fillDiagnosis(QStringLiteral("吴十"), QDate(2024, 2, 3));
    auto* button = a.find<QPushButton>(QStringLiteral("记录备案按钮"));
    proxy->setStalled(true);

    // A beat of 20 ms, and the longest pause between two ticks.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    int ticks = 0;
    QTimer beat;
    beat.setInterval(20);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        ++ticks;
    });
    // While the save waits: it says so; then the connection breaks.
    QString captionMeanwhile;
    bool enabledMeanwhile = true;
    QTimer::singleShot(1500, [&] {
        captionMeanwhile = button->text();
        enabledMeanwhile = button->isEnabled();
        proxy->cutAll();
        proxy->setStalled(false);
    });
    // Should the window stop (the fault this looks for), the connection
    // is broken from here after a while all the same, so the test ends.
    std::atomic<bool> saved {false};
    std::thread watchdog([&] {
        for (int waited = 0; waited < 100 && !saved; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        proxy->cutAll();
        proxy->setStalled(false);
    });
    sinceTick.start();
    beat.start();
    a.click(QStringLiteral("记录备案按钮"));
    saved = true;
    watchdog.join();
    QTest::qWait(100);
    beat.stop();

    EXPECT_EQ(captionMeanwhile, ExamSave::kSaving);
    EXPECT_FALSE(enabledMeanwhile);
    EXPECT_GE(ticks, 60);
    EXPECT_LE(longestGap, 100);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(a.saveCaption(), ExamSave::kFailed);
    const QList<ShownDialog> told = dialogs.take();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].text, ExamSave::kSaveInterrupted);
    EXPECT_EQ(storedNamed(QStringLiteral("吴十")), 0);

    // The page kept everything: the next click stores it once.
    a.click(QStringLiteral("记录备案按钮"));
    EXPECT_EQ(a.saveCaption(), ExamSave::kSaved);
    EXPECT_TRUE(dialogs.take().isEmpty());
    EXPECT_EQ(storedNamed(QStringLiteral("吴十")), 1);
}

TEST_P(DepartmentSaveWait, ALostAnswerToCommitIsToldStoredAndASecondClickStoresNothingMore)
{
    Room a(proxied, GetParam());
    a.fillDiagnosis(QStringLiteral("郑十一"), QDate(2024, 2, 3));
    proxy->cutAfterClientSends("COMMIT");
    a.click(QStringLiteral("记录备案按钮"));
    EXPECT_TRUE(proxy->cutDone());
    EXPECT_EQ(a.saveCaption(), ExamSave::kSaved);
    const QList<ShownDialog> told = dialogs.take();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].text, ExamSave::kStoredDespiteLoss);
    EXPECT_EQ(told[0].icon, Icon::Information);
    EXPECT_EQ(storedNamed(QStringLiteral("郑十一")), 1);
    // As after any save: the new node is current and the record page shows it.
    EXPECT_EQ(a.currentText(), QStringLiteral("3—郑十一"));
    a.showRecordPage();
    EXPECT_EQ(a.shownName(), QStringLiteral("郑十一"));

    a.window->pageControl()->setCurrentIndex(MainWindow::DiagnosisPage);
    const int rows = freshConnection()->rowCount();
    a.click(QStringLiteral("记录备案按钮"));
    EXPECT_EQ(a.saveCaption(), ExamSave::kSaved);
    EXPECT_TRUE(dialogs.take().isEmpty());
    EXPECT_EQ(storedNamed(QStringLiteral("郑十一")), 1);
    const std::unique_ptr<ExamTable> table = freshConnection();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rowCount(), rows);
    EXPECT_EQ(nodeTexts(*a.model()), rowTexts(*table));
    EXPECT_EQ(a.currentText(), QStringLiteral("3—郑十一"));
}

INSTANTIATE_TEST_SUITE_P(Layouts, DepartmentSaveWait, ::testing::Values(kSmallScreen, kLargeScreen));

class DepartmentLockHeld : public DepartmentTest {};

TEST_F(DepartmentLockHeld, ASaveThatCannotHaveTheLockIsToldAndKeepsThePage)
{
    Room a(address);
    a.fillDiagnosis(QStringLiteral("王十二"), QDate(2024, 2, 3));
    // Another room holds the change lock in a transaction it does not end.
    std::unique_ptr<ExamTable> holder = freshConnection();
    ASSERT_TRUE(holder);
    std::optional<ExamTable::Batch> held;
    held.emplace(*holder);
    Examination exam = examinationOf(samplePatients().front());
    exam.examId = QStringLiteral("held");
    ASSERT_TRUE(holder->append(exam).ok) << holder->lastError().toStdString();

    a.click(QStringLiteral("记录备案按钮"));
    EXPECT_EQ(a.saveCaption(), ExamSave::kFailed);
    const QList<ShownDialog> told = dialogs.take();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].text, kChangesBusy);
    EXPECT_EQ(told[0].icon, Icon::Warning);
    EXPECT_EQ(a.find<QLineEdit>(QStringLiteral("姓名编辑框"))->text(), QStringLiteral("王十二"));
    EXPECT_EQ(patientNames(*freshConnection()).count(QStringLiteral("王十二")), 0);

    held.reset();
    a.click(QStringLiteral("记录备案按钮"));
    EXPECT_EQ(a.saveCaption(), ExamSave::kSaved);
    EXPECT_EQ(patientNames(*freshConnection()).count(QStringLiteral("王十二")), 1);
}

} // namespace
