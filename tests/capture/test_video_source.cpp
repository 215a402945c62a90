// The live video through the real pipeline: the test pattern at several
// sizes, frames that keep coming, "save current frame", the capture
// session's connect (which never waits for its outcome), stop, probe and
// take-a-frame in both modes, format changes while running, and the failed
// connect without any device.
#include "capture/capture_session.h"
#include "capture/device_catalogue.h"
#include "capture/source_choice.h"
#include "capture/video_source.h"
#include "platform/ini_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::capture;

namespace {

SourceChoice pattern(QSize size, int rate = 25)
{
    SourceChoice c;
    c.testPattern = true;
    c.format = VideoFormat{QString(), size, rate, 1};
    return c;
}

// Opens and lets the interface thread run until the outcome comes.
bool openAndWait(VideoSource& source, const SourceChoice& choice)
{
    QSignalSpy opened(&source, &VideoSource::opened);
    source.open(choice);
    return opened.wait(10000) && opened.size() == 1 && opened.first().at(0).toBool();
}

bool connectAndWait(CaptureSession& session)
{
    QSignalSpy finished(&session, &CaptureSession::connectFinished);
    session.connectVideo();
    return finished.wait(10000) && finished.size() == 1 && finished.first().at(0).toBool();
}

// Lets the interface thread run until `count` frames more arrived.
bool waitFrames(VideoSource& source, quint64 count)
{
    const quint64 target = source.frameCount() + count;
    return QTest::qWaitFor([&] { return source.frameCount() >= target; }, 5000);
}

} // namespace

TEST(VideoSource, TestPatternRunsAtTheChosenSizes)
{
    for (QSize size : {QSize(720, 576), QSize(1920, 1080), QSize(320, 240)}) {
        SCOPED_TRACE(size.width());
        VideoSource source;
        QSignalSpy arrived(&source, &VideoSource::frameArrived);
        ASSERT_TRUE(openAndWait(source, pattern(size)));
        EXPECT_TRUE(source.running());
        EXPECT_EQ(source.frameSize(), size);
        EXPECT_TRUE(waitFrames(source, 3));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !arrived.isEmpty(); }, 2000));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("临时图片.bmp"));
        ASSERT_TRUE(source.saveFrame(file));
        QImageReader reader(file);
        EXPECT_EQ(QByteArray(reader.format()), QByteArray("bmp"));
        EXPECT_EQ(reader.size(), size);

        source.stop();
        EXPECT_FALSE(source.running());
        const quint64 after = source.frameCount();
        QTest::qWait(150);
        EXPECT_EQ(source.frameCount(), after);
    }
}

TEST(VideoSource, NoDeviceFailsCleanly)
{
    ASSERT_TRUE(listDevices().isEmpty()) << "this test expects a machine without capture devices";
    VideoSource source;
    EXPECT_FALSE(openAndWait(source, SourceChoice{}));
    EXPECT_FALSE(source.running());
    EXPECT_FALSE(source.connecting());
    EXPECT_TRUE(source.lastFrame().isNull());
    // A remembered device that is gone falls back to the first device:
    // there is none either.
    SourceChoice gone;
    gone.device = QStringLiteral("/dev/video7");
    EXPECT_EQ(resolveDevice(gone), QString());
    EXPECT_FALSE(openAndWait(source, gone));
    QTemporaryDir dir;
    EXPECT_FALSE(source.saveFrame(dir.filePath(QStringLiteral("x.bmp"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.bmp"))));
}

TEST(VideoSource, OpenReturnsBeforeItsOutcome)
{
    // With frames: the call returns while connecting; the outcome, once,
    // comes through the event loop.
    VideoSource source;
    QSignalSpy opened(&source, &VideoSource::opened);
    source.open(pattern(QSize(640, 480)));
    EXPECT_TRUE(source.connecting());
    EXPECT_FALSE(source.running());
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_TRUE(opened.wait(10000));
    EXPECT_EQ(opened.first().at(0).toBool(), true);
    EXPECT_FALSE(source.connecting());
    EXPECT_TRUE(source.running());
    EXPECT_EQ(source.frameSize(), QSize(640, 480));

    // Without a device the failure is told the same way, after the call.
    opened.clear();
    source.open(SourceChoice{});
    EXPECT_TRUE(source.connecting());
    EXPECT_FALSE(source.running());
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_TRUE(opened.wait(10000));
    EXPECT_EQ(opened.first().at(0).toBool(), false);
    EXPECT_FALSE(source.connecting());

    // A second open before the first outcome: one outcome, the second's.
    opened.clear();
    source.open(pattern(QSize(320, 240)));
    source.open(pattern(QSize(720, 576)));
    ASSERT_TRUE(opened.wait(10000));
    QTest::qWait(200);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().at(0).toBool(), true);
    EXPECT_EQ(source.frameSize(), QSize(720, 576));

    // Stopped while connecting: no outcome at all, nothing running.
    opened.clear();
    source.open(pattern(QSize(640, 480)));
    source.stop();
    EXPECT_FALSE(source.connecting());
    QTest::qWait(300);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(source.running());
}

TEST(SourceChoice, RememberedInTheSettings)
{
    QTemporaryDir dir;
    IniFile file(dir.filePath(QStringLiteral("set.dll")));
    EXPECT_EQ(readSourceChoice(file), SourceChoice{});

    SourceChoice device;
    device.device = QStringLiteral("/dev/video2");
    device.input = 1;
    device.format = VideoFormat{QStringLiteral("YUY2"), QSize(720, 576), 25, 1};
    writeSourceChoice(file, device);
    EXPECT_EQ(readSourceChoice(file), device);
    EXPECT_EQ(file.readValue(QStringLiteral("set"), kSourceFormatKey), QStringLiteral("YUY2 720 576 25 1"));

    const SourceChoice p = pattern(QSize(1280, 720), 30);
    writeSourceChoice(file, p);
    EXPECT_EQ(file.readValue(QStringLiteral("set"), kSourceDeviceKey), kTestPatternName);
    EXPECT_EQ(readSourceChoice(file), p);

    // Anything else in the format key reads as "any format".
    for (const char* bad : {"YUY2 720", "YU;Y2 720 576 25 1", "YUY2 -1 576 25 1", "YUY2 720 576 25 0", "格式 1 1 1 1"}) {
        file.writeValue(QStringLiteral("set"), kSourceFormatKey, QString::fromUtf8(bad));
        EXPECT_TRUE(readSourceChoice(file).format.isAny()) << bad;
    }
}

class SessionTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString temp = dir.filePath(QStringLiteral("临时图片.bmp"));
    CaptureSession session{temp, QSize(472, 184)};
};

TEST_F(SessionTest, ConnectAndStopStates)
{
    QSignalSpy changed(&session, &CaptureSession::runningChanged);
    EXPECT_FALSE(session.stopVideo()); // nothing runs: nothing happens
    EXPECT_TRUE(changed.isEmpty());

    // No device: failed, and the raw canvas takes the box's size.
    EXPECT_FALSE(connectAndWait(session));
    EXPECT_FALSE(session.running());
    EXPECT_EQ(session.rawSize(), kVideoBoxSize);
    EXPECT_TRUE(session.takeFrame().isNull());

    session.setChoice(pattern(QSize(720, 576)));
    ASSERT_TRUE(connectAndWait(session));
    EXPECT_TRUE(session.running());
    // Card mode probes the frame size through the temporary picture.
    EXPECT_EQ(session.rawSize(), QSize(720, 576));
    EXPECT_EQ(QImageReader(temp).size(), QSize(720, 576));
    EXPECT_EQ(session.canvasSizes().screenshot, QSize(720, 576));

    // A left click while running connects again and keeps running.
    EXPECT_TRUE(connectAndWait(session));
    EXPECT_TRUE(session.running());

    // Stopping while connecting drops the connect.
    QSignalSpy finished(&session, &CaptureSession::connectFinished);
    session.connectVideo();
    EXPECT_TRUE(session.connecting());
    EXPECT_TRUE(session.stopVideo());
    EXPECT_FALSE(session.connecting());
    QTest::qWait(300);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_FALSE(session.running());
    ASSERT_TRUE(connectAndWait(session));

    EXPECT_TRUE(session.stopVideo());
    EXPECT_FALSE(session.running());
    EXPECT_FALSE(session.stopVideo());
    EXPECT_TRUE(session.takeFrame().isNull());
    ASSERT_GE(changed.size(), 4);
    EXPECT_EQ(changed.last().at(0).toBool(), false);
}

TEST_F(SessionTest, TakeAFrameInBothModes)
{
    session.setChoice(pattern(QSize(720, 576)));
    ASSERT_TRUE(connectAndWait(session));
    // Card mode, default area: the whole frame at the card's size.
    EXPECT_EQ(session.takeFrame().size(), QSize(720, 576));

    // An area in box pixels is scaled to the card's frame.
    session.setArea(Area{100, 229, 0, 343});
    session.recompute();
    EXPECT_EQ(session.takeFrame().size(), QSize(360, 576));

    // Video-box mode: the same area in box pixels, at the box's resolution.
    session.setBoxGrabber([] {
        QImage box(kVideoBoxSize, QImage::Format_RGB32);
        box.fill(Qt::darkCyan);
        return box;
    });
    session.setCardMode(false);
    EXPECT_EQ(session.rawSize(), kVideoBoxSize);
    const QImage boxed = session.takeFrame();
    EXPECT_EQ(boxed.size(), QSize(229, 343));
    EXPECT_EQ(QColor(boxed.pixel(10, 10)), QColor(Qt::darkCyan));
    session.setArea(Area{});
    session.recompute();
    EXPECT_EQ(session.takeFrame().size(), kVideoBoxSize);
    EXPECT_EQ(session.canvasSizes().composition, QSize(918, 358));
    EXPECT_EQ(session.canvasSizes().merge, QSize(457, 358));

    // Back to card mode: probed again.
    session.setCardMode(true);
    EXPECT_EQ(session.rawSize(), QSize(720, 576));
}

TEST_F(SessionTest, AFormatChangeWhileRunningTakesEffectAtOnce)
{
    session.setChoice(pattern(QSize(720, 576)));
    ASSERT_TRUE(connectAndWait(session));
    QSignalSpy finished(&session, &CaptureSession::connectFinished);
    EXPECT_TRUE(session.setChoice(pattern(QSize(1280, 720))));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(session.running());
    EXPECT_EQ(session.rawSize(), QSize(1280, 720));
    EXPECT_EQ(session.takeFrame().size(), QSize(1280, 720));
    // A choice made while stopped waits for the next connect.
    session.stopVideo();
    EXPECT_FALSE(session.setChoice(pattern(QSize(640, 480))));
    EXPECT_FALSE(session.running());
    ASSERT_TRUE(connectAndWait(session));
    EXPECT_EQ(session.rawSize(), QSize(640, 480));
}

TEST_F(SessionTest, ProbeWithoutAFrameReadsWhatTheFileHolds)
{
    // No frame yet and no file: 0 by 0.
    session.setCardMode(true);
    EXPECT_EQ(session.rawSize(), QSize(0, 0));
    // An older picture stays in the file and gives its size.
    QImage old(300, 200, QImage::Format_RGB32);
    old.fill(Qt::gray);
    ASSERT_TRUE(old.save(temp, "BMP"));
    session.probeFrameSize();
    EXPECT_EQ(session.rawSize(), QSize(300, 200));
}
