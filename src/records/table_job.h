#pragma once
// Work on the examination table run on a worker thread while the
// interface thread goes on painting and running its timers: a save or a
// deletion on a department database, whose server may be slow, stalled or
// gone, never stops the window.
//
// The store under the table serves one thread at a time. While a job runs,
// the interface thread keeps away from the table: the doctor's input to
// the windows (mouse, keys, wheel, closing) is held back, so no handler
// that uses the table starts, and the parts that read the table by
// themselves (the tree's refresh on other rooms' changes, the upkeep, a
// folder read while the tree lays itself out) ask running() first and come
// back later. The job holds its own reference to the table.
#include <functional>
#include <memory>

namespace wolan {

class ExamTable;

class TableJob {
public:
    // On the interface thread: runs `work` on a worker and returns once it
    // has ended, the interface thread's events (all but the doctor's input)
    // handled meanwhile. False, with nothing run, while another job runs.
    static bool run(const std::shared_ptr<ExamTable>& table, const std::function<void(ExamTable&)>& work);
    // Whether a job holds the table now.
    static bool running();
};

} // namespace wolan
