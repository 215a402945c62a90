// The record database at the size of years of work (100,000 examinations by
// default): login (open + record tree), deleting a year, and the memory of a
// process that has logged in, each beside a baseline measured in the same run.
//
//   bench_records [--exams N] [--db FILE]
//
// The database is made once with the sample generator (as db-gen makes it)
// and kept in the temp folder for later runs. A workstation logs in once per
// start, so the login is measured in fresh processes, each logging in once,
// against fresh processes doing the bare read; each also reports its memory
// with the tree (or an empty one) shown in a view.
#include "records/database_open.h"
#include "records/exam_table.h"
#include "records/record_tree_model.h"
#include "records/sample_generator.h"
#include "records/schema.h"
#include "records/table_upkeep.h"

#include "bench_database.h"
#include "bench_memory.h"
#include "bench_table.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace wolan;

namespace {

constexpr int kRepeats = 5;

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The least any login must do: open the file with SQLite and step through
// the four tree columns in table order.
int bareRead(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT \"父项索引\", \"项目名称\", \"图片索引\", \"选中图片索引\" FROM records ORDER BY id",
                       -1, &statement, nullptr);
    long long sum = 0;
    int rows = 0;
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        sum += sqlite3_column_int(statement, 0) + sqlite3_column_int(statement, 2) + sqlite3_column_int(statement, 3);
        sum += sqlite3_column_bytes(statement, 1) + (sqlite3_column_text(statement, 1) != nullptr);
        ++rows;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return sum >= 0 ? rows : -1;
}

// Child process: log in once as the login page does (or do the bare read),
// show the tree collapsed (or an empty one), then log in a second time in
// the same process. Prints: first ms, its minor page faults, open ms, rows,
// resident MB, peak MB, second ms.
int measureInChild(const QString& path, bool login)
{
    std::unique_ptr<ExamTable> store;
    RecordTreeModel model;
    int rows = 0;
    double openMs = 0;
    const long faultsBefore = minorFaults();
    const double firstMs = millisecondsOf([&] {
        if (!login) {
            rows = bareRead(path);
            return;
        }
        QElapsedTimer clock;
        clock.start();
        OpenOutcome outcome = openExaminationDatabase(path, QString(), {});
        openMs = clock.nsecsElapsed() / 1e6;
        if (outcome.status != OpenOutcome::Opened)
            return;
        store = std::move(outcome.table);
        model.build(*store);
        rows = model.nodeCount();
    });
    const long faults = minorFaults() - faultsBefore;
    if (rows <= 0)
        return 1;

    QTreeView view;
    view.setModel(&model);
    view.resize(300, 600);
    view.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const auto [rss, peak] = residentMemory();

    // A second login in the same process, the first one closed.
    double secondMs = 0;
    if (login) {
        store.reset();
        RecordTreeModel again;
        secondMs = millisecondsOf([&] {
            OpenOutcome outcome = openExaminationDatabase(path, QString(), {});
            if (outcome.status == OpenOutcome::Opened)
                again.build(*outcome.table);
        });
    } else {
        secondMs = millisecondsOf([&] { bareRead(path); });
    }
    std::printf("%.3f %ld %.3f %d %.1f %.1f %.3f\n", firstMs, faults, openMs, rows, rss, peak, secondMs);
    return 0;
}

struct ChildFigures {
    std::vector<double> first, faults, open, rss, peak, second;
    int rows = 0;
};

// One fresh process measuring; its figures are added to `figures`.
bool runChild(const QString& program, const QString& path, bool login, ChildFigures* figures)
{
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(program, {login ? QStringLiteral("--login-once") : QStringLiteral("--bare-read-once"), path});
        child.waitForFinished(300000);
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || parts.size() != 7)
            return false;
        figures->first.push_back(parts[0].toDouble());
        figures->faults.push_back(parts[1].toDouble());
        figures->open.push_back(parts[2].toDouble());
        figures->rows = parts[3].toInt();
        figures->rss.push_back(parts[4].toDouble());
        figures->peak.push_back(parts[5].toDouble());
        figures->second.push_back(parts[6].toDouble());
    }
    return true;
}

struct YearRows {
    int first = -1;
    int last = -1;
};

// The first year: its deletion renumbers every later row.
YearRows firstYear(const QString& path)
{
    YearRows year;
    auto store = RecordStore::open(path, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
    if (store && store->recordCount() > 0) {
        year.first = 0;
        year.last = ExamTable(*store).lastOfSubtree(0, -1);
    }
    return year;
}

// Deleting the year as the record tree's menu does, on a copy.
double deleteYearMs(const QString& master, const QString& copy, const YearRows& year, bool* ok, double* tidyMs)
{
    QFile::remove(copy);
    QFile::copy(master, copy);
    OpenOutcome outcome = openExaminationDatabase(copy, QString(), {});
    if (outcome.status != OpenOutcome::Opened)
        return -1;
    SubtreeDeletion deletion;
    const double ms = millisecondsOf([&] { deletion = outcome.table->deleteSubtree(year.first); });
    // The space and the year's index part go back afterwards, at idle.
    if (tidyMs) {
        *tidyMs = millisecondsOf([&] {
            for (int steps = 0; steps < 1000000 && outcome.table->tidy(TableUpkeep::kPagesPerStep); ++steps) {
            }
        });
    }
    *ok = deletion.ok && deletion.last == year.last && outcome.table->check().ok;
    return ms;
}

// The file's size in MB with and without the search index (its pages as
// the dbstat table counts them).
std::pair<double, double> fileSizes(const QString& path)
{
    sqlite3* db = nullptr;
    double all = 0, index = 0;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT sum(pgsize), sum(CASE WHEN name LIKE 'search_index%' THEN pgsize ELSE 0 END) FROM dbstat",
                               -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW) {
            all = sqlite3_column_double(statement, 0) / 1048576.0;
            index = sqlite3_column_double(statement, 1) / 1048576.0;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return {all, all - index};
}

// The same rows deleted with bare SQLite in one transaction, nothing
// renumbered and no space given back: the floor of any deletion.
double bareDeleteMs(const QString& master, const QString& copy, const YearRows& year)
{
    QFile::remove(copy);
    QFile::copy(master, copy);
    return millisecondsOf([&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const QByteArray ids = QStringLiteral("SELECT id FROM records WHERE \"项目索引\" BETWEEN %1 AND %2")
                                   .arg(year.first).arg(year.last).toUtf8();
        sqlite3_exec(db, ("DELETE FROM record_large WHERE rid IN (" + ids + ")").constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, ("DELETE FROM records WHERE id IN (" + ids + ")").constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--login-once"))
        return measureInChild(args[1], true);
    if (args.size() == 2 && args[0] == QLatin1String("--bare-read-once"))
        return measureInChild(args[1], false);

    int exams = 100000;
    QString path;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--exams"))
            exams = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--db"))
            path = args[i + 1];
    }
    if (exams <= 0) {
        std::fprintf(stderr, "usage: bench_records [--exams N] [--db FILE]\n");
        return 2;
    }
    if (path.isEmpty())
        path = bench::cachedDatabasePath(exams);
    if (!bench::makeDatabase(path, exams))
        return 1;

    // Fresh processes, alternately, so both see the same warm file cache.
    const QString self = QCoreApplication::applicationFilePath();
    ChildFigures login, bare;
    bareRead(path);
    for (int i = 0; i < kRepeats; ++i) {
        if (!runChild(self, path, true, &login) || !runChild(self, path, false, &bare)) {
            std::fprintf(stderr, "a measuring process failed\n");
            return 1;
        }
    }
    if (login.rows != bare.rows) {
        std::fprintf(stderr, "the tree has %d nodes for %d rows\n", login.rows, bare.rows);
        return 1;
    }

    QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("copy.edb"));
    const YearRows year = firstYear(path);
    std::vector<double> deletion, bareDeletion, upkeep;
    bool deleted = true;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        double tidyMs = 0;
        deletion.push_back(deleteYearMs(path, copy, year, &ok, &tidyMs));
        upkeep.push_back(tidyMs);
        deleted = deleted && ok;
        bareDeletion.push_back(bareDeleteMs(path, copy, year));
    }
    if (!deleted) {
        std::fprintf(stderr, "the year was not deleted as expected\n");
        return 1;
    }

    const double loginMs = medianOf(login.first), bareMs = medianOf(bare.first);
    const double againMs = medianOf(login.second), bareAgainMs = medianOf(bare.second);
    const double deleteMs = medianOf(deletion), bareDeleteMedian = medianOf(bareDeletion);
    const double rss = medianOf(login.rss), floorRss = medianOf(bare.rss);
    std::printf("\nrecords: %d examinations, %d rows, %.0f MB file; first year rows %d to %d; medians of %d runs\n",
                exams, login.rows, QFileInfo(path).size() / 1048576.0, year.first, year.last, kRepeats);
    bench::printRow(QStringLiteral("login, fresh process (open + tree)"), exams, loginMs, bareMs, "ms",
                    {QStringLiteral("<= 500 ms"), loginMs <= 500});
    bench::printRow(QStringLiteral("login again in the same process"), exams, againMs, bareAgainMs, "ms");
    bench::printRow(QStringLiteral("delete the first year"), exams, deleteMs, bareDeleteMedian, "ms",
                    {QStringLiteral("<= 500 ms"), deleteMs <= 500});
    bench::printRow(QStringLiteral("upkeep after it, at idle (space, index part)"), exams, medianOf(upkeep),
                    bareDeleteMedian, "ms");
    bench::printRow(QStringLiteral("resident memory after login (tree view)"), exams, rss, floorRss, "MB",
                    {QStringLiteral("<= 150 MB"), rss > 0 && rss <= 150});
    const auto [withIndex, withoutIndex] = fileSizes(path);
    bench::printRow(QStringLiteral("file size with the search index (baseline: without)"), exams, withIndex,
                    withoutIndex, "MB");
    std::printf("  login: %.1f ms opening, %.1f ms building the tree; %.0f minor page faults against %.0f for the bare read\n",
                medianOf(login.open), loginMs - medianOf(login.open), medianOf(login.faults), medianOf(bare.faults));
    std::printf("  peak resident memory %.1f MB after login, %.1f MB with an empty tree\n", medianOf(login.peak),
                medianOf(bare.peak));
    std::printf("  baselines: bare sqlite3 read of the four tree columns (fresh process, then again), bare sqlite3\n"
                "  DELETE of the same rows without renumbering or giving space back, the same window with an empty tree\n"
                "  (the upkeep is set against that DELETE too)\n");
    return 0;
}
