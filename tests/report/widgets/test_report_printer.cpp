// The printer component: jobs run on a background thread one after the
// other, none is lost, and without a printer nothing is printed. The
// printer here is Qt's PDF printer, which runs the same drawing.
#include "report/pdf_words.h"
#include "report/report_fixture.h"
#include "report/widgets/report_printer.h"

#include <QMutex>
#include <QPrinter>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::report;
using namespace wolan::test;

namespace {

// A PDF printer that notes on which threads it is painted.
class WatchedPrinter : public QPrinter {
public:
    // Both references point into the fixture, so the set and the mutex have to outlive every
    // printer made here. The QPrinter base is built first: a metric() call made while it is being
    // built would run QPrinter's own version and leave no note.
    WatchedPrinter(QSet<QThread*>& threads, QMutex& mutex) : QPrinter(QPrinter::HighResolution),
        m_threads(threads), m_mutex(mutex) {}

protected:
    // Qt asks a paint device for its size and resolution through metric(), so whichever thread
    // paints or measures the page ends up in the set. The method is const, yet may insert, because
    // constness stops at the reference.
    int metric(PaintDeviceMetric metric) const override
    {
        QMutexLocker lock(&m_mutex);
        m_threads.insert(QThread::currentThread());
        return QPrinter::metric(metric);
    }

private:
    QSet<QThread*>& m_threads;
    QMutex& m_mutex;
};

// A ReportPrinter in these tests is a local of the test body, so it is gone before the members
// here are destroyed, and the sources that capture the fixture stay valid as long as it runs.
class ReportPrinterTest : public ::testing::Test {
protected:
    // Each job prints into job-N.pdf, N counting from 1 in queue order.
    ReportPrinter::PrinterSource pdfPrinters()
    {
        // The source runs once per job that asks for a printer, noting the paper in call order.
        // The mutex guards the thread set alone; the counter and the paper list are touched
        // without it.
        return [this](PaperFormat paper) -> std::unique_ptr<QPrinter> {
            m_papers.append(paper);
            auto printer = std::make_unique<WatchedPrinter>(m_paintThreads, m_mutex);
            printer->setOutputFormat(QPrinter::PdfFormat);
            // The number is taken when the printer is made, not when print() is called. A job that
            // gets its printer elsewhere uses up no number.
            printer->setOutputFileName(jobFile(++m_jobs));
            return printer;
        };
    }
    QString jobFile(int n) const { return m_dir.filePath(QStringLiteral("job-%1.pdf").arg(n)); }

    static ReportValues patient(const QString& name)
    {
        // Patients differ by name alone, so finding a name in a file tells which job drew it.
        PageFields fields = sampleFields();
        fields.name = name;
        QStringList remark;
        for (int i = 0; i < 60; ++i)
            remark << QStringLiteral("备注%1").arg(i);
        fields.remark = remark.join(QStringLiteral("\r\n")); // two pages: a longer job
        return pageValues(ReportSource::DiagnosisPage, fields, solidImage(472, 184, Qt::red),
                                      samplePreferences());
    }

    QTemporaryDir m_dir;
    int m_jobs = 0;
    QList<PaperFormat> m_papers;
    // The pointers are compared for identity and not followed, so an entry may stay after its
    // thread has ended.
    QSet<QThread*> m_paintThreads;
    QMutex m_mutex;
};

TEST_F(ReportPrinterTest, ClicksDuringAJobWaitTheirTurnAndNoneIsLost)
{
    ReportPrinter printer(pdfPrinters());
    QSignalSpy finished(&printer, &ReportPrinter::jobFinished);
    // The third patient goes to A4 and the rest to K16, so a queue that swapped that job with
    // another would show up in the list of papers.
    const QStringList names = {QStringLiteral("赵一"), QStringLiteral("钱二"), QStringLiteral("孙三"),
                               QStringLiteral("周五")};
    for (const QString& name : names)
        printer.print(patient(name), name == QStringLiteral("孙三") ? PaperFormat::A4 : PaperFormat::K16);
    EXPECT_TRUE(printer.busy());
    ASSERT_TRUE(printer.waitUntilIdle(120000));
    EXPECT_FALSE(printer.busy());
    // The announcements arrive through the event loop.
    for (int tries = 0; finished.size() < names.size() && tries < 50; ++tries)
        finished.wait(100);
    // An assertion, because the loops below would prove little if an announcement were missing.
    ASSERT_EQ(finished.size(), names.size());
    for (const QList<QVariant>& args : finished)
        EXPECT_TRUE(args.at(0).toBool());

    EXPECT_EQ(m_papers, (QList<PaperFormat>{PaperFormat::K16, PaperFormat::K16, PaperFormat::A4, PaperFormat::K16}));
    for (int n = 1; n <= names.size(); ++n) {
        const PdfText text = readPdfText(jobFile(n));
        EXPECT_EQ(text.pages.size(), 2) << n;
        // Exactly one hit in the file of the same position: the job is neither mixed with another
        // patient's nor drawn twice. Files count from 1 and names from 0, hence n - 1.
        EXPECT_EQ(text.find(names[n - 1]).size(), 1) << names[n - 1].toStdString();
        // The remark lines run from 0 to 59, so the last one being there shows the text was not
        // cut at the page break.
        EXPECT_EQ(text.find(QStringLiteral("备注59")).size(), 1) << n;
    }
    // Painted on the background thread only.
    EXPECT_FALSE(m_paintThreads.isEmpty());
    // This would also hold for an empty set, which is why the set is first checked to have
    // entries.
    EXPECT_FALSE(m_paintThreads.contains(QThread::currentThread()));
}

TEST_F(ReportPrinterTest, AJobAfterTheQueueEmptiedStartsAgain)
{
    ReportPrinter printer(pdfPrinters());
    printer.print(patient(QStringLiteral("赵一")), PaperFormat::K16);
    // Waiting between the two prints is the point of the test: the second job meets an idle
    // printer instead of a running queue.
    ASSERT_TRUE(printer.waitUntilIdle(60000));
    printer.print(patient(QStringLiteral("钱二")), PaperFormat::K16);
    ASSERT_TRUE(printer.waitUntilIdle(60000));
    EXPECT_EQ(readPdfText(jobFile(2)).find(QStringLiteral("钱二")).size(), 1);
}

TEST_F(ReportPrinterTest, JobsQueuedBeforeTheWindowClosesAreStillPrinted)
{
    {
        // The inner scope destroys the printer with jobs possibly still queued. The files are read
        // right after it, so the destructor has to return only once both are written.
        ReportPrinter printer(pdfPrinters());
        printer.print(patient(QStringLiteral("赵一")), PaperFormat::K16);
        printer.print(patient(QStringLiteral("钱二")), PaperFormat::A4);
    }
    EXPECT_EQ(readPdfText(jobFile(1)).find(QStringLiteral("赵一")).size(), 1);
    EXPECT_EQ(readPdfText(jobFile(2)).find(QStringLiteral("钱二")).size(), 1);
}

TEST_F(ReportPrinterTest, NoPrinterPrintsNothingAndSaysNothing)
{
    ReportPrinter printer([](PaperFormat) { return std::unique_ptr<QPrinter>(); });
    QSignalSpy finished(&printer, &ReportPrinter::jobFinished);
    printer.print(patient(QStringLiteral("赵一")), PaperFormat::K16);
    EXPECT_FALSE(printer.busy());
    // wait() counts only signals that arrive after it starts. An announcement sent from inside
    // print() would already be over and the wait would time out.
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
}

TEST_F(ReportPrinterTest, APrinterThatCannotOpenEndsTheJobQuietly)
{
    ReportPrinter printer([this](PaperFormat) {
        auto p = std::make_unique<QPrinter>();
        p->setOutputFormat(QPrinter::PdfFormat);
        // Nothing creates the folder "no folder" in the temporary directory, so the output file
        // cannot be opened although the printer object exists.
        p->setOutputFileName(m_dir.filePath(QStringLiteral("no folder/job.pdf")));
        return p;
    });
    QSignalSpy finished(&printer, &ReportPrinter::jobFinished);
    printer.print(patient(QStringLiteral("赵一")), PaperFormat::K16);
    ASSERT_TRUE(printer.waitUntilIdle(60000));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
}

// Each job tells its own caller how it ended, on the interface thread, in
// the order of the queue and before the job's announcement: printed,
// no printer, a printer that could not open.
TEST_F(ReportPrinterTest, EachJobTellsItsCallerWhetherItPrinted)
{
    // Counts the calls of the source and so picks the case: call 2 gets no printer, call 3 a path
    // that cannot be opened, calls 1 and 4 a working PDF printer.
    int opened = 0;
    ReportPrinter printer([this, &opened](PaperFormat paper) -> std::unique_ptr<QPrinter> {
        ++opened;
        if (opened == 2)
            return nullptr;
        if (opened == 3) {
            auto p = std::make_unique<QPrinter>();
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(m_dir.filePath(QStringLiteral("no folder/job.pdf")));
            return p;
        }
        // Each call builds a new source, but the file counter lives in the fixture. The first job
        // writes job-1.pdf and the fourth job-2.pdf.
        return pdfPrinters()(paper);
    });
    QSignalSpy finished(&printer, &ReportPrinter::jobFinished);
    struct Told {
        QString job;
        bool printed;
        QThread* thread;
        qsizetype announcedBefore;
    };
    QList<Told> told;
    // The job name is copied into the inner callback because the parameter refers to a temporary
    // that is gone when the callback runs; the list and the spy are reached by reference.
    auto tell = [&](const QString& job) {
        return [&, job](bool printed) { told.append({job, printed, QThread::currentThread(), finished.size()}); };
    };
    printer.print(patient(QStringLiteral("赵一")), PaperFormat::K16, tell(QStringLiteral("first")));
    printer.print(patient(QStringLiteral("钱二")), PaperFormat::K16, tell(QStringLiteral("no printer")));
    printer.print(patient(QStringLiteral("孙三")), PaperFormat::K16, tell(QStringLiteral("cannot open")));
    printer.print(patient(QStringLiteral("周五")), PaperFormat::A4, tell(QStringLiteral("last")));
    ASSERT_TRUE(printer.waitUntilIdle(120000));
    for (int tries = 0; told.size() < 4 && tries < 50; ++tries)
        finished.wait(100);
    ASSERT_EQ(told.size(), 4);
    // The job without a printer ends at once, before the others.
    const QStringList order = {QStringLiteral("no printer"), QStringLiteral("first"), QStringLiteral("cannot open"),
                               QStringLiteral("last")};
    const QList<bool> printed = {false, true, false, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(told[i].job, order[i]) << i;
        EXPECT_EQ(told[i].printed, printed[i]) << told[i].job.toStdString();
        EXPECT_EQ(told[i].thread, QThread::currentThread()) << told[i].job.toStdString();
        // The spy's count at the time of the callback equals the job's place: 0 for "no printer",
        // 3 for "last". A job announced before its callback ran would give one more.
        EXPECT_EQ(told[i].announcedBefore, i) << told[i].job.toStdString();
    }
}

} // namespace
