// The README's run command, exactly as a new user types it: `bash
// scripts/run.sh` from the repository's folder checks the packages, builds,
// and brings the main window up on a private X display. With everything
// installed it must not go to a package source, so that it also works
// offline.
#include "screen_checks.h"
#include "x_input.h"

#include "app/main_window.h"
#include "support/program.h"
#include "support/xvfb_display.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace wolan::test {
namespace {

QString sourceDir() { return QStringLiteral(WOLAN_SOURCE_DIR); }

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(RunCommand, EveryPackageNamedBySetUpIsInstalled)
{
    QProcess check;
    check.setWorkingDirectory(sourceDir());
    check.start(QStringLiteral("bash"), {QStringLiteral("scripts/setup-deps.sh"), QStringLiteral("--check")});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << "set-up names packages that dpkg does not show as installed: "
                                   << check.readAllStandardOutput().toStdString();
}

TEST(RunCommand, BringsTheWindowUpWithoutTouchingAPackageSource)
{
    // The command builds into <repository>/build; run from another build
    // folder it would start a second, unrelated build.
    const QString expected = QFileInfo(sourceDir() + QStringLiteral("/build/wolanws")).absoluteFilePath();
    if (QFileInfo(QStringLiteral(WOLANWS_PROGRAM_PATH)).absoluteFilePath() != expected)
        GTEST_SKIP() << "this build is not the repository's build folder";

    RunDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.root() + QStringLiteral("/home")));
    const QString artefacts = artefactFolder(QStringLiteral("run-command"));
    QDir(artefacts).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(artefacts));

    XvfbDisplay xvfb(XvfbDisplay::Options{QSize(1024, 768)});
    ASSERT_TRUE(xvfb.isRunning()) << qPrintable(xvfb.error());
    const XInput x(xvfb.name());

    QProcessEnvironment env = xvfb.environment(isolatedEnvironment(dir));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A missing package would show up as the set-up's "installing:" line.
    QProcess run;
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(sourceDir());
    const QString output = artefacts + QStringLiteral("/run.txt");
    run.setStandardOutputFile(output);
    run.setStandardErrorFile(artefacts + QStringLiteral("/run.stderr.txt"));
    run.start(QStringLiteral("bash"), {QStringLiteral("scripts/run.sh")});
    ASSERT_TRUE(run.waitForStarted(10000));

    const unsigned long window = x.waitForWindow(MainWindow::kCaption, 300000);
    EXPECT_FALSE(readAll(output).contains(QStringLiteral("installing:"))) << qPrintable(readAll(output));
    ASSERT_NE(window, 0u) << "the main window did not come up; run.sh said: " << qPrintable(readAll(output))
                          << qPrintable(readAll(artefacts + QStringLiteral("/run.stderr.txt")));
    // The login page is drawn: more than a blank window on a black screen.
    EXPECT_TRUE(waitFor([&] { return coloursIn(xvfb.screenshot(), QRect(QPoint(0, 0), xvfb.screenSize())) > 8; }, 20000))
        << "the window was named but never drawn";
    EXPECT_TRUE(xvfb.saveScreenshot(artefacts + QStringLiteral("/window.png")));

    ASSERT_TRUE(requestWindowClose(xvfb.name(), window));
    EXPECT_TRUE(run.waitForFinished(20000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
}

} // namespace
} // namespace wolan::test
