// The worker of a table job and the hold on input while it runs.
#include "records/table_job.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

#include <atomic>
#include <thread>

namespace wolan {

namespace {

std::atomic<bool> g_running {false};

// Holds back what the doctor does to the windows; painting, timers and
// everything else go through.
class InputHold final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Once the worker is done the table is free again: input passes,
        // so that a message a timer showed meanwhile can be answered.
        if (!g_running)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Drop:
        case QEvent::DragEnter:
        case QEvent::DragMove:
            return true;
        case QEvent::Close:
            // A window is not closed under a job that still uses the table.
            event->ignore();
            return true;
        default:
            return false;
        }
    }
};

} // namespace

bool TableJob::running()
{
    return g_running.load();
}

bool TableJob::run(const std::shared_ptr<ExamTable>& table, const std::function<void(ExamTable&)>& work)
{
    if (!table || g_running.exchange(true))
        return false;
    InputHold hold;
    QCoreApplication* app = QCoreApplication::instance();
    if (app)
        app->installEventFilter(&hold);
    QEventLoop loop;
    std::atomic<bool> done {false};
    std::thread worker([&, table] {
        work(*table);
        done = true;
        g_running = false;
        // Queued: the loop may not have started yet; it quits once it has.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    if (!done)
        loop.exec();
    worker.join();
    // A quit queued after the loop ended would otherwise linger.
    QCoreApplication::removePostedEvents(&loop);
    if (app)
        app->removeEventFilter(&hold);
    return true;
}

} // namespace wolan
