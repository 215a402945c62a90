// The record database at the size of years of work (100,000 examinations by
// default): login (open + record tree), deleting a year, and the memory of a
// process that has logged in, each beside a baseline measured in the same run.
//
//   bench_records [--exams N] [--db FILE]
//
// The database is made once with the sample generator (as db-gen makes it)
// and kept in the temp folder for later runs.
#include "records/database_open.h"
#include "records/db_check.h"
#include "records/record_tree_model.h"
#include "records/sample_generator.h"
#include "records/schema.h"
#include "records/tree_edit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace wolan;

namespace {

constexpr int kRepeats = 5;

double medianOf(std::vector<double> values)
{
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

// Resident and peak resident memory of this process, in MB.
std::pair<double, double> residentMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    double rss = 0, peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts[0] == "VmRSS:")
                rss = parts[1].toDouble() / 1024;
            if (parts.size() >= 2 && parts[0] == "VmHWM:")
                peak = parts[1].toDouble() / 1024;
        }
    }
    return {rss, peak};
}

bool databaseHolds(const QString& path, int exams)
{
    auto store = RecordStore::open(path, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
    if (!store)
        return false;
    const CheckResult check = checkDatabase(*store);
    return check.ok && check.patients == exams;
}

bool makeDatabase(const QString& path, int exams)
{
    if (QFile::exists(path) && databaseHolds(path, exams))
        return true;
    std::printf("generating %d examinations into %s ...\n", exams, qPrintable(path));
    std::fflush(stdout);
    QString error;
    const double ms = millisecondsOf([&] {
        if (!schema::createDatabase(path, &error))
            return;
        auto store = RecordStore::open(path, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive, &error);
        if (store)
            appendSamples(*store, exams, 1, &error);
    });
    if (!databaseHolds(path, exams)) {
        std::fprintf(stderr, "cannot make the database: %s\n", qPrintable(error));
        return false;
    }
    std::printf("generated in %.1f s\n", ms / 1000);
    return true;
}

// What the login does: open the examination database and build the tree.
// `openMs` gets the part the open took.
double loginMs(const QString& path, const QString& sortPath, int* nodes, double* openMs)
{
    QElapsedTimer clock;
    clock.start();
    OpenOutcome outcome = openExaminationDatabase(path, sortPath, {});
    *openMs = clock.nsecsElapsed() / 1e6;
    if (outcome.status != OpenOutcome::Opened)
        return -1;
    RecordTreeModel model;
    model.build(*outcome.store);
    *nodes = model.nodeCount();
    const double ms = clock.nsecsElapsed() / 1e6;
    // Closing is not part of the login.
    outcome.store.reset();
    return ms;
}

// The least any login must do: open the file with SQLite and step through
// the four tree columns in table order.
double bareReadMs(const QString& path, int* rows)
{
    return millisecondsOf([&] {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return;
        }
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT \"父项索引\", \"项目名称\", \"图片索引\", \"选中图片索引\" FROM records ORDER BY id",
                           -1, &statement, nullptr);
        long long sum = 0;
        int n = 0;
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            sum += sqlite3_column_int(statement, 0) + sqlite3_column_int(statement, 2) + sqlite3_column_int(statement, 3);
            sum += sqlite3_column_bytes(statement, 1) + (sqlite3_column_text(statement, 1) != nullptr);
            ++n;
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        *rows = sum >= 0 ? n : 0;
    });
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
        year.last = schema::lastNodeOfSubtree(*store, 0, -1);
    }
    return year;
}

// Deleting the year as the record tree's menu does, on a copy.
double deleteYearMs(const QString& master, const QString& copy, const YearRows& year, bool* ok)
{
    QFile::remove(copy);
    QFile::copy(master, copy);
    OpenOutcome outcome = openExaminationDatabase(copy, QString(), {});
    if (outcome.status != OpenOutcome::Opened)
        return -1;
    SubtreeDeletion deletion;
    const double ms = millisecondsOf([&] { deletion = deleteSubtree(*outcome.store, year.first); });
    *ok = deletion.ok && deletion.last == year.last && checkDatabase(*outcome.store).ok;
    return ms;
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

// Child process: log in, show the tree collapsed, report the memory.
int loginAndReportMemory(const QString& path, bool withDatabase)
{
    std::unique_ptr<RecordStore> store;
    RecordTreeModel model;
    if (withDatabase) {
        OpenOutcome outcome = openExaminationDatabase(path, QString(), {});
        if (outcome.status != OpenOutcome::Opened)
            return 1;
        store = std::move(outcome.store);
        model.build(*store);
    }
    QTreeView view;
    view.setModel(&model);
    view.resize(300, 600);
    view.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const auto [rss, peak] = residentMemory();
    std::printf("%.1f %.1f %d\n", rss, peak, model.nodeCount());
    return 0;
}

std::pair<double, double> memoryOfChild(const QString& program, const QString& path, bool withDatabase)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(program, {withDatabase ? QStringLiteral("--memory-after-login") : QStringLiteral("--memory-empty-window"), path});
    child.waitForFinished(300000);
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || parts.size() < 2)
        return {-1, -1};
    return {parts[0].toDouble(), parts[1].toDouble()};
}

void printRow(const char* figure, const QString& ours, const QString& baseline, const QString& ratio,
              const QString& budget, bool within)
{
    std::printf("%-34s %12s %14s %8s  %-26s %s\n", figure, qPrintable(ours), qPrintable(baseline), qPrintable(ratio),
                qPrintable(budget), within ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--memory-after-login"))
        return loginAndReportMemory(args[1], true);
    if (args.size() == 2 && args[0] == QLatin1String("--memory-empty-window"))
        return loginAndReportMemory(args[1], false);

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
    if (path.isEmpty()) {
        const QString folder = QDir::tempPath() + QStringLiteral("/wolan-bench");
        QDir().mkpath(folder);
        path = folder + QStringLiteral("/records-%1.edb").arg(exams);
    }
    if (!makeDatabase(path, exams))
        return 1;
    QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("copy.edb"));
    const QString sortPath = work.filePath(QStringLiteral("排序库.edb"));

    // Login and bare read, alternated so both see the same warm file cache.
    std::vector<double> login, opening, bare;
    int nodes = 0, rows = 0;
    double openMs = 0;
    loginMs(path, sortPath, &nodes, &openMs);
    bareReadMs(path, &rows);
    for (int i = 0; i < kRepeats; ++i) {
        login.push_back(loginMs(path, sortPath, &nodes, &openMs));
        opening.push_back(openMs);
        bare.push_back(bareReadMs(path, &rows));
    }
    if (nodes != rows || rows == 0) {
        std::fprintf(stderr, "the tree has %d nodes for %d rows\n", nodes, rows);
        return 1;
    }

    const YearRows year = firstYear(path);
    std::vector<double> deletion, bareDeletion;
    bool deleted = true;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        deletion.push_back(deleteYearMs(path, copy, year, &ok));
        deleted = deleted && ok;
        bareDeletion.push_back(bareDeleteMs(path, copy, year));
    }
    if (!deleted) {
        std::fprintf(stderr, "the year was not deleted as expected\n");
        return 1;
    }

    const auto [rss, peak] = memoryOfChild(QCoreApplication::applicationFilePath(), path, true);
    const auto [floorRss, floorPeak] = memoryOfChild(QCoreApplication::applicationFilePath(), path, false);

    const double loginMedian = medianOf(login), bareMedian = medianOf(bare);
    const double deleteMedian = medianOf(deletion), bareDeleteMedian = medianOf(bareDeletion);
    std::printf("\nrecords: %d examinations, %d rows, %.0f MB file; first year rows %d to %d; median of %d runs\n",
                exams, rows, QFileInfo(path).size() / 1048576.0, year.first, year.last, kRepeats);
    std::printf("%-34s %12s %14s %8s  %-26s\n", "figure", "ours", "baseline", "ratio", "budget");
    printRow("login (open + tree)", QStringLiteral("%1 ms").arg(loginMedian, 0, 'f', 1),
             QStringLiteral("%1 ms").arg(bareMedian, 0, 'f', 1), QStringLiteral("%1x").arg(loginMedian / bareMedian, 0, 'f', 2),
             QStringLiteral("<= 1000 ms and <= 5x"), loginMedian <= 1000 && loginMedian <= 5 * bareMedian);
    printRow("delete the first year", QStringLiteral("%1 ms").arg(deleteMedian, 0, 'f', 1),
             QStringLiteral("%1 ms").arg(bareDeleteMedian, 0, 'f', 1),
             QStringLiteral("%1x").arg(deleteMedian / bareDeleteMedian, 0, 'f', 2), QStringLiteral("<= 1000 ms"),
             deleteMedian <= 1000);
    printRow("resident memory after login", QStringLiteral("%1 MB").arg(rss, 0, 'f', 1),
             QStringLiteral("%1 MB").arg(floorRss, 0, 'f', 1), QStringLiteral("%1x").arg(rss / floorRss, 0, 'f', 2),
             QStringLiteral("<= 300 MB"), rss > 0 && rss <= 300);
    std::printf("  (login: %.1f ms of it opening the database, %.1f ms building the tree of %d nodes;\n",
                medianOf(opening), loginMedian - medianOf(opening), nodes);
    std::printf("   peak resident memory %.1f MB after login, %.1f MB for the empty window;\n"
                "   baselines: bare sqlite3 read of the four tree columns, bare sqlite3 DELETE of the same rows\n"
                "   without renumbering or giving space back, the same window showing an empty tree)\n",
                peak, floorPeak);
    return 0;
}
