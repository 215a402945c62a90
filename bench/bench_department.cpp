// The department database on a PostgreSQL server of its own, each figure
// beside the same figure on the ".edb" file holding the same examinations
// and beside a bare SQL baseline (the same rows asked through libpq
// without the program's code), measured in the same run:
//  - login: open and build the (lazy) record tree;
//  - keyword searches over all items, one with no match, a name;
//  - a save with a picture, the index included; the identity check;
//  - an export of about 10,000 examinations;
//  - four rooms saving at once;
//  - deleting the first year;
//  - `copy` of the ".edb" into an empty department database;
//  - on the file, "女" without "肝", a result list of half the table.
//
// The server and its copy of the sample are made once and kept under the
// temp folder (wolan-bench/pg-N), as the sample file is; each run works on
// a fresh copy of that database (CREATE DATABASE ... TEMPLATE), so the
// figures do not depend on earlier runs. A kept database of an older
// schema or another size is made again.
//
//   bench_department [--exams N] [--no-copy]     default 100,000
//     --no-copy: the copy is not measured again when the kept database is
//                there (for quick runs; the figure is left out)
#include "bench_database.h"
#include "bench_run.h"
#include "bench_table.h"

#include "../tests/support/pg_cluster.h"

#include "platform/sql_store.h"
#include "records/database_open.h"
#include "records/migrations.h"
#include "records/record_tree_model.h"
#include "records/search_index_server.h"
#include "records/table_copy.h"
#include "search/excel_export.h"
#include "search/index_query.h"
#include "search/record_search.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace wolan;

namespace {

const QString kKept = QStringLiteral("kept");   // the database made once
const QString kWork = QStringLiteral("department"); // this run's copy of it
const QString kCopied = QStringLiteral("copied"); // the copy measured

double medianMs(int repeats, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i)
        times.push_back(bench::elapsedMs(work));
    return bench::median(times);
}

double bestMs(int repeats, const std::function<void()>& work)
{
    double best = -1;
    for (int i = 0; i < repeats; ++i) {
        const double ms = bench::elapsedMs(work);
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

QString quoted(const QString& name)
{
    return quoteField(name);
}

// A libpq connection of its own for the bare baselines: statements as text
// with their values bound, the rows fetched and dropped.
class Bare {
public:
    explicit Bare(const QString& address) : m_conn(PQconnectdb(address.toUtf8().constData())) {}
    ~Bare() { PQfinish(m_conn); }
    Bare(const Bare&) = delete;
    Bare& operator=(const Bare&) = delete;
    bool ok() const { return PQstatus(m_conn) == CONNECTION_OK; }

    // The rows the statement gives; -1 on an error (printed).
    int run(const QString& sql, const QStringList& values = {})
    {
        std::vector<QByteArray> texts;
        std::vector<const char*> pointers;
        for (const QString& value : values)
            texts.push_back(value.toUtf8());
        for (const QByteArray& text : texts)
            pointers.push_back(text.constData());
        PGresult* result = PQexecParams(m_conn, sql.toUtf8().constData(), int(pointers.size()), nullptr,
                                        pointers.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        int rows = -1;
        if (status == PGRES_TUPLES_OK) {
            rows = PQntuples(result);
            // Touch every value as a client would read it.
            const int columns = PQnfields(result);
            volatile size_t bytes = 0;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    bytes = bytes + size_t(PQgetlength(result, r, c));
        } else if (status == PGRES_COMMAND_OK) {
            rows = QByteArray(PQcmdTuples(result)).toInt();
        } else {
            std::fprintf(stderr, "bare SQL failed: %s\n", PQresultErrorMessage(result));
        }
        PQclear(result);
        return rows;
    }

private:
    PGconn* m_conn;
};

// The same row saved by the server alone, one statement per table, its
// values (picture and texts) and its entry taken from the stored row $1:
// the floor of a save.
QString bareSaveSql(const QList<FieldDef>& fields)
{
    QStringList small, large;
    for (const FieldDef& field : fields) {
        const bool isLong = field.kind == FieldKind::Memo || field.kind == FieldKind::Bytes;
        (isLong ? large : small) << quoteField(field.name);
    }
    return QStringLiteral(
        "WITH s AS (SELECT nextval(pg_get_serial_sequence('records', 'id')) AS id), "
        "a AS (INSERT INTO records(id, %1) SELECT s.id, %1 FROM s, records WHERE records.id = $1), "
        "b AS (INSERT INTO record_large(rid, %2) SELECT s.id, %2 FROM s, record_large WHERE rid = $1), "
        "c AS (INSERT INTO search_entries SELECT s.id, e.year_key, e.doc FROM s, search_entries e WHERE e.key = $1) "
        "SELECT 1")
        .arg(small.join(QLatin1String(", ")), large.join(QLatin1String(", ")));
}

// Both figures stay 0 when a room's table could not be opened.
struct RoomFigures {
    double perSecond = 0;
    double slowestMs = 0;
};

// `rooms` threads, each with its own connection, saving `each` examinations.
RoomFigures roomsSaving(const QString& path, int rooms, int each)
{
    std::vector<std::unique_ptr<ExamTable>> tables;
    for (int i = 0; i < rooms; ++i) {
        auto table = bench::openTable(path);
        if (!table)
            return {};
        tables.push_back(std::move(table));
    }
    std::vector<double> slowest(size_t(rooms), 0);
    std::atomic<int> failures {0};
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> threads;
    for (int room = 0; room < rooms; ++room) {
        threads.emplace_back([&, room] {
            SampleGenerator generator(quint32(room + 77));
            for (int i = 0; i < each; ++i) {
                Examination exam = generator.next();
                exam.time = QDateTime::currentDateTime().addYears(80);
                QElapsedTimer one;
                one.start();
                if (!tables[size_t(room)]->append(exam).ok)
                    ++failures;
                slowest[size_t(room)] = std::max(slowest[size_t(room)], one.nsecsElapsed() / 1e6);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (failures > 0)
        std::fprintf(stderr, "%d saves failed\n", failures.load());
    return {rooms * each / seconds, *std::max_element(slowest.begin(), slowest.end())};
}

// The bare counterpart: `rooms` connections, each saving `each` rows the
// server copies from a stored one, in a transaction each with the change
// lock, as the program's saves take it.
double bareRoomsSaving(const QString& address, const QString& saveSql, int rooms, int each, qint64 from)
{
    std::vector<std::unique_ptr<Bare>> connections;
    for (int i = 0; i < rooms; ++i)
        connections.push_back(std::make_unique<Bare>(address));
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> threads;
    for (int room = 0; room < rooms; ++room) {
        threads.emplace_back([&, room] {
            Bare& bare = *connections[size_t(room)];
            for (int i = 0; i < each; ++i) {
                bare.run(QStringLiteral("BEGIN"));
                bare.run(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(0x776f6c616e));
                bare.run(saveSql, {QString::number(from)});
                bare.run(QStringLiteral("COMMIT"));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    return rooms * each / (clock.nsecsElapsed() / 1e9);
}

// The superuser on the server's private socket, for the work psql's time
// limit would cut (vacuuming a million rows, copying their database).
QString superuserAddress(const test::PgCluster& cluster, const QString& database)
{
    return QStringLiteral("host=%1/socket port=%2 user=%3 dbname=%4")
        .arg(cluster.folder())
        .arg(cluster.port())
        .arg(test::PgCluster::superuser(), database);
}

// Whether the kept database holds `exams` examinations of today's schema.
bool keptIsCurrent(test::PgCluster& cluster, const QString& address, int exams)
{
    const auto listed = cluster.superuserSql(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(kKept));
    if (!listed || listed.output != QStringLiteral("1"))
        return false;
    QString error;
    auto table = ExamTable::open(address, &error);
    if (!table || migrations::version(table->store()) != migrations::kCurrentVersion || !table->hasSearchIndex())
        return false;
    int patients = -1;
    table->store().exec(QStringLiteral("SELECT count(*) FROM records WHERE %1 < 4").arg(quoted(schema::kImageIndex)), {},
                        [&](const QVariantList& row) { patients = row[0].toInt(); });
    return patients == exams;
}

// Copies the file into the database `name`, made empty first; the time in ms, -1 on failure.
double copyInto(test::PgCluster& cluster, const QString& file, const QString& name)
{
    cluster.dropDatabase(name);
    if (!cluster.createDatabase(name)) {
        std::fprintf(stderr, "cannot make %s: %s\n", qPrintable(name), qPrintable(cluster.error()));
        return -1;
    }
    std::printf("copying the examinations into %s ...\n", qPrintable(name));
    std::fflush(stdout);
    auto from = bench::openTable(file);
    QString error;
    QElapsedTimer clock;
    clock.start();
    auto to = from ? ExamTable::createAndOpen(cluster.address(name), kExaminationDatabaseName, &error) : nullptr;
    int lastShown = -1;
    const auto progress = [&](int done, int total) {
        // Each tenth, with the time so far: where a slow copy spends it.
        const int tenth = total > 0 ? 10 * done / total : 0;
        if (tenth != lastShown) {
            lastShown = tenth;
            std::printf("  %d of %d rows at %.1f s\n", done, total, clock.nsecsElapsed() / 1e9);
            std::fflush(stdout);
        }
    };
    if (!to || !copyTable(*from, *to, &error, progress)) {
        std::fprintf(stderr, "cannot copy: %s\n", qPrintable(error));
        return -1;
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    std::printf("copied in %.1f s\n", ms / 1000);
    std::fflush(stdout);
    return ms;
}

// The bare copy: the server copying the kept rows and their entries into
// new tables and indexing them, no client in between.
double bareCopy(const QString& address)
{
    Bare bare(address);
    if (!bare.ok())
        return -1;
    const QStringList steps = {
        QStringLiteral("BEGIN"),
        QStringLiteral("SET LOCAL maintenance_work_mem = '1GB'"),
        QStringLiteral("SET LOCAL statement_timeout = 0"),
        QStringLiteral("CREATE TABLE bare_records (LIKE records INCLUDING ALL)"),
        QStringLiteral("INSERT INTO bare_records SELECT * FROM records"),
        QStringLiteral("CREATE TABLE bare_large (LIKE record_large INCLUDING ALL)"),
        QStringLiteral("INSERT INTO bare_large SELECT * FROM record_large"),
        QStringLiteral("CREATE TABLE bare_entries AS SELECT * FROM search_entries"),
        QStringLiteral("CREATE INDEX ON bare_entries USING gin(doc)"),
        QStringLiteral("ROLLBACK"),
    };
    QElapsedTimer clock;
    clock.start();
    for (const QString& step : steps) {
        if (bare.run(step) < 0)
            return -1;
    }
    return clock.nsecsElapsed() / 1e6;
}

// The server database this run measures: a fresh copy of the kept one.
bool makeWorkCopy(test::PgCluster& cluster)
{
    Bare superuser(superuserAddress(cluster, QStringLiteral("postgres")));
    if (superuser.run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kWork)) < 0
        || superuser.run(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY OWNER %3")
                             .arg(kWork, kKept, test::PgCluster::role()))
               < 0) {
        std::fprintf(stderr, "cannot copy the kept database\n");
        return false;
    }
    cluster.superuserSql(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC; GRANT CONNECT ON DATABASE %1 TO %2")
                             .arg(kWork, test::PgCluster::roomGroup(kWork)));
    return true;
}

// Settings of a department server rather than of a test's: the working
// set of a million examinations in the server's own cache.
bool tuneServer(test::PgCluster& cluster)
{
    const auto shown = cluster.superuserSql(QStringLiteral("SHOW shared_buffers"));
    if (shown && shown.output == QStringLiteral("2GB"))
        return true;
    const auto set = cluster.superuserSql(QStringLiteral("ALTER SYSTEM SET shared_buffers = '2GB'; "
                                                         "ALTER SYSTEM SET work_mem = '64MB'; "
                                                         "ALTER SYSTEM SET effective_cache_size = '8GB'; "
                                                         "ALTER SYSTEM SET max_wal_size = '8GB'; "
                                                         "ALTER SYSTEM SET checkpoint_timeout = '30min'"));
    if (!set) {
        std::fprintf(stderr, "cannot tune the server: %s\n", qPrintable(set.error));
        return false;
    }
    return cluster.stop() && cluster.startAgain();
}

// Reads the tables once so that each figure finds them in the cache, as a
// server that has been serving finds them.
void warm(const QString& address)
{
    Bare bare(address);
    bare.run(QStringLiteral("SELECT count(*) FROM records"));
    bare.run(QStringLiteral("SELECT sum(length(doc)) FROM search_entries"));
    bare.run(QStringLiteral("SELECT count(*) FROM search_entries WHERE doc @@ 'mr'::tsquery"));
}

struct Keyword {
    QString figure;
    search::SearchInput input;
    QString budget;
    double limitMs;
};

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QGuiApplication app(argc, argv);
    const int exams = bench::intOption(app.arguments(), "--exams", 100000);
    const bool measureCopy = !app.arguments().contains(QStringLiteral("--no-copy"));
    const QString cached = bench::cachedDatabasePath(exams);
    if (!bench::makeDatabase(cached, exams))
        return 1;
    // The file is changed below: a copy of it.
    QTemporaryDir work;
    const QString file = work.filePath(QStringLiteral("科室.edb"));
    if (!QFile::copy(cached, file))
        return std::fprintf(stderr, "cannot copy the sample\n"), 1;

    test::PgCluster cluster;
    const QString keptFolder = QFileInfo(cached).absolutePath() + QStringLiteral("/pg-%1").arg(exams);
    if (!cluster.startKept(keptFolder) || !tuneServer(cluster))
        return std::fprintf(stderr, "cannot start the server: %s\n", qPrintable(cluster.error())), 1;
    cluster.usePasswordFileInThisProcess();
    const QString kept = cluster.address(kKept);
    const QString server = cluster.address(kWork);

    // The copy: made once into the kept database, else measured into a
    // database of its own that goes afterwards.
    double copyMs = -1;
    if (!keptIsCurrent(cluster, kept, exams)) {
        copyMs = copyInto(cluster, cached, kKept);
        if (copyMs < 0)
            return 1;
        Bare(superuserAddress(cluster, kKept)).run(QStringLiteral("VACUUM ANALYZE"));
    } else if (measureCopy) {
        copyMs = copyInto(cluster, cached, kCopied);
        cluster.dropDatabase(kCopied);
        if (copyMs < 0)
            return 1;
    }
    if (!makeWorkCopy(cluster))
        return 1;
    warm(server);
    if (copyMs >= 0) {
        const double bare = bareCopy(server);
        bench::printRow(QStringLiteral("department: copy of the .edb into an empty database (baseline: bare SQL, "
                                       "the server copying its own tables)"),
                        exams, copyMs / 1000, bare / 1000, "s", {QStringLiteral("<= 240 s"), copyMs <= 240000});
    }

    Bare bare(server);
    if (!bare.ok())
        return std::fprintf(stderr, "no bare connection\n"), 1;

    struct Side {
        QString path;
        std::unique_ptr<ExamTable> table;
    } sides[2] = {{server, nullptr}, {file, nullptr}};
    const auto rowsFor = [&](const QString& figure, double ours, double onFile, double onBare, const char* unit,
                             const QString& budget, bool met) {
        bench::printRow(QStringLiteral("department: %1 (baseline: .edb)").arg(figure), exams, ours, onFile, unit,
                        {budget, met});
        bench::printRow(QStringLiteral("department: %1 (baseline: bare SQL)").arg(figure), exams, ours, onBare, unit);
    };

    // Login: open and build the tree.
    double login[2];
    for (int s = 0; s < 2; ++s) {
        login[s] = medianMs(5, [&] {
            auto table = bench::openTable(sides[s].path);
            RecordTreeModel model;
            if (!table || !model.build(*table))
                std::fprintf(stderr, "login failed\n");
        });
    }
    const double bareLogin = medianMs(5, [&] {
        Bare fresh(server);
        fresh.run(QStringLiteral("SELECT * FROM records WHERE %1 >= 4 ORDER BY id").arg(quoted(schema::kImageIndex)));
    });
    rowsFor(QStringLiteral("login (open + tree)"), login[0], login[1], bareLogin, "ms", QStringLiteral("<= 300 ms"),
            login[0] <= 300);

    for (Side& side : sides)
        side.table = bench::openTable(side.path);
    if (!sides[0].table || !sides[1].table)
        return 1;

    // Searches.
    const QString someName = SampleGenerator(1).next().name;
    const auto keywordInput = [](const QString& keyword, const QString& exclusion = {}) {
        return search::SearchInput {{}, {}, {}, keyword, exclusion, search::Scope::AllItems};
    };
    const QList<Keyword> keywords = {
        {QStringLiteral("keyword \"囊肿\", all items"), keywordInput(QStringLiteral("囊肿")), QStringLiteral("<= 400 ms"), 400},
        {QStringLiteral("keyword \"肝\", all items"), keywordInput(QStringLiteral("肝")), QStringLiteral("<= 600 ms"), 600},
        {QStringLiteral("keyword of one character, no match"), keywordInput(QStringLiteral("灏")), QStringLiteral("<= 100 ms"),
         100},
        {QStringLiteral("name \"%1\"").arg(someName), search::SearchInput {someName, {}, {}, {}, {}, search::Scope::AllItems},
         QStringLiteral("<= 100 ms"), 100},
    };
    for (const Keyword& k : keywords) {
        double ms[2];
        int matches[2] = {0, 0};
        for (int s = 0; s < 2; ++s) {
            ExamTable* table = sides[s].table.get();
            search::RecordSearch searching([table] { return table; }, search::processPendingEvents);
            ms[s] = bestMs(3, [&] { matches[s] = searching.run(k.input, [](const search::SearchResult&) {}).matches; });
        }
        // Bare: the entries' matches joined to the columns a line of results shows.
        const std::optional<QString> tsquery = searchindex::server::tsqueryOf(search::indexQueryFor(k.input).expression);
        int bareRows = 0;
        const double bareMs = bestMs(3, [&] {
            bareRows = bare.run(QStringLiteral("SELECT r.id, r.%1, r.%2, r.%3, r.%4, r.%5 FROM search_entries e "
                                               "JOIN records r ON r.id = e.key WHERE e.doc @@ $1::tsquery ORDER BY r.id")
                                    .arg(quoted(schema::kItemIndex), quoted(schema::kParentIndex),
                                         quoted(schema::kItemName), quoted(schema::kName), quoted(schema::kSex)),
                                {tsquery.value_or(QStringLiteral("nothing"))});
        });
        std::printf("%s: %d matches on the server, %d in the file, %d rows by bare SQL\n", qPrintable(k.figure), matches[0],
                    matches[1], bareRows);
        rowsFor(k.figure, ms[0], ms[1], bareMs, "ms", k.budget, ms[0] <= k.limitMs && matches[0] == matches[1]);
    }

    // On the file: a result list of half the table.
    {
        double ms[2];
        int matches[2] = {0, 0};
        const search::SearchInput input = keywordInput(QStringLiteral("女"), QStringLiteral("肝"));
        for (int s = 0; s < 2; ++s) {
            ExamTable* table = sides[s].table.get();
            search::RecordSearch searching([table] { return table; }, search::processPendingEvents);
            ms[s] = bestMs(3, [&] { matches[s] = searching.run(input, [](const search::SearchResult&) {}).matches; });
        }
        std::printf("\"女\" without \"肝\": %d matches in the file, %d on the server\n", matches[1], matches[0]);
        bench::printRow(QStringLiteral("file: keyword \"女\" without \"肝\" (baseline: department)"), exams, ms[1], ms[0],
                        "ms", {QStringLiteral("<= 300 ms"), ms[1] <= 300 && matches[0] == matches[1]});
    }

    // A save with a picture, the index included.
    double save[2];
    for (int s = 0; s < 2; ++s) {
        int serial = 0;
        save[s] = medianMs(21, [&] {
            if (!sides[s].table->append(bench::laterExamination(serial++, 900)).ok)
                std::fprintf(stderr, "save failed: %s\n", qPrintable(sides[s].table->lastError()));
        });
    }
    // The identity's cost: a save of an examination with its 检查标识
    // (looked up under the lock, kept in the unique index) beside the save
    // as it was before identities (none given, nothing looked up), taken in
    // turns in the same run; and a save repeated after a lost answer, which
    // finds the row and appends nothing. The same saves go into the file,
    // so that both sides go on holding the same examinations.
    for (int s = 0; s < 2; ++s) {
        std::vector<double> withId, withoutId, repeated;
        ExamTable& table = *sides[s].table;
        for (int i = 0; i < 21; ++i) {
            Examination exam = bench::laterExamination(1000 + 2 * i, 900);
            Examination plain = bench::laterExamination(1001 + 2 * i, 900);
            plain.examId.clear();
            withoutId.push_back(bench::elapsedMs([&] {
                if (!table.append(plain).ok)
                    std::fprintf(stderr, "save failed: %s\n", qPrintable(table.lastError()));
            }));
            withId.push_back(bench::elapsedMs([&] {
                if (!table.append(exam).ok)
                    std::fprintf(stderr, "save failed: %s\n", qPrintable(table.lastError()));
            }));
            repeated.push_back(bench::elapsedMs([&] {
                const AppendedRows again = table.append(exam);
                if (!again.ok || !again.existing)
                    std::fprintf(stderr, "a repeated save stored again: %s\n", qPrintable(table.lastError()));
            }));
        }
        const double ours = bench::median(withId);
        const double before = bench::median(withoutId);
        const QString where = s == 0 ? QStringLiteral("department") : QStringLiteral("file");
        bench::printRow(where + QStringLiteral(": save with identity check (baseline: without)"), exams, ours, before,
                        "ms", {QStringLiteral("<= 2x baseline"), ours <= 2 * before});
        bench::printRow(where + QStringLiteral(": repeated save found stored (baseline: a save)"), exams,
                        bench::median(repeated), ours, "ms");
    }

    // The bare save copies a stored examination that has no 检查标识, so
    // that the unique index lets its copies in.
    qint64 plainKey = 0;
    sides[0].table->store().exec(QStringLiteral("SELECT max(id) FROM records WHERE %1 = '' AND %2 < 4")
                                     .arg(quoted(schema::kExamId), quoted(schema::kImageIndex)),
                                 {}, [&](const QVariantList& row) { plainKey = row[0].toLongLong(); });
    const QString bareSave = bareSaveSql(sides[0].table->store().fields());
    const double bareSaveMs = medianMs(21, [&] {
        bare.run(QStringLiteral("BEGIN"));
        bare.run(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(0x776f6c616e));
        bare.run(bareSave, {QString::number(plainKey)});
        bare.run(QStringLiteral("COMMIT"));
    });
    rowsFor(QStringLiteral("save with a picture"), save[0], save[1], bareSaveMs, "ms", QStringLiteral("<= 30 ms"),
            save[0] <= 30);

    // An export of about 10,000 examinations (the samples' first 250 days).
    double exportMs[2];
    int written[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        ExamTable* table = sides[s].table.get();
        search::ExcelExport exporter([table] { return table; }, search::processPendingEvents);
        exportMs[s] = medianMs(3, [&] {
            written[s] = exporter.run(search::exportFilter(QDate(2018, 3, 1), QDate(2018, 11, 5), search::kAllDepartments),
                                      work.filePath(QStringLiteral("导出%1.xls").arg(s)))
                             .written;
        });
    }
    int bareExported = 0;
    const double bareExport = medianMs(3, [&] {
        bareExported = bare.run(QStringLiteral("SELECT * FROM records r JOIN record_large l ON l.rid = r.id "
                                               "WHERE r.%1 < 4 AND substr(r.%2, 1, 10) BETWEEN '2018-03-01' AND '2018-11-05' "
                                               "ORDER BY r.id")
                                    .arg(quoted(schema::kImageIndex), quoted(schema::kTime)));
    });
    std::printf("export: %d examinations from the server, %d from the file, %d rows by bare SQL\n", written[0], written[1],
                bareExported);
    rowsFor(QStringLiteral("export of about 10,000"), exportMs[0], exportMs[1], bareExport, "ms", QStringLiteral("<= 2000 ms"),
            exportMs[0] <= 2000 && written[0] == written[1]);

    // Four rooms at once; beside one room saving into the file, and four
    // bare connections saving a copied row each.
    const RoomFigures rooms = roomsSaving(server, 4, 50);
    sides[1].table.reset();
    const RoomFigures alone = roomsSaving(file, 1, 50);
    sides[1].table = bench::openTable(file);
    const double bareRooms = bareRoomsSaving(server, bareSave, 4, 50, plainKey);
    bench::printRow(QStringLiteral("department: four rooms saving, saves per second (baseline: .edb, one room)"), exams,
                    rooms.perSecond, alone.perSecond, "/s", {QStringLiteral(">= 150 /s"), rooms.perSecond >= 150});
    bench::printRow(QStringLiteral("department: four rooms saving, saves per second (baseline: bare SQL)"), exams,
                    rooms.perSecond, bareRooms, "/s");
    bench::printRow(QStringLiteral("department: four rooms saving, slowest save (baseline: .edb, one room)"), exams,
                    rooms.slowestMs, alone.slowestMs, "ms");

    // Deleting the first year; the bare deletion of the same rows first,
    // undone.
    qint64 firstYear = 0;
    qint64 secondYear = 0;
    sides[0].table->store().exec(QStringLiteral("SELECT id FROM records WHERE %1 = -1 ORDER BY id LIMIT 2")
                                     .arg(quoted(schema::kParentIndex)),
                                 {}, [&](const QVariantList& row) { (firstYear ? secondYear : firstYear) = row[0].toLongLong(); });
    const double bareDeletion = bench::elapsedMs([&] {
        const QStringList range = {QString::number(firstYear), QString::number(secondYear - 1)};
        bare.run(QStringLiteral("BEGIN"));
        bare.run(QStringLiteral("DELETE FROM search_entries WHERE year_key = $1"), {range[0]});
        bare.run(QStringLiteral("DELETE FROM record_large WHERE rid BETWEEN $1 AND $2"), range);
        bare.run(QStringLiteral("DELETE FROM records WHERE id BETWEEN $1 AND $2"), range);
        bare.run(QStringLiteral("ROLLBACK"));
    });
    double deletion[2];
    for (int s = 0; s < 2; ++s) {
        deletion[s] = bench::elapsedMs([&] {
            if (!sides[s].table->deleteSubtree(0).ok)
                std::fprintf(stderr, "deletion failed: %s\n", qPrintable(sides[s].table->lastError()));
        });
    }
    rowsFor(QStringLiteral("deleting the first year"), deletion[0], deletion[1], bareDeletion, "ms",
            QStringLiteral("<= 1000 ms"), deletion[0] <= 1000);

    // This run's copy goes (the next run makes its own): the kept one stays.
    for (Side& side : sides)
        side.table.reset();
    Bare(superuserAddress(cluster, QStringLiteral("postgres")))
        .run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kWork));
    return 0;
}
