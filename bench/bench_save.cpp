// One "记录备案" with a picture into a database of years of work (100,000
// examinations by default): the median time of a whole save (picture
// through the working files as a quality-75 JPEG, the year/month decision,
// the rows in one transaction with its durable commit) beside a baseline,
// the bare SQLite insert of the same rows in one transaction on the same
// file.
//
//   bench_save [--exams N] [--saves N] [--db FILE]
#include "records/record_saving.h"
#include "records/sample_generator.h"
#include "records/schema.h"

#include "bench_database.h"
#include "bench_run.h"
#include "bench_table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace wolan;

namespace {

Examination examinationOn(const QDate& day, int serial)
{
    Examination exam;
    exam.name = QStringLiteral("测试%1").arg(serial);
    exam.setSexCaption(serial % 2 ? QStringLiteral("男") : QStringLiteral("女"));
    exam.age = QStringLiteral("45");
    exam.setAgeUnitCaption(QStringLiteral("岁"));
    exam.setAddressCaption(QStringLiteral("住院号"));
    exam.address = QStringLiteral("2031%1").arg(serial, 4, 10, QLatin1Char('0'));
    exam.department = QStringLiteral("内科");
    exam.referrer = QStringLiteral("李医生");
    exam.examiner = QStringLiteral("王医生");
    exam.findings = QStringLiteral("肝脏大小形态正常，包膜光滑，实质回声均匀。\r\n胆囊大小正常，壁光滑。");
    exam.conclusion = QStringLiteral("肝胆未见明显异常");
    exam.remark = QStringLiteral("请结合临床");
    exam.time = QDateTime(day, QTime(9, serial % 60));
    return exam;
}

// The least any save must do: one transaction inserting the patient row
// (small fields and long fields with the JPEG bytes), committed durably.
bool bareInsert(sqlite3* db, const QByteArray& jpeg, qint64 number, int index)
{
    auto run = [db](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    if (!run("BEGIN"))
        return false;
    sqlite3_stmt* small = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO records (\"项目编号\", \"项目索引\", \"父项索引\", \"图片索引\", \"选中图片索引\", "
                       "\"项目名称\", \"姓名\", \"性别\", \"年龄\", \"时间\") VALUES (?, ?, ?, 0, 1, ?, ?, 1, '45', ?)",
                       -1, &small, nullptr);
    sqlite3_bind_int64(small, 1, number);
    sqlite3_bind_int(small, 2, index);
    sqlite3_bind_int(small, 3, index - 1);
    sqlite3_bind_text(small, 4, "3—测试", -1, SQLITE_STATIC);
    sqlite3_bind_text(small, 5, "测试", -1, SQLITE_STATIC);
    sqlite3_bind_text(small, 6, "2031-02-03T09:00:00", -1, SQLITE_STATIC);
    bool ok = sqlite3_step(small) == SQLITE_DONE;
    sqlite3_finalize(small);
    sqlite3_stmt* large = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO record_large (rid, \"描述\", \"诊断\", \"备注\", \"图象\") VALUES (?, ?, ?, ?, ?)",
                       -1, &large, nullptr);
    sqlite3_bind_int64(large, 1, sqlite3_last_insert_rowid(db));
    sqlite3_bind_text(large, 2, "肝脏大小形态正常，包膜光滑，实质回声均匀。", -1, SQLITE_STATIC);
    sqlite3_bind_text(large, 3, "肝胆未见明显异常", -1, SQLITE_STATIC);
    sqlite3_bind_text(large, 4, "请结合临床", -1, SQLITE_STATIC);
    sqlite3_bind_blob(large, 5, jpeg.constData(), int(jpeg.size()), SQLITE_STATIC);
    ok = ok && sqlite3_step(large) == SQLITE_DONE;
    sqlite3_finalize(large);
    return run(ok ? "COMMIT" : "ROLLBACK") && ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int exams = bench::intOption(args, "--exams", 100000);
    const int saves = bench::intOption(args, "--saves", 41);
    const QString path = bench::benchmarkDatabase(bench::textOption(args, "--db"), exams);
    if (path.isEmpty())
        return 1;

    QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("copy.edb"));
    const QImage canvas = bench::reportPicture();
    const PictureFiles files{work.filePath(QStringLiteral("临时图片.bmp")), work.filePath(QStringLiteral("临时图片.jpg"))};

    // Our save, as the window runs it, on a copy of the database.
    std::vector<double> ours;
    QByteArray jpeg;
    {
        QFile::copy(path, copy);
        auto store = RecordStore::open(copy, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
        if (!store)
            return 1;
        const int rowsBefore = store->recordCount();
        ExamTable table(*store);
        for (int i = 0; i < saves; ++i) {
            // Most saves go under the same month; every tenth starts a new one.
            const QDate day = QDate(2031, 1 + i / 10, 1 + i % 10);
            QElapsedTimer clock;
            clock.start();
            const SaveOutcome outcome = saveExamination(table, examinationOn(day, i), canvas, files);
            ours.push_back(clock.nsecsElapsed() / 1e6);
            if (!outcome.rows.ok)
                return 1;
        }
        jpeg = store->read(schema::kPicture).toByteArray();
        std::printf("rows before %d, after %d; picture %lld bytes\n", rowsBefore, store->recordCount(),
                    static_cast<long long>(jpeg.size()));
    }

    // Baseline: the bare insert of a patient row with the same JPEG, on a
    // fresh copy with the same journal and durability settings.
    std::vector<double> bare;
    {
        QFile::remove(copy);
        QFile::copy(path, copy);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(copy).constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA locking_mode=EXCLUSIVE", nullptr,
                     nullptr, nullptr);
        qint64 number = 0;
        sqlite3_stmt* max = nullptr;
        sqlite3_prepare_v2(db, "SELECT max(\"项目编号\"), count(*) FROM records", -1, &max, nullptr);
        sqlite3_step(max);
        number = sqlite3_column_int64(max, 0);
        int index = sqlite3_column_int(max, 1);
        sqlite3_finalize(max);
        for (int i = 0; i < saves; ++i) {
            QElapsedTimer clock;
            clock.start();
            if (!bareInsert(db, jpeg, ++number, index++))
                return 1;
            bare.push_back(clock.nsecsElapsed() / 1e6);
        }
        sqlite3_close(db);
    }

    const double saveMs = bench::median(ours);
    std::printf("save with a picture into %d examinations, medians of %d saves\n", exams, saves);
    bench::printRow(QStringLiteral("save with a picture (记录备案)"), exams, saveMs, bench::median(bare), "ms",
                    {QStringLiteral("<= 50 ms"), saveMs <= 50});
    std::printf("  baseline: bare SQLite insert of the patient row with the same JPEG, durable commit\n");
    return 0;
}
