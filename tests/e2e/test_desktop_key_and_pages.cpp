// The real program on a private X display, in both layouts: F4 grabs a
// picture while another program has the focus (and does nothing before the
// login), a click in the age box switches NumLock on, and every page is
// kept as a screenshot for a look.
#include "control_map.h"
#include "screen_checks.h"
#include "x_input.h"

#include "capture/source_choice.h"
#include "platform/ini_file.h"
#include "support/program.h"
#include "support/xvfb_display.h"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <cstdio>

namespace wolan::test {
namespace {

QStringList picturesBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.bmp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).dir().dirName() == QStringLiteral("超声检查图片"))
            found << path;
    }
    return found;
}

// NumLock's state on the display, read by a client of our own.
bool numLockOn(const QString& display)
{
    Display* dpy = XOpenDisplay(display.toLocal8Bit().constData());
    if (!dpy)
        return false;
    XkbStateRec state;
    const bool on = XkbGetState(dpy, XkbUseCoreKbd, &state) == Success
                    && (state.locked_mods & XkbKeysymToModifiers(dpy, XK_Num_Lock)) != 0;
    XCloseDisplay(dpy);
    return on;
}

class DesktopRun : public ::testing::TestWithParam<QSize> {
protected:
    QString layoutName() const { return GetParam().height() < 900 ? QStringLiteral("small") : QStringLiteral("large"); }
    QString artefacts() const { return artefactFolder(QStringLiteral("desktop-") + layoutName()); }

    void SetUp() override
    {
        QDir(artefacts()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(artefacts()));
        std::printf("screenshots and logs: %s\n", qPrintable(artefacts()));
    }
    void TearDown() override
    {
        if (HasFailure() && m_xvfb)
            shot(QStringLiteral("failure"));
        for (QProcess* p : {m_program.get(), m_other.get()}) {
            if (p && p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    void shot(const QString& step)
    {
        EXPECT_TRUE(m_xvfb->saveScreenshot(QStringLiteral("%1/%2-%3.png").arg(artefacts()).arg(++m_shots, 2, 10, QLatin1Char('0')).arg(step)))
            << "no screenshot for " << qPrintable(step);
    }
    // Another program's window, in the corner away from our tabs, which
    // takes the focus away from ours.
    unsigned long startOtherProgram(const XInput& x)
    {
        m_other = std::make_unique<QProcess>();
        m_other->setProcessEnvironment(m_xvfb->environment());
        m_other->start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("-0-0"),
                                                    QStringLiteral("-title"), QStringLiteral("other-program"),
                                                    QStringLiteral("another program has the focus")});
        return x.waitForWindow(QStringLiteral("other-program"));
    }

    std::unique_ptr<XvfbDisplay> m_xvfb;
    std::unique_ptr<QProcess> m_program;
    std::unique_ptr<QProcess> m_other;
    int m_shots = 0;
};

TEST_P(DesktopRun, F4GrabsFromAnywhereAfterTheLoginAndEveryPageIsReadable)
{
    RunDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.root() + QStringLiteral("/home")));
    ASSERT_TRUE(QDir().mkpath(dir.attached()));
    // A database of a few examinations, named in the settings; the video
    // comes from the test pattern.
    const QString database = dir.root() + QStringLiteral("/记录.edb");
    QProcess gen;
    gen.start(QStringLiteral(WOLANWS_TOOL_PATH), {QStringLiteral("db-gen"), database, QStringLiteral("--exams"), QStringLiteral("12")});
    ASSERT_TRUE(gen.waitForFinished(60000) && gen.exitCode() == 0) << gen.readAllStandardError().toStdString();
    IniFile settings(dir.inAttached(QStringLiteral("set.dll")));
    ASSERT_TRUE(settings.writeValue(QStringLiteral("set"), capture::kSourceDeviceKey, capture::kTestPatternName));
    ASSERT_TRUE(settings.writeValue(QStringLiteral("sjk"), QStringLiteral("sjkdz"), database));

    const ControlMap at(GetParam().height(), {
        {MainWindow::LoginPage, {QStringLiteral("登录")}},
        {MainWindow::DiagnosisPage, {QStringLiteral("视频标签"), QStringLiteral("年龄编辑框")}},
    });
    ASSERT_FALSE(HasFailure());

    m_xvfb = std::make_unique<XvfbDisplay>(XvfbDisplay::Options{GetParam()});
    ASSERT_TRUE(m_xvfb->isRunning()) << qPrintable(m_xvfb->error());
    const XInput x(m_xvfb->name());

    QProcessEnvironment env = m_xvfb->environment(isolatedEnvironment(dir));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_program = std::make_unique<QProcess>();
    m_program->setProcessEnvironment(env);
    m_program->setWorkingDirectory(dir.run());
    m_program->setStandardOutputFile(artefacts() + QStringLiteral("/wolanws.stdout.txt"));
    m_program->setStandardErrorFile(artefacts() + QStringLiteral("/wolanws.stderr.txt"));
    m_program->start(installProgram(dir, QStringLiteral(WOLANWS_PROGRAM_PATH)), {});
    ASSERT_TRUE(m_program->waitForStarted(10000));
    const unsigned long window = x.waitForWindow(MainWindow::kCaption);
    ASSERT_NE(window, 0u) << "the main window did not appear";
    const QPoint origin = x.windowPosition(window);
    shot(QStringLiteral("login-page"));

    // Before the login F4 does nothing, wherever the focus is.
    const unsigned long other = startOtherProgram(x);
    ASSERT_NE(other, 0u) << "xmessage did not start";
    ASSERT_TRUE(x.focus(other));
    ASSERT_TRUE(x.key(QStringLiteral("F4")));
    QThread::msleep(1500);
    EXPECT_TRUE(picturesBelow(dir.root()).isEmpty()) << "F4 grabbed before the login";

    // The login shows 诊断 with the video running.
    ASSERT_TRUE(x.focus(window));
    ASSERT_TRUE(x.click(window, at[QStringLiteral("登录")]));
    const QRect video = at.rect(QStringLiteral("视频标签")).translated(origin);
    ASSERT_TRUE(waitFor([&] { return coloursIn(m_xvfb->screenshot(), video) > 6; }, 20000))
        << "the diagnosis page shows no running video";

    // A click in the age box switches NumLock on: ages are typed on the
    // number pad.
    ASSERT_FALSE(numLockOn(m_xvfb->name()));
    ASSERT_TRUE(x.click(window, at[QStringLiteral("年龄编辑框")]));
    EXPECT_TRUE(waitFor([&] { return numLockOn(m_xvfb->name()); }, 3000)) << "NumLock stayed off";

    // Every page, for a look.
    const QStringList pages = {QStringLiteral("login"), QStringLiteral("diagnosis"), QStringLiteral("records"),
                               QStringLiteral("settings"), QStringLiteral("knowledge"), QStringLiteral("help")};
    for (int page = 1; page < MainWindow::PageCount; ++page) {
        ASSERT_TRUE(x.click(window, at.tab(MainWindow::Page(page))));
        QThread::msleep(700);
        shot(pages[page] + QStringLiteral("-page"));
    }

    // From the record page, with another program focused: F4 brings up 诊断
    // and grabs one picture.
    ASSERT_TRUE(x.click(window, at.tab(MainWindow::RecordPage)));
    ASSERT_TRUE(x.focus(other));
    ASSERT_EQ(x.focusedWindow(), other);
    ASSERT_TRUE(x.key(QStringLiteral("F4")));
    EXPECT_TRUE(waitFor([&] { return picturesBelow(dir.root()).size() == 1; }, 10000)) << "F4 grabbed nothing";
    EXPECT_TRUE(waitFor([&] { return coloursIn(m_xvfb->screenshot(), video) > 6; }, 5000))
        << "the diagnosis page did not come up";
    shot(QStringLiteral("after-f4"));
    // The key went to our program only: the other one keeps the focus.
    EXPECT_EQ(x.focusedWindow(), other);

    ASSERT_TRUE(requestWindowClose(m_xvfb->name(), window));
    EXPECT_TRUE(m_program->waitForFinished(20000));
    EXPECT_EQ(m_program->exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, DesktopRun, ::testing::Values(QSize(1024, 768), QSize(1280, 1024)),
                         [](const auto& info) { return info.param.height() < 900 ? "Small" : "Large"; });

} // namespace
} // namespace wolan::test
