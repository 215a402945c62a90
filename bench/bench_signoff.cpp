// Corrections and review on a department database of its own server, each
// beside a save measured in the same run, in turns:
//  - 修改: a doctor stores a changed content into an examination (the
//    earlier one kept as a revision);
//  - 审核签名: the reviewer signs it;
//  - an amendment of a signed examination (with 修订原因);
//  - for information, the reviewer's list of what waits (待审核);
// over examinations spread through the whole table, each taken in turn
// with a save of a new examination by the same doctor.
//
//   bench_signoff [--exams N]      default 100,000
#include "bench_database.h"
#include "bench_run.h"
#include "bench_table.h"

#include "../tests/support/pg_cluster.h"

#include "records/database_open.h"
#include "records/sample_generator.h"
#include "records/table_copy.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace wolan;

// Times the doctor's and the reviewer's writes against a PostgreSQL copy of a sample database, so
// the cached file itself takes none of the measured changes. Setup runs in a fixed order: fill the
// server table, add the two accounts, then open one connection for each. Every turn takes one
// stored examination through save, change, signature and amendment, and the medians are printed
// with a budget of twice the save. Any failed action or a failed final check ends with exit code
// 1, while a missed budget only shows in the printed row.
int main(int argc, char** argv)
{
    // Must come before the application object, since Qt picks its platform plugin while
    // constructing it.
    bench::preferOffscreen();
    QGuiApplication app(argc, argv);
    const int exams = bench::intOption(app.arguments(), "--exams", 100000);
    const QString cached = bench::cachedDatabasePath(exams);
    if (!bench::makeDatabase(cached, exams))
        return 1;

    test::PgCluster cluster;
    if (!cluster.start())
        return std::fprintf(stderr, "cannot start the server: %s\n", qPrintable(cluster.error())), 1;
    cluster.usePasswordFileInThisProcess();
    const QString database = test::PgCluster::defaultDatabase();
    {
        std::printf("copying %d examinations to the server ...\n", exams);
        std::fflush(stdout);
        auto from = bench::openTable(cached);
        QString error;
        auto to = from ? ExamTable::createAndOpen(cluster.address(), kExaminationDatabaseName, &error) : nullptr;
        if (!to || !copyTable(*from, *to, &error))
            return std::fprintf(stderr, "cannot copy: %s\n", qPrintable(error)), 1;
        // After a bulk load PostgreSQL has no fresh planner statistics; gathering them here keeps
        // autovacuum from doing that work in the middle of the timings.
        cluster.superuserSql(QStringLiteral("VACUUM ANALYZE"), database);
    }
    // The last argument sets the two accounts apart: true goes to the one that signs below.
    if (!cluster.addDoctor(database, QStringLiteral("bench_doctor"), QStringLiteral("张医生"), false)
        || !cluster.addDoctor(database, QStringLiteral("bench_reviewer"), QStringLiteral("陈主任"), true))
        return std::fprintf(stderr, "cannot add the doctors: %s\n", qPrintable(cluster.error())), 1;
    auto doctor = bench::openTable(cluster.doctorAddress(database, QStringLiteral("bench_doctor")));
    auto reviewer = bench::openTable(cluster.doctorAddress(database, QStringLiteral("bench_reviewer")));
    if (!doctor || !reviewer)
        return 1;

    // Examinations spread through the table, the oldest to the newest.
    std::vector<qint64> patients;
    doctor->forEachRow(RowFields::Tree, [&](const TableRow& row) {
        if (row.image < 4)
            patients.push_back(row.key);
    });
    constexpr int kTurns = 21;
    // With at least 21 keys every turn gets a different examination, and size() - 1 below can't
    // wrap around on an empty list.
    if (patients.size() < size_t(kTurns))
        return std::fprintf(stderr, "too few examinations\n"), 1;

    std::vector<double> saves, changes, signatures, amendments;
    int failures = 0;
    for (int turn = 0; turn < kTurns; ++turn) {
        // Multiplying before dividing spreads the turns evenly and reaches both ends: with 100,000
        // keys, turn 0 takes index 0, turn 1 index 4999 and turn 20 index 99,999.
        const qint64 key = patients[size_t(turn) * (patients.size() - 1) / (kTurns - 1)];
        // Read outside the timed parts, so looking up the row adds nothing to any figure.
        const std::optional<TableRow> stored = doctor->row(doctor->placeOfRow(key).itemIndex);
        if (!stored)
            return std::fprintf(stderr, "no examination at key %lld\n", qlonglong(key)), 1;
        Examination changed = stored->exam;
        // The turn number makes each remark different.
        changed.remark = QStringLiteral("复查 %1").arg(turn);

        saves.push_back(bench::elapsedMs([&] {
            if (!doctor->append(bench::laterExamination(turn, 700)).ok)
                ++failures;
        }));
        // No reason is passed here because the examination is not yet signed in this turn; the
        // signature has to stay between this and the second amend.
        changes.push_back(bench::elapsedMs([&] {
            if (!doctor->amend(key, changed).ok)
                ++failures;
        }));
        signatures.push_back(bench::elapsedMs([&] {
            if (!reviewer->sign(key).ok)
                ++failures;
        }));
        // Alters the content again, otherwise the amendment would store exactly what the change
        // above already did.
        changed.conclusion += QStringLiteral("（补充）");
        amendments.push_back(bench::elapsedMs([&] {
            if (!doctor->amend(key, changed, QStringLiteral("补充诊断")).ok)
                ++failures;
        }));
    }
    if (failures > 0)
        return std::fprintf(stderr, "%d of the measured actions failed: %s\n", failures,
                            qPrintable(doctor->lastError())),
               1;

    // The median of 21 sorted times is the one at index 10, so a few slow outliers don't move it.
    const double save = bench::median(saves);
    const double change = bench::median(changes);
    const double signature = bench::median(signatures);
    const double amendment = bench::median(amendments);
    bench::printRow(QStringLiteral("signoff: 修改 into a stored examination (baseline: a save)"), exams, change, save, "ms",
                    {QStringLiteral("<= 2x baseline"), change <= 2 * save});
    bench::printRow(QStringLiteral("signoff: 审核签名 (baseline: a save)"), exams, signature, save, "ms",
                    {QStringLiteral("<= 2x baseline"), signature <= 2 * save});
    bench::printRow(QStringLiteral("signoff: amendment of a signed examination (baseline: a save)"), exams, amendment, save,
                    "ms", {QStringLiteral("<= 2x baseline"), amendment <= 2 * save});

    std::vector<double> lists;
    QList<qint64> waiting;
    for (int i = 0; i < 3; ++i)
        lists.push_back(bench::elapsedMs([&] {
            if (!reviewer->unsignedKeys(&waiting))
                ++failures;
        }));
    // Each turn adds one examination by its save and signs one, so the list should be no shorter
    // than the count copied at the start.
    if (failures > 0 || waiting.size() < exams)
        return std::fprintf(stderr, "the list of what waits failed (%lld keys)\n", qlonglong(waiting.size())), 1;
    // A baseline of 0 prints as "-", and without a budget the row carries no verdict.
    bench::printRow(QStringLiteral("signoff: 待审核 list of the examinations waiting"), exams, bench::median(lists), 0, "ms");

    // Runs last so that it covers everything the turns wrote.
    const CheckResult check = doctor->check();
    if (!check.ok)
        return std::fprintf(stderr, "the department database fails its check: %s\n", qPrintable(check.problem)), 1;
    return 0;
}
