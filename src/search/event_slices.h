#pragma once
// Lets pending interface events run during a long scan on the interface
// thread. Running them after every row costs more than the scan itself on
// a large table, so they run once per time slice; a slice of 0 runs them
// after every row.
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

// QCoreApplication::processEvents, for the scans started by the window.
void processPendingEvents();

} // namespace wolan::search
