// The video group on the real main window: the failed connect without a
// device, connect and stop with the test pattern (the connect never holding
// up the window), the capture area's bars and toggle, and the capture mode
// kept in step between the settings page and the menu.
#include "capture/widgets/video_box.h"
#include "gui/capture_fixture.h"
#include "preferences/workstation_settings.h"
#include "support/gui_window.h"

#include <QComboBox>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

using namespace wolan;
using namespace wolan::test;

namespace {

const QStringList kRunningButtons = {QStringLiteral("视频设备按钮"), QStringLiteral("视频格式按钮"),
                                     QStringLiteral("采集图像按钮"), QStringLiteral("采集区域按钮")};

// "视频设备" also shows after a failed connect (`deviceShown`).
void expectButtons(const CaptureWindow& w, bool shown, bool deviceShown = false)
{
    for (const QString& name : kRunningButtons)
        EXPECT_EQ(w.find(name)->isVisible(), shown || (deviceShown && name == QStringLiteral("视频设备按钮")))
            << name.toStdString();
    EXPECT_TRUE(w.find(QStringLiteral("启动视频按钮"))->isVisible());
}

} // namespace

TEST(CaptureVideo, WithoutADeviceTheReasonsShow)
{
    for (int screen : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(screen);
        CaptureWindow w(screen, false);
        w.open();
        EXPECT_EQ(w.caption(), QStringLiteral("视频未启动"));
        expectButtons(w, false, true);
        EXPECT_FALSE(w.find(QStringLiteral("视频标签"))->isVisible());
        auto* hint = w.find<QLabel>(QStringLiteral("无法连接提示标签"));
        auto* reasons = w.find<QLabel>(QStringLiteral("无法连接原因标签"));
        EXPECT_TRUE(hint->isVisible());
        EXPECT_TRUE(reasons->isVisible());
        EXPECT_EQ(hint->text(), QStringLiteral("      无法连接视频设备哦"));
        EXPECT_EQ(reasons->text(),
                  QStringLiteral("\r\n    1、您的视频设备没有安装驱动程序？\r\n\r\n    2、您的视频设备没有连接到电脑？或者接触不良？"
                                 "\r\n\r\n    3、其他软件正占用视频设备？请关闭其他工作站软件。\r\n\r\n    4、您还没有视频设备？"));
        // A right click does nothing; a left click tries again and fails again.
        rightClick(w.find(QStringLiteral("启动视频按钮")));
        EXPECT_EQ(w.caption(), QStringLiteral("视频未启动"));
        QSignalSpy finished(&w.video().session(), &capture::CaptureSession::connectFinished);
        w.click(QStringLiteral("启动视频按钮"));
        // The click returns before the outcome; the box says it is connecting.
        EXPECT_TRUE(finished.isEmpty());
        EXPECT_TRUE(w.video().session().connecting());
        EXPECT_EQ(w.caption(), QStringLiteral("视频未启动"));
        EXPECT_TRUE(w.find(QStringLiteral("视频标签"))->isVisible());
        EXPECT_EQ(w.find<capture::VideoBox>(QStringLiteral("视频标签"))->shownText(), capture::kConnectingText);
        EXPECT_FALSE(reasons->isVisible());
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_EQ(finished.first().at(0).toBool(), false);
        EXPECT_EQ(w.caption(), QStringLiteral("视频未启动"));
        expectButtons(w, false, true);
        EXPECT_FALSE(w.find(QStringLiteral("视频标签"))->isVisible());
        EXPECT_TRUE(hint->isVisible());
        EXPECT_TRUE(reasons->isVisible());
        EXPECT_EQ(hint->text(), QStringLiteral("      无法连接视频设备哦"));
        // Grabbing without video does nothing.
        w.pictures().grab(true);
        EXPECT_EQ(w.pictures().list().count(), 0);
        EXPECT_FALSE(QFileInfo::exists(w.pictureFolder()));
        // The area cannot be set without video.
        w.video().toggleAreaSetting();
        EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{message(QStringLiteral("提示："),
                                                                QStringLiteral("显示视频后才能设置采集区域"),
                                                                UserDialogs::Icon::Information)});
        EXPECT_FALSE(w.find(QStringLiteral("左标签"))->isVisible());
    }
}

// Without a capture device the source is still chosen: "视频设备" offers
// the test pattern, which runs at once.
TEST(CaptureVideo, WithoutADeviceTheTestPatternCanBeChosen)
{
    for (int screen : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(screen);
        CaptureWindow w(screen, false);
        w.open();
        ASSERT_EQ(w.caption(), QStringLiteral("视频未启动"));
        ASSERT_TRUE(w.find(QStringLiteral("视频设备按钮"))->isVisible()) << "no way to choose the source";
        auto script = w.onNextModal([](QDialog* d) {
            auto* devices = d->findChild<QComboBox*>(QStringLiteral("视频设备选择框"));
            ASSERT_TRUE(devices);
            const int pattern = devices->findText(capture::kTestPatternName);
            ASSERT_GE(pattern, 0);
            devices->setCurrentIndex(pattern);
            d->reject();
        });
        w.click(QStringLiteral("视频设备按钮"));
        EXPECT_TRUE(script->ran());
        EXPECT_TRUE(w.waitForVideo());
        EXPECT_EQ(w.caption(), QStringLiteral("视频"));
        expectButtons(w, true);
        EXPECT_EQ(w.setting(QStringLiteral("set"), capture::kSourceDeviceKey), capture::kTestPatternName);
    }
}

TEST(CaptureVideo, StartAndStopWithTheTestPattern)
{
    CaptureWindow w(kLargeScreen);
    w.open();
    EXPECT_EQ(w.caption(), QStringLiteral("视频"));
    expectButtons(w, true);
    EXPECT_TRUE(w.find(QStringLiteral("视频标签"))->isVisible());
    EXPECT_TRUE(w.window->findChild<QLabel*>(QStringLiteral("视频背景标签"))->isVisible());
    EXPECT_FALSE(w.find(QStringLiteral("无法连接原因标签"))->isVisible());
    // The box shows frames.
    auto* box = w.find<capture::VideoBox>(QStringLiteral("视频标签"));
    const quint64 painted = box->paintedFrames();
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->paintedFrames() > painted + 2; }, 5000));
    EXPECT_EQ(w.video().session().rawSize(), QSize(720, 576));

    rightClick(w.find(QStringLiteral("启动视频按钮")));
    EXPECT_EQ(w.caption(), QStringLiteral("视频已停止"));
    expectButtons(w, false);
    EXPECT_TRUE(w.find(QStringLiteral("视频标签"))->isVisible());
    EXPECT_FALSE(w.find(QStringLiteral("无法连接提示标签"))->isVisible());
    EXPECT_FALSE(w.find(QStringLiteral("无法连接原因标签"))->isVisible());

    // Connecting does not hold up the window: the click returns before the
    // outcome, the window's event loop runs on while the source starts, and
    // the outcome is shown when it comes.
    QSignalSpy finished(&w.video().session(), &capture::CaptureSession::connectFinished);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    w.click(QStringLiteral("启动视频按钮"));
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(w.video().session().connecting());
    EXPECT_FALSE(w.video().session().running());
    EXPECT_EQ(w.caption(), QStringLiteral("视频已停止"));
    EXPECT_EQ(box->shownText(), capture::kConnectingText);
    expectButtons(w, false);
    EXPECT_FALSE(w.find(QStringLiteral("无法连接原因标签"))->isVisible());
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(finished.first().at(0).toBool(), true);
    EXPECT_EQ(w.caption(), QStringLiteral("视频"));
    EXPECT_EQ(box->shownText(), QString());
    expectButtons(w, true);
    EXPECT_EQ(w.video().session().rawSize(), QSize(720, 576));

    // Again while running: connected again, still running.
    w.click(QStringLiteral("启动视频按钮"));
    ASSERT_TRUE(w.waitForVideo());
    EXPECT_EQ(w.caption(), QStringLiteral("视频"));
    EXPECT_TRUE(w.video().session().running());

    // A right click while connecting stops: the connect's outcome is
    // dropped and the video stays stopped.
    finished.clear();
    w.click(QStringLiteral("启动视频按钮"));
    ASSERT_TRUE(w.video().session().connecting());
    rightClick(w.find(QStringLiteral("启动视频按钮")));
    EXPECT_FALSE(w.video().session().connecting());
    EXPECT_EQ(w.caption(), QStringLiteral("视频已停止"));
    QTest::qWait(300);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_FALSE(w.video().session().running());
    EXPECT_EQ(w.caption(), QStringLiteral("视频已停止"));
    expectButtons(w, false);
}

TEST(CaptureVideo, DraggingTheBarsSetsTheArea)
{
    CaptureWindow w(kSmallScreen);
    w.open();
    auto* area = w.find<QPushButton>(QStringLiteral("采集区域按钮"));
    QLabel* left = w.find<QLabel>(QStringLiteral("左标签"));
    QLabel* right = w.find<QLabel>(QStringLiteral("右标签"));
    QLabel* bottom = w.find<QLabel>(QStringLiteral("下标签"));
    EXPECT_EQ(left->x(), 6);
    EXPECT_EQ(right->x(), 469);
    EXPECT_FALSE(left->isVisible());

    w.click(QStringLiteral("采集区域按钮"));
    EXPECT_EQ(area->text(), QStringLiteral("确认设置"));
    EXPECT_TRUE(left->isVisible() && right->isVisible() && bottom->isVisible());
    EXPECT_EQ(w.window->hintLine().text(),
              QStringLiteral("拖动蓝条可设置采集区域（即4根蓝条包围的区域），设置完毕点击<确认设置>按钮将蓝条隐藏。"));

    // Left bar from 6 to 106.
    QTest::mousePress(left, Qt::LeftButton, {}, QPoint(2, 100));
    QTest::mouseMove(left, QPoint(52, 100));
    QTest::mouseRelease(left, Qt::LeftButton, {}, QPoint(52, 100)); // the bar stands 50 further right by now
    EXPECT_EQ(left->x(), 106);
    EXPECT_EQ(right->x(), 469);
    EXPECT_EQ(w.setting(QStringLiteral("set"), settings::kCaptureLeft), QStringLiteral("100"));
    EXPECT_EQ(w.setting(QStringLiteral("set"), settings::kCaptureWidth), QStringLiteral("358"));
    EXPECT_EQ(w.video().session().area(), (capture::Area{100, 358, 0, 343}));
    // Recompute ran on release: the card's 720 by 576 frame, 358 box pixels wide.
    EXPECT_EQ(w.video().session().canvasSizes().screenshot, QSize(562, 576));

    // The bottom bar cannot pass 385, however far the pointer goes.
    QTest::mousePress(bottom, Qt::LeftButton, {}, QPoint(100, 2));
    QTest::mouseRelease(bottom, Qt::LeftButton, {}, QPoint(100, 300));
    EXPECT_EQ(bottom->y(), 385);
    EXPECT_EQ(w.setting(QStringLiteral("set"), settings::kCaptureHeight), QStringLiteral("343"));
    // Dragging it up to the top bar stops 20 pixels short.
    QTest::mousePress(bottom, Qt::LeftButton, {}, QPoint(100, 2));
    QTest::mouseRelease(bottom, Qt::LeftButton, {}, QPoint(100, -600));
    EXPECT_EQ(bottom->y(), 57);
    EXPECT_EQ(w.setting(QStringLiteral("set"), settings::kCaptureHeight), QStringLiteral("15"));

    // "确认设置" hides the bars and changes nothing more.
    w.click(QStringLiteral("采集区域按钮"));
    EXPECT_EQ(area->text(), QStringLiteral("采集区域"));
    EXPECT_FALSE(left->isVisible());
    EXPECT_EQ(w.window->hintLine().text(), QString());
    w.click(QStringLiteral("采集区域按钮"));
    w.click(QStringLiteral("采集区域按钮"));
    EXPECT_EQ(w.video().session().area(), (capture::Area{100, 358, 0, 15}));
    EXPECT_EQ(w.setting(QStringLiteral("set"), settings::kCaptureLeft), QStringLiteral("100"));

    // The area is read back at the next start.
    w.restart();
    EXPECT_EQ(w.video().session().area(), (capture::Area{100, 358, 0, 15}));
    EXPECT_EQ(w.find(QStringLiteral("左标签"))->x(), 106);
}

TEST(CaptureVideo, CaptureModeInStepBetweenSettingsAndMenu)
{
    CaptureWindow w(kLargeScreen);
    w.open();
    auto* card = w.find<QRadioButton>(QStringLiteral("采集卡取图单选框"));
    auto* box = w.find<QRadioButton>(QStringLiteral("视频框取图单选框"));
    QMenu* menu = w.video().modeMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->objectName(), QStringLiteral("采集方式右键"));
    EXPECT_TRUE(card->isChecked());
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    EXPECT_EQ(w.video().session().rawSize(), QSize(720, 576));

    w.clickTab(MainWindow::SettingsPage);
    ASSERT_TRUE(box->isVisible());
    QWidget* atPoint = w.window->childAt(box->mapTo(w.window.get(), QPoint(5, box->height() / 2)));
    ASSERT_EQ(atPoint, box) << (atPoint ? atPoint->objectName().toStdString() : "nothing");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(menu->actions()[1]->isChecked());
    EXPECT_FALSE(menu->actions()[0]->isChecked());
    EXPECT_EQ(w.setting(QStringLiteral("set"), settings::kCaptureMode), QStringLiteral("1"));
    EXPECT_EQ(w.video().session().rawSize(), QSize(458, 343));

    menu->actions()[0]->trigger();
    EXPECT_TRUE(card->isChecked());
    EXPECT_EQ(w.setting(QStringLiteral("set"), settings::kCaptureMode), QString());
    EXPECT_EQ(w.video().session().rawSize(), QSize(720, 576));

    // The mode is read back at start-up.
    menu->actions()[1]->trigger();
    w.restart();
    EXPECT_TRUE(w.find<QRadioButton>(QStringLiteral("视频框取图单选框"))->isChecked());
    EXPECT_FALSE(w.video().session().cardMode());
}
