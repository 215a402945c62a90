#include "search/scan_run.h"

#include <QCoreApplication>
#include <algorithm>
#include <vector>

namespace wolan::search {

namespace {

// The scans running now, for endScansOf. Only the interface thread starts,
// ends and cancels scans; the lock keeps the list itself whole.
std::mutex g_runningMutex;
std::vector<ScanRun*> g_running;

} // namespace

ScanRun::ScanRun(std::shared_ptr<ExamTable> table) : m_table(std::move(table)) {}

ScanRun::~ScanRun()
{
    cancel();
    if (m_worker.joinable())
        m_worker.join();
}

void ScanRun::exec(const std::function<void()>& scan, const std::function<void()>& eachTurn,
                   const std::function<bool()>& stillCurrent)
{
    {
        std::lock_guard lock(m_mutex);
        m_started = true;
        m_turn = Turn::Worker;
    }
    {
        std::lock_guard lock(g_runningMutex);
        g_running.push_back(this);
    }
    m_worker = std::thread([this, &scan] {
        scan();
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_changed.notify_all();
    });
    while (true) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_turn == Turn::Window || m_finished; });
            if (m_finished)
                break;
        }
        // The interface thread's turn: the worker waits in letWindowRun.
        if (eachTurn)
            eachTurn();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (stillCurrent && !stillCurrent())
            cancel();
        std::lock_guard lock(m_mutex);
        if (m_finished)
            break;
        m_turn = Turn::Worker;
        m_changed.notify_all();
    }
    m_worker.join();
    {
        // The table is no longer held once the scan has ended.
        std::lock_guard lock(m_mutex);
        m_table.reset();
    }
    std::lock_guard lock(g_runningMutex);
    g_running.erase(std::remove(g_running.begin(), g_running.end(), this), g_running.end());
}

ExamTable* ScanRun::table() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled ? nullptr : m_table.get();
}

void ScanRun::letWindowRun()
{
    std::unique_lock lock(m_mutex);
    if (m_cancelled)
        return;
    m_turn = Turn::Window;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_turn == Turn::Worker; });
}

void ScanRun::cancel()
{
    std::unique_lock lock(m_mutex);
    if (!m_started || m_finished)
        return;
    m_cancelled = true;
    // The worker goes on from its stop and finds no table.
    m_turn = Turn::Worker;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_finished; });
    m_table.reset();
}

bool ScanRun::cancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

void ScanRun::endScansOf(const ExamTable* table)
{
    if (!table)
        return;
    std::vector<ScanRun*> ending;
    {
        std::lock_guard lock(g_runningMutex);
        for (ScanRun* run : g_running) {
            if (run->m_table.get() == table)
                ending.push_back(run);
        }
    }
    for (ScanRun* run : ending)
        run->cancel();
}

} // namespace wolan::search
