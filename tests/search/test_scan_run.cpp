// A scan on its worker, taking turns with the interface thread: the two
// never run at once and every stop gives the window one turn; a cancel
// ends the scan at its next stop with no table; endScansOf ends the scans
// of that table only and lets the table go; a search through the worker
// gives what it gives on one thread.
#include "search/record_search.h"
#include "search/scan_run.h"
#include "search/search_fixture.h"

#include <QTimer>
#include <atomic>

using namespace wolan;
using namespace wolan::search;
using namespace wolan::test;

namespace {

QList<ExamSpec> numberedExams(int count)
{
    QList<ExamSpec> exams;
    for (int i = 0; i < count; ++i)
        exams << ExamSpec{at(2015, 1 + i / 28 % 12, 1 + i % 28), QStringLiteral("病人%1").arg(i)};
    return exams;
}

TEST(ScanRun, TheWorkerAndTheWindowTakeTurns)
{
    SearchDatabase db;
    ScanRun run(std::make_shared<ExamTable>(*db.store));
    std::atomic<bool> workerRunning = false;
    int windowTurns = 0;
    int overlaps = 0;
    int stops = 0;
    // A timer of the window, as the upkeep or a click would be.
    QTimer windowWork;
    QObject::connect(&windowWork, &QTimer::timeout, [&] { overlaps += workerRunning ? 1 : 0; });
    windowWork.start(0);
    run.exec(
        [&] {
            for (; stops < 100; ++stops) {
                workerRunning = true;
                EXPECT_TRUE(run.table());
                workerRunning = false;
                run.letWindowRun();
            }
        },
        [&] {
            ++windowTurns;
            overlaps += workerRunning ? 1 : 0;
        },
        [] { return true; });
    EXPECT_EQ(stops, 100);
    EXPECT_EQ(windowTurns, 100);
    EXPECT_EQ(overlaps, 0);
}

// Cancelled by the window (a new search) or because the database is no
// longer the one open: the scan ends at its next stop, the search says the
// database went away, and the worker never had the table again.
TEST(ScanRun, ACancelEndsTheScanAtItsNextStop)
{
    for (bool byWindow : {true, false}) {
        SCOPED_TRACE(byWindow);
        SearchDatabase db(numberedExams(60));
        ScanRun run(std::make_shared<ExamTable>(*db.store));
        RecordSearch search([&run] { return run.table(); }, [&run] { run.letWindowRun(); }, 0);
        int turns = 0;
        ScanOutcome outcome;
        run.exec([&] { outcome = search.run({QStringLiteral("病人"), {}, {}, {}, {}, Scope::AllItems},
                                            [](const SearchResult&) {}); },
                 [&] {
                     if (++turns == 10 && byWindow)
                         run.cancel();
                 },
                 [&] { return turns < 10; });
        EXPECT_TRUE(run.cancelled());
        EXPECT_TRUE(outcome.failed);
        EXPECT_FALSE(outcome.stopped);
        // A stop after every row: the year, the month and eight patients
        // were read before the tenth turn.
        EXPECT_EQ(outcome.matches, 8);
        EXPECT_EQ(run.table(), nullptr);
    }
}

// A logout ends the scans of its table and nothing else, and the table is
// free once it returns.
TEST(ScanRun, EndingTheScansOfATableLetsItGo)
{
    SearchDatabase db;
    SearchDatabase otherDb;
    auto other = std::make_shared<ExamTable>(*otherDb.store);
    auto table = std::make_shared<ExamTable>(*db.store);
    std::weak_ptr<ExamTable> held = table;
    const ExamTable* const scanned = table.get();
    ScanRun run(std::move(table));
    int stops = 0;
    int turns = 0;
    bool freed = false;
    bool stillRunningAfterTheOther = false;
    run.exec(
        [&] {
            while (run.table() && stops < 1000) {
                ++stops;
                run.letWindowRun();
            }
        },
        [&] {
            if (++turns == 5) {
                ScanRun::endScansOf(other.get());
                stillRunningAfterTheOther = !run.cancelled();
            } else if (turns == 10) {
                ScanRun::endScansOf(scanned);
                freed = held.expired();
            }
        },
        [] { return true; });
    EXPECT_TRUE(stillRunningAfterTheOther);
    EXPECT_TRUE(freed);
    EXPECT_EQ(stops, 10);
}

TEST(ScanRun, ASearchThroughTheWorkerGivesWhatItGivesOnOneThread)
{
    SearchDatabase db(numberedExams(300));
    ExamTable direct(*db.store);
    const SearchInput input{QStringLiteral("病人1"), {}, {}, {}, {}, Scope::AllItems};
    const auto listing = [](QList<SearchResult>& into) {
        return [&into](const SearchResult& r) { into << r; };
    };
    QList<SearchResult> expected;
    RecordSearch plain([&direct] { return &direct; }, {});
    plain.run(input, listing(expected));
    ASSERT_EQ(expected.size(), 111); // 病人1, 10 to 19, 100 to 199
    for (int slice : {EventSlices::kDefaultSliceMs, 0}) {
        SCOPED_TRACE(slice);
        ScanRun run(std::make_shared<ExamTable>(*db.store));
        RecordSearch search([&run] { return run.table(); }, [&run] { run.letWindowRun(); }, slice);
        QList<SearchResult> found;
        QList<SearchResult> taken;
        run.exec([&] { search.run(input, listing(found)); },
                 [&] {
                     taken += found;
                     found.clear();
                 },
                 [] { return true; });
        taken += found;
        ASSERT_EQ(taken.size(), expected.size());
        for (qsizetype i = 0; i < taken.size(); ++i) {
            EXPECT_EQ(taken[i].number, expected[i].number);
            EXPECT_EQ(taken[i].key, expected[i].key);
            EXPECT_EQ(taken[i].path, expected[i].path);
        }
    }
}

} // namespace
