// The record search: through the search index where the database has one
// and the input allows it, else by a scan of every row; both hand over the
// matches in table order with their paths.
#include "search/record_search.h"

#include "records/schema.h"

#include <algorithm>
#include <vector>

namespace wolan::search {

namespace {

// Rows read at a time by the full scan.
constexpr int kBatchRows = 512;
// Keys read at a time by the indexed search.
constexpr qsizetype kIndexedBatch = 8192;

// What a line of results needs of a patient row the index gives exactly:
// a batch of these, not of whole rows, is held between the read and the
// results, so that a result list of half a million rows costs no copy of
// each row.
struct Line {
    qint64 key = 0;
    int itemIndex = 0;
    int parentIndex = 0;
    int image = 0;
    int sex = 0;
    QString itemName;
    QString name;
};

} // namespace

SearchResult resultOf(const TableRow& row, int number)
{
    const int sex = row.exam.sex;
    SearchResult r;
    r.number = number;
    r.itemIndex = row.itemIndex;
    r.key = row.key;
    r.sexText = row.exam.sexCaption();
    r.text = r.sexText.isEmpty() ? row.itemName : row.exam.name;
    r.picture = sex == schema::Male ? 0 : sex == schema::Female ? 2 : 4;
    return r;
}

RecordSearch::RecordSearch(std::function<ExamTable*()> database, std::function<void()> letEventsRun, int sliceMs)
    : m_database(std::move(database)), m_letEventsRun(std::move(letEventsRun)), m_sliceMs(sliceMs)
{
}

// The walk from the row up through the folders seen so far, each step to
// a folder before it; a step that cannot be taken is a broken chain, which
// the table walks as far as it goes.
QString RecordSearch::pathOf(const ExamTable& table, const TableRow& row)
{
    const int parent = row.parentIndex;
    if (parent == -1)
        return row.itemName;
    if (parent < 0 || parent >= row.itemIndex || !m_folders.contains(parent))
        return table.nodePath(row.itemIndex);
    const std::optional<QString> folder = folderPath(parent);
    if (!folder)
        return table.nodePath(row.itemIndex);
    // Written in place, one allocation: this runs once for every match.
    QString path(folder->size() + 1 + row.itemName.size(), Qt::Uninitialized);
    QChar* out = std::copy(folder->cbegin(), folder->cend(), path.data());
    *out++ = QLatin1Char('\\');
    std::copy(row.itemName.cbegin(), row.itemName.cend(), out);
    return path;
}

// The path of a folder seen, when its chain is whole.
std::optional<QString> RecordSearch::folderPath(int itemIndex)
{
    const auto known = m_folderPaths.constFind(itemIndex);
    if (known != m_folderPaths.constEnd())
        return *known;
    const auto folder = m_folders.constFind(itemIndex);
    if (folder == m_folders.constEnd())
        return std::nullopt;
    const int parent = folder->second;
    QString path;
    if (parent == -1) {
        path = folder->first;
    } else {
        if (parent < 0 || parent >= itemIndex)
            return std::nullopt;
        const std::optional<QString> above = folderPath(parent);
        if (!above)
            return std::nullopt;
        path = *above + QLatin1Char('\\') + folder->first;
    }
    m_folderPaths.insert(itemIndex, path);
    return path;
}

bool RecordSearch::take(const ExamTable& table, const TableRow& row, bool matches, EventSlices& slices,
                        ScanOutcome& outcome, const std::function<void(const SearchResult&)>& found)
{
    if (row.image >= schema::FolderImage && !m_folders.contains(row.itemIndex))
        m_folders.insert(row.itemIndex, {row.itemName, row.parentIndex});
    if (matches) {
        SearchResult result = resultOf(row, ++outcome.matches);
        result.path = pathOf(table, row);
        found(result);
    }
    if (slices.tick() && m_database() != &table) {
        outcome.failed = true;
        return false;
    }
    return !m_stopRequested;
}

// Both ways of searching start and end a run alike.
void RecordSearch::startRun()
{
    m_stopRequested = false;
    m_running = true;
    m_folders.clear();
    m_folderPaths.clear();
}

ScanOutcome RecordSearch::endRun(ScanOutcome outcome)
{
    outcome.stopped = m_stopRequested;
    m_stopRequested = false;
    m_running = false;
    m_folders.clear();
    m_folderPaths.clear();
    return outcome;
}

ScanOutcome RecordSearch::run(const SearchInput& input, const std::function<void(const SearchResult&)>& found)
{
    ExamTable* const table = m_database();
    if (table && table->hasSearchIndex()) {
        const IndexQuery query = indexQueryFor(input);
        if (query.use != IndexQuery::Use::FullScan)
            return runIndexed(*table, input, query, found);
    }
    return runFullScan(input, found);
}

ScanOutcome RecordSearch::runFullScan(const SearchInput& input, const std::function<void(const SearchResult&)>& found)
{
    ScanOutcome outcome;
    startRun();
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
            if (!take(*table, row, rowMatches(input, row), slices, outcome, found)) {
                more = false;
                break;
            }
        }
    }
    return endRun(outcome);
}

ScanOutcome RecordSearch::runIndexed(ExamTable& table, const SearchInput& input, const IndexQuery& query,
                                     const std::function<void(const SearchResult&)>& found)
{
    ScanOutcome outcome;
    startRun();
    EventSlices slices(m_letEventsRun, m_sliceMs);
    const RowFields fields = input.wantsLongTexts() ? RowFields::Texts : RowFields::TreeAndPeople;
    // The rows the index gives exactly need only what the results list shows.
    const RowFields patientFields = query.exact ? RowFields::TreeAndName : fields;

    // The year and month rows are few and tested one by one; the patient
    // rows are those the index gives. Both are read by key in table order.
    QList<qint64> folderKeys;
    QList<qint64> patientKeys;
    if (query.use == IndexQuery::Use::Index && !table.indexedKeys(query.expression, &patientKeys)) {
        // An index that cannot be read (damaged, or made by a later
        // version) leaves the search to the scan, which needs none.
        return runFullScan(input, found);
    }
    const bool ok = table.readFolderRows(RowFields::Tree, [&](const TableRow& row) { folderKeys.append(row.key); });
    outcome.failed = !ok;

    qsizetype nextFolder = 0;
    qsizetype nextPatient = 0;
    const auto folderFirst = [&] {
        return nextPatient == patientKeys.size()
            || (nextFolder < folderKeys.size() && folderKeys[nextFolder] < patientKeys[nextPatient]);
    };
    bool more = ok;
    while (more && !m_stopRequested && (nextFolder < folderKeys.size() || nextPatient < patientKeys.size())) {
        // One batch of keys is read whole before any event runs.
        QList<qint64> folders;
        QList<qint64> patients;
        for (qsizetype n = 0; n < kIndexedBatch && (nextFolder < folderKeys.size() || nextPatient < patientKeys.size()); ++n) {
            if (folderFirst())
                folders.append(folderKeys[nextFolder++]);
            else
                patients.append(patientKeys[nextPatient++]);
        }
        QList<TableRow> folderRows;
        QList<TableRow> patientRows;
        std::vector<Line> lines;
        const auto readPatients = [&] {
            if (!query.exact) {
                patientRows.reserve(patients.size());
                return table.readRowsByKeys(patientFields, patients, [&](const TableRow& row) { patientRows.append(row); });
            }
            lines.reserve(size_t(patients.size()));
            return table.readRowsByKeys(patientFields, patients, [&](const TableRow& row) {
                lines.push_back({row.key, row.itemIndex, row.parentIndex, row.image, row.exam.sex, row.itemName,
                                 row.exam.name});
            });
        };
        if ((!folders.isEmpty()
             && !table.readRowsByKeys(fields, folders, [&](const TableRow& row) { folderRows.append(row); }))
            || (!patients.isEmpty() && !readPatients())) {
            outcome.failed = true;
            break;
        }
        // Merged by key, so the matches come in table order. A line is
        // taken through one row value, refilled for each.
        TableRow lineRow;
        const qsizetype patientCount = query.exact ? qsizetype(lines.size()) : patientRows.size();
        const auto patientKey = [&](qsizetype p) { return query.exact ? lines[size_t(p)].key : patientRows[p].key; };
        qsizetype f = 0;
        qsizetype p = 0;
        while (f < folderRows.size() || p < patientCount) {
            const bool folder = p == patientCount || (f < folderRows.size() && folderRows[f].key < patientKey(p));
            bool taken;
            if (folder) {
                const TableRow& row = folderRows[f++];
                taken = take(table, row, rowMatches(input, row), slices, outcome, found);
            } else if (!query.exact) {
                const TableRow& row = patientRows[p++];
                taken = take(table, row, rowMatches(input, row), slices, outcome, found);
            } else {
                Line& line = lines[size_t(p++)];
                lineRow.key = line.key;
                lineRow.itemIndex = line.itemIndex;
                lineRow.parentIndex = line.parentIndex;
                lineRow.image = line.image;
                lineRow.exam.sex = line.sex;
                lineRow.itemName = std::move(line.itemName);
                lineRow.exam.name = std::move(line.name);
                taken = take(table, lineRow, true, slices, outcome, found);
            }
            if (!taken) {
                more = false;
                break;
            }
        }
    }
    return endRun(outcome);
}

} // namespace wolan::search
