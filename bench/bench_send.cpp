// Sending a study to the archive, measured against DCMTK's own storescp on
// 127.0.0.1 in the same run: a study of two 800x600 grabs and the printed
// report,
//  - our way: building its DICOM files (JPEG coding, the PDF wrapped) and
//    storing them over one association, against DCMTK's storescu sending
//    the same three files (one process, one association, each file
//    proposed in its own transfer syntax: -R -xy);
//  - the C-STORE alone: our association against storescu's;
//  - building the files alone, for information.
//
//   bench_send [--rounds N]      default 20
#include "bench_table.h"

#include "../tests/support/storage_peer.h"

#include "dicom/dicom_uid.h"
#include "dicom/study_files.h"
#include "dicom/study_store.h"
#include "platform/jpeg.h"
#include "report/report_pdf.h"
#include "report/report_values.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

using namespace wolan;

namespace {

// Runs the work the given number of times and returns the median time in milliseconds. The first
// failed round ends the measurement with -1, which no real time can be, so main tests for a
// negative result. rounds must be at least 1 for there to be a median; main clamps it.
double medianMs(int rounds, const std::function<bool()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!work()) {
            std::fprintf(stderr, "a round failed\n");
            return -1;
        }
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return bench::median(times);
}

// A grab's worth of picture: gradients, edges and some texture, so the
// JPEG coder has real work.
QImage grab(int seed)
{
    QImage image(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The product sum stays below 70 million for this size and these seeds, so int holds
            // it. Speckle is 0 to 39: x = 1, y = 0, seed = 1 gives 7950 >> 3 = 993, and 993 % 40 =
            // 33.
            const int speckle = ((x * 7919 + y * 104729 + seed * 31) >> 3) % 40;
            // Inside a disc of radius 250 around the centre the grey is 90 to 129, outside it a
            // flat 8, which gives the picture its hard edge.
            const int tissue = ((x - 400) * (x - 400) + (y - 300) * (y - 300)) < 250 * 250 ? 90 + speckle : 8;
            // The blue strip covers columns 0 to 59, all left of the disc, which begins past
            // column 150, so blue there is 8 + 120 = 128 and no channel passes 255.
            image.setPixel(x, y, qRgb(tissue, tissue, tissue + (x < 60 ? 120 : 0)));
        }
    }
    return image;
}

dicom::StudyInput study()
{
    dicom::StudyInput input;
    input.exam.name = QStringLiteral("张三");
    input.exam.sex = 1;
    input.exam.age = QStringLiteral("45");
    input.exam.ageUnit = 0;
    input.exam.time = QDateTime::currentDateTime();
    input.exam.findings = QStringLiteral("肝脏大小形态正常，包膜光滑，实质回声均匀。");
    input.exam.conclusion = QStringLiteral("肝脏未见明显异常。");
    input.exam.studyUid = dicom::newUid(QString());
    input.pictures = {{grab(1), QByteArray()}, {grab(2), QByteArray()}};
    report::ReportPreferences preferences;
    preferences.title = QStringLiteral("超声检查报告单");
    preferences.logoChoice = QStringLiteral("不显");
    // The report is rendered once, here. The timed builds take these finished PDF bytes, so
    // drawing the report is not part of any figure.
    input.reportPdf = report::reportPdf(report::ReportValues::fromRecord(input.exam, preferences), report::PaperFormat::K16);
    return input;
}

// An empty list counts as a failure, so a send that reports no outcome at all cannot pass as a
// fast round.
bool storedAll(const QList<dicom::StoreOutcome>& outcomes)
{
    for (const dicom::StoreOutcome& outcome : outcomes) {
        if (!outcome.ok) {
            std::fprintf(stderr, "not stored: %s\n", qPrintable(outcome.reason));
            return false;
        }
    }
    return !outcomes.isEmpty();
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when the application object is constructed, so this has to come first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int rounds = 20;
    const QStringList args = app.arguments();
    // A "--rounds" without a value after it is ignored; a value that is not a number converts to 0
    // and is raised to 1.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds"))
            rounds = qMax(1, args[++i].toInt());
    }

    test::StoragePeer archive;
    if (!archive.start())
        return std::fprintf(stderr, "cannot start storescp: %s\n", qPrintable(archive.error())), 1;
    const QString ownAe = QStringLiteral("WOLANWS");
    const dicom::StudyInput input = study();
    QTemporaryDir work;
    // Numbers the output folders, so each build gets a path of its own under the temporary folder.
    int round = 0;

    QList<dicom::StudyFile> files;
    // Leaves its result in files, which both senders read: they send whatever the latest build
    // produced. A failed build empties the list.
    auto build = [&] {
        QString error;
        const auto built = dicom::buildStudyFiles(input, {}, work.filePath(QString::number(++round)), &error);
        if (!built)
            std::fprintf(stderr, "cannot build: %s\n", qPrintable(error));
        files = built.value_or(QList<dicom::StudyFile>());
        return built.has_value();
    };
    // Starts a new process each time, so process start-up is part of the baseline's time.
    auto storescu = [&] {
        QStringList arguments {QStringLiteral("-aet"), ownAe, QStringLiteral("-aec"), test::StoragePeer::aeTitle(),
                               QStringLiteral("-R"), QStringLiteral("-xy"), QStringLiteral("127.0.0.1"),
                               QString::number(archive.port())};
        for (const dicom::StudyFile& file : files)
            arguments << file.path;
        QProcess process;
        process.start(QStringLiteral("storescu"), arguments);
        // waitForFinished is also false when the program cannot be started or runs past 60
        // seconds.
        const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                        && process.exitCode() == 0;
        if (!ok)
            std::fprintf(stderr, "storescu: %s\n", process.readAllStandardError().constData());
        return ok;
    };

    // Warm-up: the dictionary, the fonts, the first connection.
    if (!build() || !storedAll(dicom::storeFiles(ownAe, archive.peer(), files)) || !storescu())
        return 1;
    std::printf("study: 2 pictures 800x600 + report PDF (%lld bytes); files %lld + %lld + %lld bytes\n",
                qlonglong(input.reportPdf.size()), qlonglong(QFileInfo(files[0].path).size()),
                qlonglong(QFileInfo(files[1].path).size()), qlonglong(QFileInfo(files[2].path).size()));

    // Builds anew in every round, so the JPEG coding is counted each time. The last round's files
    // are the ones the next two measurements send.
    const double ours = medianMs(rounds, [&] { return build() && storedAll(dicom::storeFiles(ownAe, archive.peer(), files)); });
    const double theirs = medianMs(rounds, storescu);
    const double storeOnly = medianMs(rounds, [&] { return storedAll(dicom::storeFiles(ownAe, archive.peer(), files)); });
    const double buildOnly = medianMs(rounds, build);
    if (ours < 0 || theirs < 0 || storeOnly < 0 || buildOnly < 0)
        return 1;

    // Both sending rows share one baseline, which sends ready-made files; only this row also
    // carries the cost of building them.
    bench::printRow(QStringLiteral("send a study (build + C-STORE) vs storescu"), 0, ours, theirs, "ms");
    bench::printRow(QStringLiteral("C-STORE of the study's 3 files vs storescu"), 0, storeOnly, theirs, "ms");
    // No counterpart is measured for building, hence the 0 as baseline.
    bench::printRow(QStringLiteral("build the study's 3 files (2 JPEG + PDF)"), 0, buildOnly, 0, "ms");
    return 0;
}
