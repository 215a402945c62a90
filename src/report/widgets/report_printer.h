#pragma once
// A window's printer component: prints report snapshots on a background
// thread, one job at a time. A click while a job runs queues its snapshot
// behind it, so no job runs beside another and none is lost. The printer
// is chosen when the job is queued, on the interface thread: the default
// printer, no dialog, portrait, on the paper it holds. Without a printer
// nothing is printed; the job's end tells which printer it went to.
#include "report/report_layout.h"
#include "report/report_values.h"

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QPrinter;

namespace wolan::report {

class ReportPrinter : public QObject {
    Q_OBJECT
public:
    // Opens the printer for one job; null when there is none.
    using PrinterSource = std::function<std::unique_ptr<QPrinter>(PaperFormat)>;
    // Told, on the interface thread, whether the job printed.
    using JobDone = std::function<void(bool printed)>;

    explicit ReportPrinter(QObject* parent = nullptr);
    explicit ReportPrinter(PrinterSource source, QObject* parent = nullptr);
    // Finishes the jobs already queued.
    ~ReportPrinter() override;

    // Where later jobs print (the default printer unless changed); jobs
    // already queued keep theirs.
    void setSource(PrinterSource source) { m_source = std::move(source); }

    // Queues the snapshot; returns at once. `done`, when given, is called
    // after the job (just before jobFinished), also when there was no
    // printer; not when the component went before the job ended.
    void print(ReportValues values, PaperFormat paper, JobDone done = {});

    // True until every queued job has ended.
    bool busy() const;
    // Waits for the queue to empty; false when `msecs` passed first.
    bool waitUntilIdle(int msecs = -1);

    // The system's default printer set up for a report, null when none.
    static std::unique_ptr<QPrinter> defaultPrinter(PaperFormat paper);

signals:
    // After each job, on the interface thread; false when nothing printed.
    // `printer` names where the job went (the printer, or the file of a
    // printer that writes one), empty when there was no printer at all.
    void jobFinished(bool printed, const QString& printer);

private:
    struct Job {
        ReportValues values;
        PaperFormat paper = PaperFormat::K16;
        std::unique_ptr<QPrinter> printer;
        QString printerName;
        JobDone done;
    };

    void drain();
    void announce(bool printed, const QString& printer, JobDone done);

    PrinterSource m_source;
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_running = false;
    std::thread m_worker;
};

} // namespace wolan::report
