// Grabbing from live video: the time from a click on "采集图像" to the new
// thumbnail shown, for a 1920 by 1080 source frame, against a baseline grab
// that writes and reads back the bitmap on the interface thread; and the
// preview's frame rate while grabbing, against the same preview left alone.
// Runs the real main window on the test pattern (offscreen when no display).
//
//   bench_capture [--grabs N] [--seconds S]
#include "capture/widgets/capture_picture_panel.h"
#include "capture/widgets/capture_video_panel.h"
#include "compose/widgets/diagnosis_page.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "capture/picture_folder.h"
#include "capture/picture_list.h"
#include "capture/source_choice.h"
#include "capture/widgets/video_box.h"
#include "platform/folders.h"
#include "platform/ini_file.h"

#include "bench_table.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace wolan;

namespace {

void wait(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// What a grab costs when the bitmap goes to disk and is read back on the
// interface thread before the thumbnail is made.
double baselineGrab(capture::VideoSource& source, const QString& folder, int n)
{
    const QString path = folder + QStringLiteral("/baseline %1.bmp").arg(n);
    QElapsedTimer clock;
    clock.start();
    const QImage frame = source.lastFrame();
    folders::writeWholeFile(path, capture::bmpBytes(frame));
    QImage back(path);
    const QImage thumb = capture::thumbnail(back, QSize(75, 75));
    QListWidget dummy;
    dummy.addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(thumb)), QStringLiteral(" x")));
    return clock.nsecsElapsed() / 1e6;
}

struct Rate {
    double painted;  // frames drawn in the box per second
    double arrived;  // frames from the source per second
};

Rate measureRate(capture::VideoBox* box, capture::VideoSource& source, int seconds, QPushButton* grab,
                 int grabEveryMs)
{
    const quint64 painted = box->paintedFrames();
    const quint64 arrived = source.frameCount();
    QElapsedTimer clock;
    clock.start();
    qint64 nextGrab = grabEveryMs;
    while (clock.elapsed() < seconds * 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (grab && clock.elapsed() >= nextGrab) {
            grab->click();
            nextGrab += grabEveryMs;
        }
    }
    const double s = clock.elapsed() / 1000.0;
    return {(box->paintedFrames() - painted) / s, (source.frameCount() - arrived) / s};
}

void row(const char* figure, double ours, double baseline, const char* unit)
{
    bench::printRow(QString::fromUtf8(figure), 0, ours, baseline, unit);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int grabs = 20;
    int seconds = 4;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--grabs") == 0)
            grabs = std::max(1, atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--seconds") == 0)
            seconds = std::max(1, atoi(argv[i + 1]));
    }

    QTemporaryDir root;
    const QString run = root.filePath(QStringLiteral("run"));
    const QString desktop = root.filePath(QStringLiteral("desktop"));
    QDir().mkpath(run + QStringLiteral("/工作站附属文件"));
    QDir().mkpath(desktop);
    {
        IniFile settings(run + QStringLiteral("/工作站附属文件/set.dll"));
        capture::SourceChoice choice;
        choice.testPattern = true;
        choice.format = capture::VideoFormat{QString(), QSize(1920, 1080), 30, 1};
        capture::writeSourceChoice(settings, choice);
    }
    auto ws = startWorkstation({run, QStringLiteral("wolanws"), desktop, 1024});
    {
        MainWindow window(*ws);
        window.show();
        window.activateWindow();
        wait(200);
        window.setPagesUnlocked(true);
        window.setCurrentPage(MainWindow::DiagnosisPage);
        QApplication::processEvents();

        VideoPanel& video = window.diagnosisPage()->video();
        PicturePanel& pictures = window.diagnosisPage()->pictures();
        capture::VideoSource& source = video.session().source();
        // The video connects in the background: at most ten more seconds.
        for (int i = 0; i < 100 && video.session().connecting(); ++i)
            wait(100);
        if (!video.session().running() || source.frameSize() != QSize(1920, 1080)) {
            std::fprintf(stderr, "the test pattern did not start at 1920 by 1080\n");
            return 1;
        }
        auto* grab = window.findChild<QPushButton*>(window.controlName(QStringLiteral("采集图像按钮")));
        QListWidget* list = pictures.listWidget();
        wait(300);

        // Click to thumbnail shown, the files written behind.
        std::vector<double> ours;
        std::vector<double> written;
        for (int i = 0; i < grabs; ++i) {
            const int before = list->count();
            QElapsedTimer clock;
            clock.start();
            grab->click();
            QApplication::processEvents(); // the list paints the new item
            if (list->count() != before + 1) {
                std::fprintf(stderr, "a grab did not reach the list\n");
                return 1;
            }
            ours.push_back(clock.nsecsElapsed() / 1e6);
            video.session().writer().waitAll();
            written.push_back(clock.nsecsElapsed() / 1e6);
            wait(60);
        }
        std::vector<double> base;
        const QString folder = capture::pictureFolder(desktop);
        for (int i = 0; i < grabs; ++i) {
            base.push_back(baselineGrab(source, folder, i));
            wait(60);
        }

        // The preview's rate alone, then with a grab every 250 ms.
        auto* box = window.findChild<capture::VideoBox*>(window.controlName(QStringLiteral("视频标签")));
        const Rate idle = measureRate(box, source, seconds, nullptr, 0);
        const Rate busy = measureRate(box, source, seconds, grab, 250);
        video.session().writer().waitAll();

        std::printf("capture: test pattern 1920x1080 at 30 frames/s, card mode, %d grabs (medians)\n", grabs);
        row("grab: click to thumbnail shown", median(ours), median(base), "ms");
        row("grab: click to picture file on disk", median(written), median(base), "ms");
        row("preview frames drawn while grabbing 4/s", busy.painted, idle.painted, "frames/s");
        row("source frames received while grabbing 4/s", busy.arrived, idle.arrived, "frames/s");
        std::printf("  baseline grab: the frame written as a bitmap and read back on the interface thread, then\n"
                    "  the thumbnail; baseline rates: the same preview with no grabs. %d pictures listed.\n",
                    list->count());
        video.shutdown();
    }
    shutDownWorkstation(*ws);
    return 0;
}
