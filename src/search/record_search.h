#pragma once
// The record search: the rows of the examination table that match, in
// table order, each match handed over at once with what the results list
// shows, pending events let run in time slices, and a stop that ends the
// search after the current row. A database with the search index is asked
// through it (see index_query.h) and only the rows it gives are read, with
// the few year and month rows; one without it is scanned row by row.
#include "search/event_slices.h"
#include "search/index_query.h"
#include "search/search_rules.h"

#include "records/exam_table.h"

#include <QHash>
#include <QPair>
#include <functional>
#include <optional>

namespace wolan::search {

struct SearchResult {
    int number = 0;     // from 1, in the order found
    int itemIndex = 0;  // the row's 项目索引
    qint64 key = 0;     // the row's key, which other workstations' deletions leave alone
    QString text;       // 姓名 for a patient of sex 1 or 2, else 项目名称
    QString sexText;    // "男", "女" or empty
    QString path;       // 项目名称 from the year down, joined by "\"
    int picture = 0;    // 0 male, 2 female, 4 otherwise (selected: + 1)
};

// The result row of a matching table row; `path` is filled by the scan.
SearchResult resultOf(const TableRow& row, int number);

struct ScanOutcome {
    int matches = 0;
    bool stopped = false;  // the stop came before the end of the table
    bool failed = false;   // the database went away or could not be read
};

class RecordSearch {
public:
    // `database` is asked again after events ran: a scan ends when the
    // database it started on is closed meanwhile.
    RecordSearch(std::function<ExamTable*()> database, std::function<void()> letEventsRun,
                 int sliceMs = EventSlices::kDefaultSliceMs);

    // Searches the table with input that checkInput accepted. `found` gets
    // each match as soon as its row is read.
    ScanOutcome run(const SearchInput& input, const std::function<void(const SearchResult&)>& found);
    // The same without the index: every row read and tested. Gives what
    // run gives.
    ScanOutcome runFullScan(const SearchInput& input, const std::function<void(const SearchResult&)>& found);

    // Ends a running scan after the current row (safe to call from an event
    // handler that runs during the scan).
    void stop() { m_stopRequested = true; }
    bool running() const { return m_running; }
    // How long the scan runs between two turns of the event loop (0: after every row).
    void setEventSlice(int ms) { m_sliceMs = ms; }

private:
    ScanOutcome runIndexed(ExamTable& table, const SearchInput& input, const IndexQuery& query,
                           const std::function<void(const SearchResult&)>& found);
    // Takes a row read in table order: notes a folder row for the paths,
    // hands a match over, lets events run. False when the search is to end
    // (stopped, or the database went away: `outcome` says which).
    void startRun();
    ScanOutcome endRun(ScanOutcome outcome);
    bool take(const ExamTable& table, const TableRow& row, bool matches, EventSlices& slices,
              ScanOutcome& outcome, const std::function<void(const SearchResult&)>& found);
    QString pathOf(const ExamTable& table, const TableRow& row);
    std::optional<QString> folderPath(int itemIndex);

    std::function<ExamTable*()> m_database;
    std::function<void()> m_letEventsRun;
    int m_sliceMs;
    bool m_stopRequested = false;
    bool m_running = false;
    // The year and month rows seen so far: their 项目名称 and 父项索引 by
    // 项目索引, for the paths (a parent always stands before its children).
    QHash<int, QPair<QString, int>> m_folders;
    // The paths of folders among them whose chain up to a year is whole:
    // a folder's path stays as it is once its chain is whole, since folders
    // are only ever added.
    QHash<int, QString> m_folderPaths;
};

} // namespace wolan::search
