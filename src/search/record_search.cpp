#include "search/record_search.h"

#include "records/schema.h"

namespace wolan::search {

namespace {

constexpr int kBatchRows = 512;

} // namespace

SearchResult resultOf(const TableRow& row, int number)
{
    const int sex = row.exam.sex;
    SearchResult r;
    r.number = number;
    r.itemIndex = row.itemIndex;
    r.sexText = row.exam.sexCaption();
    r.text = r.sexText.isEmpty() ? row.itemName : row.exam.name;
    r.picture = sex == schema::Male ? 0 : sex == schema::Female ? 2 : 4;
    return r;
}

RecordSearch::RecordSearch(std::function<ExamTable*()> database, std::function<void()> letEventsRun, int sliceMs)
    : m_database(std::move(database)), m_letEventsRun(std::move(letEventsRun)), m_sliceMs(sliceMs)
{
}

QString RecordSearch::pathOf(const ExamTable& table, const TableRow& row) const
{
    QString path = row.itemName;
    int index = row.itemIndex;
    int parent = row.parentIndex;
    while (parent != -1) {
        const auto folder = m_folders.constFind(parent);
        // A parent not seen as a folder before its child is a broken chain:
        // the store walks it as far as it goes.
        if (parent < 0 || parent >= index || folder == m_folders.constEnd())
            return table.nodePath(row.itemIndex);
        path.prepend(folder->first + QLatin1Char('\\'));
        index = parent;
        parent = folder->second;
    }
    return path;
}

ScanOutcome RecordSearch::run(const SearchInput& input, const std::function<void(const SearchResult&)>& found)
{
    ScanOutcome outcome;
    m_stopRequested = false;
    m_running = true;
    m_folders.clear();
    ExamTable* const table = m_database();
    EventSlices slices(m_letEventsRun, m_sliceMs);
    const RowFields fields = input.wantsLongTexts() ? RowFields::Texts : RowFields::TreeAndPeople;

    qint64 lastKey = 0;
    bool more = table != nullptr;
    outcome.failed = !more;
    while (more && !m_stopRequested) {
        // One batch is read whole before any event runs: no statement stays
        // open while a handler might write to the table.
        QList<TableRow> batch;
        if (!table->readRows(fields, lastKey, kBatchRows, {},
                             [&](const TableRow& row) { batch.append(row); })) {
            outcome.failed = true;
            break;
        }
        more = batch.size() == kBatchRows;
        for (const TableRow& row : batch) {
            lastKey = row.key;
            if (row.image >= schema::FolderImage && !m_folders.contains(row.itemIndex))
                m_folders.insert(row.itemIndex, {row.itemName, row.parentIndex});
            if (rowMatches(input, row)) {
                SearchResult result = resultOf(row, ++outcome.matches);
                result.path = pathOf(*table, row);
                found(result);
            }
            if (slices.tick() && m_database() != table) {
                outcome.failed = true;
                more = false;
                break;
            }
            if (m_stopRequested)
                break;
        }
    }
    outcome.stopped = m_stopRequested;
    m_stopRequested = false;
    m_running = false;
    m_folders.clear();
    return outcome;
}

} // namespace wolan::search
