// The department database on a PostgreSQL server of its own, each figure
// beside the same figure on the ".edb" file holding the same examinations,
// measured in the same run:
//  - login: open and build the record tree;
//  - a save with a picture; on the server, a save with the identity check
//    beside one without (as saves were before identities) and a repeated
//    save that finds its row;
//  - a keyword search over all items;
//  - an export of about 10,000 examinations;
//  - deleting the first year;
//  - four rooms saving at once: saves per second and the slowest save
//    (beside one room saving into the file).
//
//   bench_department [--exams N]      default 100,000
#include "bench_database.h"
#include "bench_run.h"
#include "bench_table.h"

#include "../tests/support/pg_cluster.h"

#include "records/database_open.h"
#include "records/record_tree_model.h"
#include "records/table_copy.h"
#include "search/excel_export.h"
#include "search/record_search.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace wolan;

namespace {

double medianMs(int repeats, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i)
        times.push_back(bench::elapsedMs(work));
    return bench::median(times);
}

std::unique_ptr<ExamTable> openTable(const QString& path)
{
    OpenOutcome outcome = openExaminationDatabase(path, QString(), OpenCallbacks {});
    if (outcome.status != OpenOutcome::Opened) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(outcome.error));
        return nullptr;
    }
    return std::move(outcome.table);
}

// Examinations dated after every sample, with the sample picture.
Examination laterExamination(int serial)
{
    SampleGenerator generator(900 + quint32(serial));
    Examination exam = generator.next();
    exam.time = QDateTime(QDate(2099, 1, 1), QTime(8, 0)).addSecs(serial * 60);
    return exam;
}

struct RoomFigures {
    double perSecond = 0;
    double slowestMs = 0;
};

// `rooms` threads, each with its own connection, saving `each` examinations.
RoomFigures roomsSaving(const QString& path, int rooms, int each)
{
    std::vector<std::unique_ptr<ExamTable>> tables;
    for (int i = 0; i < rooms; ++i) {
        auto table = openTable(path);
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

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QGuiApplication app(argc, argv);
    const int exams = bench::intOption(app.arguments(), "--exams", 100000);
    const QString cached = bench::cachedDatabasePath(exams);
    if (!bench::makeDatabase(cached, exams))
        return 1;
    // The file is changed below: a copy of it.
    QTemporaryDir work;
    const QString file = work.filePath(QStringLiteral("科室.edb"));
    if (!QFile::copy(cached, file))
        return std::fprintf(stderr, "cannot copy the sample\n"), 1;

    test::PgCluster cluster;
    if (!cluster.start())
        return std::fprintf(stderr, "cannot start the server: %s\n", qPrintable(cluster.error())), 1;
    cluster.usePasswordFileInThisProcess();
    const QString server = cluster.address();
    {
        std::printf("copying %d examinations to the server ...\n", exams);
        std::fflush(stdout);
        auto from = openTable(file);
        QString error;
        auto to = from ? ExamTable::createAndOpen(server, kExaminationDatabaseName, &error) : nullptr;
        QElapsedTimer clock;
        clock.start();
        if (!to || !copyTable(*from, *to, &error))
            return std::fprintf(stderr, "cannot copy: %s\n", qPrintable(error)), 1;
        cluster.superuserSql(QStringLiteral("VACUUM ANALYZE"), cluster.defaultDatabase());
        std::printf("copied in %.1f s\n", clock.elapsed() / 1000.0);
    }

    struct Side {
        QString path;
        std::unique_ptr<ExamTable> table;
    } sides[2] = {{server, nullptr}, {file, nullptr}};

    // Login: open and build the tree.
    double login[2];
    for (int s = 0; s < 2; ++s) {
        login[s] = medianMs(5, [&] {
            auto table = openTable(sides[s].path);
            RecordTreeModel model;
            if (!table || !model.build(*table))
                std::fprintf(stderr, "login failed\n");
        });
    }
    bench::printRow(QStringLiteral("department: login (open + tree)"), exams, login[0], login[1], "ms",
                    {QStringLiteral("<= 1000 ms"), login[0] <= 1000});

    for (Side& side : sides)
        side.table = openTable(side.path);
    if (!sides[0].table || !sides[1].table)
        return 1;

    // A save with a picture.
    double save[2];
    for (int s = 0; s < 2; ++s) {
        int serial = 0;
        save[s] = medianMs(21, [&] {
            if (!sides[s].table->append(laterExamination(serial++)).ok)
                std::fprintf(stderr, "save failed: %s\n", qPrintable(sides[s].table->lastError()));
        });
    }
    bench::printRow(QStringLiteral("department: save with a picture"), exams, save[0], save[1], "ms",
                    {QStringLiteral("<= 50 ms"), save[0] <= 50});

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
            Examination exam = laterExamination(1000 + 2 * i);
            Examination plain = laterExamination(1001 + 2 * i);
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

    // A keyword over all items.
    double keyword[2];
    int matches[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        ExamTable* table = sides[s].table.get();
        search::RecordSearch searching([table] { return table; }, search::processPendingEvents);
        const search::SearchInput input {{}, {}, {}, QStringLiteral("囊肿"), {}, search::Scope::AllItems};
        keyword[s] = medianMs(3, [&] { matches[s] = searching.run(input, [](const search::SearchResult&) {}).matches; });
    }
    std::printf("keyword \"囊肿\": %d matches on the server, %d in the file\n", matches[0], matches[1]);
    bench::printRow(QStringLiteral("department: keyword \"囊肿\", all items"), exams, keyword[0], keyword[1], "ms",
                    {QStringLiteral("<= 2000 ms"), keyword[0] <= 2000 && matches[0] == matches[1]});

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
    std::printf("export: %d examinations from the server, %d from the file\n", written[0], written[1]);
    bench::printRow(QStringLiteral("department: export of about 10,000"), exams, exportMs[0], exportMs[1], "ms",
                    {QStringLiteral("<= 3000 ms"), exportMs[0] <= 3000 && written[0] == written[1]});

    // Four rooms at once; the baseline is one room saving into the file.
    const RoomFigures rooms = roomsSaving(server, 4, 50);
    sides[1].table.reset();
    const RoomFigures alone = roomsSaving(file, 1, 50);
    sides[1].table = openTable(file);
    bench::printRow(QStringLiteral("department: four rooms saving, saves per second"), exams, rooms.perSecond,
                    alone.perSecond, "/s");
    bench::printRow(QStringLiteral("department: four rooms saving, slowest save"), exams, rooms.slowestMs, alone.slowestMs,
                    "ms");

    // Deleting the first year.
    double deletion[2];
    for (int s = 0; s < 2; ++s) {
        deletion[s] = bench::elapsedMs([&] {
            if (!sides[s].table->deleteSubtree(0).ok)
                std::fprintf(stderr, "deletion failed: %s\n", qPrintable(sides[s].table->lastError()));
        });
    }
    bench::printRow(QStringLiteral("department: deleting the first year"), exams, deletion[0], deletion[1], "ms",
                    {QStringLiteral("<= 2000 ms"), deletion[0] <= 2000});
    const CheckResult check = sides[0].table->check();
    if (!check.ok)
        return std::fprintf(stderr, "the department database fails its check: %s\n", qPrintable(check.problem)), 1;
    return 0;
}
