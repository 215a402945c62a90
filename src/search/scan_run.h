#pragma once
// One scan of the examination table (a search or an export) run on a
// worker thread while the interface thread keeps handling its events.
//
// The store under the table may not be used from two threads at once, and
// the interface thread's handlers (saves, tree reads, the record page, the
// upkeep timer, a logout) use the table whenever they run. So the worker
// and the interface thread take turns: the worker scans for one time slice
// and stops at a row (letWindowRun); the interface thread then hands the
// matches found over to the window and runs its pending events, which may
// read, write or close the table; then the worker goes on. Neither runs
// while the other has the turn, whatever a handler does.
//
// A cancel (a new search, the database closed, the window closed) lets the
// worker go on at once and waits for it: from then on table() is null, so
// the scan ends at its next check without touching the table again. The
// run holds its own reference to the table until the worker has ended.
#include "records/exam_table.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace wolan::search {

class ScanRun {
public:
    explicit ScanRun(std::shared_ptr<ExamTable> table);
    // Cancels a scan still running and waits for its worker.
    ~ScanRun();
    ScanRun(const ScanRun&) = delete;
    ScanRun& operator=(const ScanRun&) = delete;

    // On the interface thread: runs `scan` on the worker and returns when
    // it has ended. At each of the interface thread's turns, `eachTurn`
    // runs first (the worker waits meanwhile, so it may take what the scan
    // left for the window), then the pending events; after them a false
    // `stillCurrent` (the table is no longer the open database) cancels.
    void exec(const std::function<void()>& scan, const std::function<void()>& eachTurn,
              const std::function<bool()>& stillCurrent);

    // On the worker: the table, null once cancelled.
    ExamTable* table() const;
    // On the worker: gives the interface thread its turn and returns when
    // the worker has it back (at once when cancelled).
    void letWindowRun();

    // On the interface thread: ends the scan at its next check and waits
    // for the worker. Nothing when it has ended already.
    void cancel();
    bool cancelled() const;

    // Cancels every scan of `table` still running and waits for their
    // workers: the table may go once this returns.
    static void endScansOf(const ExamTable* table);

private:
    enum class Turn { Worker, Window };

    std::shared_ptr<ExamTable> m_table;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Turn m_turn = Turn::Worker;
    bool m_started = false;
    bool m_finished = false;
    bool m_cancelled = false;
    std::thread m_worker;
};

} // namespace wolan::search
