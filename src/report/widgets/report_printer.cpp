/*
 * Runs print jobs in order on a worker thread. print() opens the printer and queues the job;
 * drain() takes jobs until none is left and then ends, so a later job starts a new thread. m_mutex
 * guards m_jobs and m_running, and results travel back through announce().
 */
#include "report/widgets/report_printer.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <chrono>

namespace wolan::report {

ReportPrinter::ReportPrinter(QObject* parent) : ReportPrinter(&ReportPrinter::defaultPrinter, parent) {}

ReportPrinter::ReportPrinter(PrinterSource source, QObject* parent) : QObject(parent), m_source(std::move(source)) {}

ReportPrinter::~ReportPrinter()
{
    waitUntilIdle();
    // Idle does not mean ended: the thread may still be returning, and destroying a joinable
    // std::thread terminates the program.
    if (m_worker.joinable())
        m_worker.join();
}

std::unique_ptr<QPrinter> ReportPrinter::defaultPrinter(PaperFormat)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!printer->isValid())
        return nullptr;
    // The job prints on whatever paper the printer holds; only the
    // orientation is asked for.
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setFullPage(false);
    printer->setDocName(QStringLiteral("超声报告"));
    return printer;
}

void ReportPrinter::print(ReportValues values, PaperFormat paper, JobDone done)
{
    std::unique_ptr<QPrinter> printer = m_source ? m_source(paper) : nullptr;
    if (!printer) {
        announce(false, QString(), std::move(done));
        return;
    }
    // Kept as text because the printer is gone by the time the job's end is announced.
    const QString name = printer->printerName().isEmpty() ? printer->outputFileName() : printer->printerName();
    // Holding this through the join below cannot deadlock: once m_running is false, drain() does
    // not lock again.
    std::lock_guard lock(m_mutex);
    m_jobs.push_back({std::move(values), paper, std::move(printer), name, std::move(done)});
    if (m_running)
        return; // the running thread takes it after the jobs before it
    // A thread that emptied the queue has left its loop; collect it.
    if (m_worker.joinable())
        m_worker.join();
    m_running = true;
    m_worker = std::thread([this] { drain(); });
}

void ReportPrinter::drain()
{
    while (true) {
        Job job;
        {
            std::lock_guard lock(m_mutex);
            if (m_jobs.empty()) {
                m_running = false;
                m_idle.notify_all();
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Painted outside the lock, so print() and busy() need not wait for the paper.
        const bool printed = paintReport(*job.printer, job.values, job.paper);
        job.printer.reset();
        announce(printed, job.printerName, std::move(job.done));
    }
}

void ReportPrinter::announce(bool printed, const QString& printer, JobDone done)
{
    // Queued even when print() itself calls this, so `done` never runs inside print().
    QMetaObject::invokeMethod(
        this,
        [this, printed, printer, done = std::move(done)] {
            if (done)
                done(printed);
            emit jobFinished(printed, printer);
        },
        Qt::QueuedConnection);
}

bool ReportPrinter::busy() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

bool ReportPrinter::waitUntilIdle(int msecs)
{
    // Idle means painted, not announced: the queued `done` calls still need the event loop.
    std::unique_lock lock(m_mutex);
    if (msecs < 0) {
        m_idle.wait(lock, [this] { return !m_running; });
        return true;
    }
    return m_idle.wait_for(lock, std::chrono::milliseconds(msecs), [this] { return !m_running; });
}

} // namespace wolan::report
