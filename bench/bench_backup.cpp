// The backup of the examination database file (100,000 examinations by
// default): the time of a backup (SQLite's online backup into a temporary
// file, flushed and renamed) beside a plain copy of the same file flushed
// the same way, in the same run; and the median time of a save (记录备案
// with a picture) while backups run back to back on their own thread
// beside the same saves with no backup running.
//
//   bench_backup [--exams N] [--saves N] [--db FILE]
#include "platform/database_backup.h"
#include "records/record_saving.h"

#include "bench_database.h"
#include "bench_run.h"
#include "bench_table.h"

#include <QGuiApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace wolan;

namespace {

// A plain copy flushed to disk: what any file copy must at least do.
bool plainCopy(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// The time of `work` in ms; -1 when it failed.
double timedMs(const std::function<bool()>& work)
{
    bool ok = false;
    const double ms = bench::elapsedMs([&] { ok = work(); });
    return ok ? ms : -1;
}

Examination examination(int serial)
{
    Examination exam;
    exam.name = QStringLiteral("备份测试%1").arg(serial);
    exam.setSexCaption(serial % 2 ? QStringLiteral("男") : QStringLiteral("女"));
    exam.age = QStringLiteral("45");
    exam.setAgeUnitCaption(QStringLiteral("岁"));
    exam.department = QStringLiteral("内科");
    exam.findings = QStringLiteral("肝脏大小形态正常，包膜光滑，实质回声均匀。");
    exam.conclusion = QStringLiteral("肝胆未见明显异常");
    exam.time = QDateTime(QDate(2031, 3, 1 + serial % 28), QTime(9, serial % 60));
    return exam;
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int exams = bench::intOption(args, "--exams", 100000);
    const int saves = bench::intOption(args, "--saves", 21);
    const QString path = bench::benchmarkDatabase(bench::textOption(args, "--db"), exams);
    if (path.isEmpty())
        return 1;
    // The copies go beside the sample, on the same disk.
    QTemporaryDir work(QFileInfo(path).absolutePath() + QStringLiteral("/bench-backup-XXXXXX"));
    const QString backup = work.filePath(QStringLiteral("backup.edb"));
    const QString plain = work.filePath(QStringLiteral("plain.edb"));
    const qint64 bytes = QFileInfo(path).size();

    // Alternating, three of each; medians. The budget allows for the page
    // by page copy through SQLite (4 KB reads and writes) that makes the
    // backup one snapshot, where a plain copy moves the file in bulk.
    std::vector<double> ours, copies;
    for (int i = 0; i < 3; ++i) {
        QString error;
        const double b = timedMs([&] { return backupDatabaseFile(path, backup, &error); });
        if (b < 0) {
            std::fprintf(stderr, "backup failed: %s\n", qPrintable(error));
            return 1;
        }
        ours.push_back(b);
        const double c = timedMs([&] { return plainCopy(path, plain); });
        if (c < 0)
            return 1;
        copies.push_back(c);
        QFile::remove(plain);
    }
    if (QFileInfo(backup).size() <= 0)
        return 1;

    // Saves into a held copy, first alone, then while backups of it run.
    const QString held = work.filePath(QStringLiteral("held.edb"));
    if (!plainCopy(path, held))
        return 1;
    const QImage canvas = bench::reportPicture();
    const PictureFiles files {work.filePath(QStringLiteral("临时图片.bmp")), work.filePath(QStringLiteral("临时图片.jpg"))};
    std::vector<double> alone, during;
    int backupsDuring = 0;
    {
        auto store = RecordStore::open(held, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
        if (!store)
            return 1;
        ExamTable table(*store);
        const auto save = [&](int serial) {
            return timedMs([&] { return saveExamination(table, examination(serial), canvas, files).rows.ok; });
        };
        for (int i = 0; i < saves; ++i)
            alone.push_back(save(i));
        std::atomic<bool> stop {false};
        std::atomic<int> made {0};
        std::atomic<bool> failed {false};
        std::thread backups([&] {
            while (!stop) {
                QString error;
                if (!backupDatabaseFile(held, backup, &error)) {
                    failed = true;
                    return;
                }
                ++made;
            }
        });
        // Saves spread over the backups: one every 20 ms.
        for (int i = 0; i < saves; ++i) {
            during.push_back(save(saves + i));
            QThread::msleep(20);
        }
        stop = true;
        backups.join();
        if (failed)
            return 1;
        backupsDuring = made;
    }

    const double backupMs = bench::median(ours);
    const double copyMs = bench::median(copies);
    std::printf("backup of %d examinations (%.1f MB), medians of 3 beside a plain copy flushed to disk\n", exams,
                bytes / 1e6);
    bench::printRow(QStringLiteral("backup of the database file"), exams, backupMs, copyMs, "ms",
                    {QStringLiteral("<= 5x plain copy"), backupMs <= 5 * copyMs});
    std::printf("  baseline: plain copy of the same file, fsynced\n");
    const double duringMs = bench::median(during);
    const double aloneMs = bench::median(alone);
    std::printf("save while backups run (%d backups during %d saves) beside the same saves alone\n", backupsDuring,
                saves);
    bench::printRow(QStringLiteral("save while a backup runs"), exams, duringMs, aloneMs, "ms",
                    {QStringLiteral("<= 50 ms"), duringMs <= 50});
    std::printf("  baseline: the same save with no backup running\n");
    return 0;
}
