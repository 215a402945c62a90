#pragma once
// Paces a long scan: lets other work run once per time slice of the scan.
// On the window's worker (scan_run.h) that is the window's turn at the
// table; a scan run on the interface thread itself (the benchmarks) runs
// the pending events. Doing so after every row costs more than the scan
// itself on a large table, so it happens once per slice; a slice of 0 does
// it after every row.
#include <QElapsedTimer>
#include <functional>

namespace wolan::search {

class EventSlices {
public:
    static constexpr int kDefaultSliceMs = 15;

    // `letEventsRun` runs the pending events (empty: nothing to run).
    explicit EventSlices(std::function<void()> letEventsRun, int sliceMs = kDefaultSliceMs)
        : m_letEventsRun(std::move(letEventsRun)), m_sliceMs(sliceMs)
    {
        m_clock.start();
    }

    // Called after each row or cell; true when events ran.
    bool tick()
    {
        if (!m_letEventsRun || (m_sliceMs > 0 && m_clock.elapsed() < m_sliceMs))
            return false;
        m_letEventsRun();
        m_clock.restart();
        return true;
    }

private:
    std::function<void()> m_letEventsRun;
    int m_sliceMs;
    QElapsedTimer m_clock;
};

// QCoreApplication::processEvents, for a scan run on the interface thread.
void processPendingEvents();

} // namespace wolan::search
