#pragma once
// The real main window with the test pattern as its video source, logged
// in far enough that the diagnosis page can be used, its video connected.
#include "capture/widgets/capture_picture_panel.h"
#include "capture/widgets/capture_video_panel.h"
#include "compose/widgets/diagnosis_page.h"
#include "capture/source_choice.h"
#include "gui/window_fixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

namespace wolan::test {

class CaptureWindow : public WindowFixture {
public:
    explicit CaptureWindow(int screenHeight, bool withVideo = true) : WindowFixture(screenHeight)
    {
        if (withVideo)
            setSetting(QStringLiteral("set"), capture::kSourceDeviceKey, capture::kTestPatternName);
    }

    void open()
    {
        start();
        window->setPagesUnlocked(true);
        window->setCurrentPage(MainWindow::DiagnosisPage);
        QApplication::processEvents();
        EXPECT_TRUE(waitForVideo());
    }
    // The video connects in the background after the window's first
    // activation or a click: lets the window run until the outcome is shown.
    bool waitForVideo() const
    {
        return QTest::qWaitFor([this] { return !video().session().connecting(); }, 10000);
    }

    VideoPanel& video() const { return window->diagnosisPage()->video(); }
    PicturePanel& pictures() const { return window->diagnosisPage()->pictures(); }
    QString caption() const { return find<QGroupBox>(QStringLiteral("视频分组框"))->title(); }
    QString pictureFolder() const { return dir.desktop() + QStringLiteral("/超声检查图片"); }
    void settle() { video().session().writer().waitAll(); }
};

} // namespace wolan::test
