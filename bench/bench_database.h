#pragma once
// The sample database of a given size, made once with the sample generator
// (as db-gen makes it) and kept in the temp folder for later runs and for
// the other benchmarks.
#include "records/database_open.h"
#include "records/exam_table.h"
#include "records/migrations.h"
#include "records/sample_generator.h"
#include "records/schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace wolan::bench {

inline QString cachedDatabasePath(int exams)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/wolan-bench");
    QDir().mkpath(folder);
    // One file per schema version: programs of two versions on one machine
    // would otherwise each make the other's sample again.
    return folder + QStringLiteral("/records-%1-schema%2.edb").arg(exams).arg(migrations::kCurrentVersion);
}

inline bool databaseHolds(const QString& path, int exams)
{
    auto store = RecordStore::open(path, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
    if (!store)
        return false;
    const CheckResult check = ExamTable(*store).check();
    return check.ok && check.patients == exams;
}

// False when the file could not be made as asked.
inline bool makeDatabase(const QString& path, int exams)
{
    if (QFile::exists(path) && databaseHolds(path, exams))
        return true;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    std::printf("generating %d examinations into %s ...\n", exams, qPrintable(path));
    std::fflush(stdout);
    QString error;
    QElapsedTimer clock;
    clock.start();
    if (schema::createDatabase(path, &error)) {
        auto store = RecordStore::open(path, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive, &error);
        if (store) {
            ExamTable table(*store);
            appendSamples(table, exams, 1, &error);
        }
    }
    if (!databaseHolds(path, exams)) {
        std::fprintf(stderr, "cannot make the database: %s\n", qPrintable(error));
        return false;
    }
    std::printf("generated in %.1f s\n", clock.elapsed() / 1000.0);
    return true;
}

// The database a benchmark runs on: `given` (its --db option) or else the
// cached sample, made when it does not hold `exams` examinations. Empty
// when it cannot be made.
inline QString benchmarkDatabase(const QString& given, int exams)
{
    const QString path = given.isEmpty() ? cachedDatabasePath(exams) : given;
    if (!makeDatabase(path, exams)) {
        std::fprintf(stderr, "cannot make the database %s\n", qPrintable(path));
        return {};
    }
    return path;
}

// An examination database opened as the window opens it (an older schema
// is not upgraded); null, with the reason on stderr, when it cannot be.
inline std::unique_ptr<ExamTable> openTable(const QString& path)
{
    OpenOutcome outcome = openExaminationDatabase(path, QString(), OpenCallbacks {});
    if (outcome.status != OpenOutcome::Opened) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(outcome.error));
        return nullptr;
    }
    return std::move(outcome.table);
}

// Examinations dated after every sample, with the sample picture; `seed`
// keeps two benchmarks' examinations apart.
inline Examination laterExamination(int serial, quint32 seed)
{
    SampleGenerator generator(seed + quint32(serial));
    Examination exam = generator.next();
    exam.time = QDateTime(QDate(2099, 1, 1), QTime(8, 0)).addSecs(serial * 60);
    return exam;
}

} // namespace wolan::bench
