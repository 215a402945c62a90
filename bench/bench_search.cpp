// Record search and spreadsheet export on a database of years of work
// (100,000 examinations by default), each beside a bare SQLite query over
// the same columns measured in the same run:
//  - a name search (姓名, 送检医师, 检查医师 and the tree columns),
//  - a keyword search over all items (fields 11 to 24),
//  - an export of 10,000 examinations to an ".xls" file.
// The searches run as the window runs them, letting events run in slices,
// through the search index; the baseline is the bare scan of every row the
// search without the index would read, so the index's gain shows as the
// ratio. The full scan of our own is printed beside for information.
//
//   bench_search [--exams N] [--db FILE]
//
// The database is made once with the sample generator (as db-gen makes it)
// and kept in the temp folder for later runs; its search index is built
// when it has none.
#include "records/sample_generator.h"
#include "records/schema.h"
#include "records/search_index.h"
#include "search/excel_export.h"
#include "search/record_search.h"
#include "records/exam_table.h"

#include "bench_database.h"
#include "bench_run.h"
#include "bench_table.h"

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace wolan;

namespace {

constexpr int kRepeats = 3;

double medianMs(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < kRepeats; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Steps through every row of the query reading each column as text, the
// least any scan of these columns does. Returns the rows read.
int bareQuery(sqlite3* db, const QString& sql, const QVariantList& values = {})
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
        return -1;
    for (int i = 0; i < values.size(); ++i) {
        const QByteArray value = values[i].toString().toUtf8();
        sqlite3_bind_text(statement, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    int rows = 0;
    volatile size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            sqlite3_column_text(statement, c);
            bytes = bytes + size_t(sqlite3_column_bytes(statement, c));
        }
    }
    sqlite3_finalize(statement);
    return rows;
}

QString columns(const QStringList& fields, const QString& prefix = QString())
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted << prefix + quoteField(f);
    return quoted.join(QStringLiteral(", "));
}

// Builds the search index when the database has none, or one that does
// not hold every patient row (a database made before the index was kept).
bool ensureSearchIndex(RecordStore& store, int exams)
{
    if (searchindex::exists(store)) {
        QList<qint64> keys;
        if (searchindex::matchingKeys(store, searchindex::Query::everyEntry(), &keys) && keys.size() == exams)
            return true;
    }
    std::printf("building the search index ...\n");
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    RecordStore::Transaction transaction(store);
    int shown = -1;
    const bool built = transaction.active() && searchindex::build(store, [&](int done, int total) {
        const int percent = total > 0 ? int(qint64(done) * 100 / total) : 100;
        if (percent / 10 != shown / 10) {
            shown = percent;
            std::printf("  %d%%\n", percent);
            std::fflush(stdout);
        }
    }) && transaction.commit();
    if (!built) {
        std::fprintf(stderr, "cannot build the search index: %s\n", qPrintable(store.lastError()));
        return false;
    }
    std::printf("search index built in %.1f s\n", clock.elapsed() / 1000.0);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int exams = bench::intOption(args, "--exams", 100000);
    const QString path = bench::benchmarkDatabase(bench::textOption(args, "--db"), exams);
    if (path.isEmpty())
        return 1;
    QString error;
    auto store = RecordStore::open(path, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive, &error);
    if (!store)
        return std::printf("cannot open: %s\n", qPrintable(error)), 1;
    RecordStore* database = store.get();
    if (!ensureSearchIndex(*store, exams))
        return 1;
    ExamTable examinations(*store);
    std::printf("database: %s, %d rows\n", qPrintable(path), store->recordCount());

    using namespace schema;
    const QString table = QLatin1String(RecordStore::kMainTable);
    const QString view = QLatin1String(RecordStore::kView);
    const QStringList peopleColumns = {kItemIndex, kParentIndex, kImageIndex, kItemName, kName, kSex, kReferrer, kExaminer};
    const QStringList allColumns = peopleColumns + QStringList{kAgeUnit, kAge, kAddressKind, kAddress, kDepartment,
                                                               kFindings, kConclusion, kRemark, kTime};

    search::RecordSearch scan([&examinations] { return &examinations; }, search::processPendingEvents);
    // Budgets of the indexed search: a keyword over all items 300 ms, a
    // name 100 ms, at any size.
    auto searchFigure = [&](const char* what, const search::SearchInput& input, const QStringList& fields,
                            const QString& source) {
        int matches = 0;
        const double ours = medianMs([&] {
            matches = scan.run(input, [](const search::SearchResult&) {}).matches;
        });
        // Once: it is for information, and slow on a large table.
        QElapsedTimer fullClock;
        fullClock.start();
        const int fullMatches = scan.runFullScan(input, [](const search::SearchResult&) {}).matches;
        const double full = fullClock.nsecsElapsed() / 1e6;
        int rows = 0;
        const double bare = medianMs([&] {
            rows = bareQuery(database->handle(), QStringLiteral("SELECT id, %1 FROM %2 ORDER BY id").arg(columns(fields), source));
        });
        const bool keyword = input.wantsLongTexts();
        std::printf("%s: %d matches (the full scan: %d in %.0f ms); the bare query read %d rows\n", what, matches,
                    fullMatches, full, rows);
        const double limit = keyword ? 300 : 100;
        bench::printRow(QString::fromUtf8(what), exams, ours, bare, "ms",
                        {QStringLiteral("<= %1 ms").arg(limit), ours <= limit && matches == fullMatches});
    };
    using search::Scope;
    searchFigure("name search \"张\"", {QStringLiteral("张"), {}, {}, {}, {}, Scope::AllItems}, peopleColumns, table);
    searchFigure("name search \"张伟\"", {QStringLiteral("张伟"), {}, {}, {}, {}, Scope::AllItems}, peopleColumns, table);
    searchFigure("keyword \"囊肿\", all items", {{}, {}, {}, QStringLiteral("囊肿"), {}, Scope::AllItems}, allColumns, view);
    searchFigure("keyword \"肝\", all items", {{}, {}, {}, QStringLiteral("肝"), {}, Scope::AllItems}, allColumns, view);
    searchFigure("keyword \"囊肿\" without \"肝\"", {{}, {}, {}, QStringLiteral("囊肿"), QStringLiteral("肝"), Scope::AllItems},
                 allColumns, view);
    searchFigure("keyword \"无此词\", all items", {{}, {}, {}, QStringLiteral("无此词"), {}, Scope::AllItems}, allColumns, view);
    searchFigure("keyword \"女\" without \"肝\"", {{}, {}, {}, QStringLiteral("女"), QStringLiteral("肝"), Scope::AllItems},
                 allColumns, view);

    // A range of about 10,000 examinations from the first day on.
    QString firstDay, lastDay;
    database->exec(QStringLiteral("SELECT substr(%1, 1, 10) FROM %2 WHERE %3 < 4 ORDER BY id LIMIT 1 OFFSET ?")
                       .arg(quoteField(kTime), table, quoteField(kImageIndex)),
                   {9999}, [&](const QVariantList& row) { lastDay = row[0].toString(); });
    database->exec(QStringLiteral("SELECT substr(%1, 1, 10) FROM %2 WHERE %3 < 4 ORDER BY id LIMIT 1")
                       .arg(quoteField(kTime), table, quoteField(kImageIndex)),
                   {}, [&](const QVariantList& row) { firstDay = row[0].toString(); });
    const QDate from = QDate::fromString(firstDay, Qt::ISODate);
    const QDate to = QDate::fromString(lastDay, Qt::ISODate).addDays(-1);
    QTemporaryDir out;
    search::ExcelExport exporter([&examinations] { return &examinations; }, search::processPendingEvents);
    search::ExportOutcome outcome;
    const double ours = medianMs([&] {
        outcome = exporter.run(search::exportFilter(from, to, search::kAllDepartments), out.filePath(QStringLiteral("导出.xls")));
    });
    int rows = 0;
    const double bare = medianMs([&] {
        rows = bareQuery(database->handle(),
                         QStringLiteral("SELECT %1 FROM %2 WHERE %3 < 4 AND substr(%4, 1, 10) BETWEEN ? AND ? ORDER BY id")
                             .arg(columns(allColumns), view, quoteField(kImageIndex), quoteField(kTime)),
                         {from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
    });
    std::printf("export: %d examinations, %lld bytes; the bare query read %d rows\n", outcome.written,
                qlonglong(QFileInfo(out.filePath(QStringLiteral("导出.xls"))).size()), rows);
    bench::printRow(QStringLiteral("export of about 10,000 to .xls"), exams, ours, bare, "ms",
                    {QStringLiteral("<= 3000 ms"), ours <= 3000});
    return outcome.saved ? 0 : 1;
}
