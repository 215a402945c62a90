// The Debian package as a hospital installs it: `bash scripts/package.sh`
// builds it (up to date after the test command's own call, so this costs a
// few seconds), `dpkg-deb -x` unpacks it into a scratch root (never into the
// system), and the programs run from there. The workstation comes up on a
// private X display for a fresh account, keeps its working folder under
// $XDG_DATA_HOME and writes nothing into the installed tree nor on the
// desktop, and its help page finds the help file; the tool makes and checks
// a database; the package's fields, its manual page and lintian's verdict
// are checked on the way.
#include "control_map.h"
#include "screen_checks.h"
#include "x_input.h"

#include "app/main_window.h"
#include "help/help_file.h"
#include "platform/desktop_launcher.h"
#include "support/program.h"
#include "support/xvfb_display.h"

#include <QDirIterator>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace wolan::test {
namespace {

struct Finished {
    int exitCode = -1; // -1: no normal end in time
    QString out;
    QString err;
};

Finished runProgram(const QString& program, const QStringList& args, int timeoutMs,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
               const QString& workingDir = QStringLiteral(WOLAN_SOURCE_DIR))
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workingDir);
    p.start(program, args);
    Finished run;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        run.err = QStringLiteral("%1 did not end in time").arg(program);
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// Every file, link and folder below `root` with its size, time and mode:
// a changed, added or removed entry shows as a difference.
QStringList treeListing(const QString& root)
{
    QStringList lines;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(QDir(root).relativeFilePath(info.filePath()))
                     .arg(info.isDir() ? 0 : info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch())
                     .arg(int(info.permissions()), 0, 16);
    }
    lines.sort();
    return lines;
}

QString gunzip(const QString& path)
{
    const Finished run = runProgram(QStringLiteral("gzip"), {QStringLiteral("-dc"), path}, 20000);
    return run.exitCode == 0 ? run.out : QString();
}

class InstalledPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // ctest runs each test of this suite in a process of its own, maybe
        // at the same time: one at a time builds (or finds up to date) the
        // package and takes a private copy of it.
        const QString folder = QStringLiteral(WOLAN_SOURCE_DIR "/build-package");
        QDir().mkpath(folder);
        QLockFile lock(folder + QStringLiteral("/test.lock"));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(900000)) {
            s_buildError = QStringLiteral("another test held %1 too long").arg(lock.fileName());
            return;
        }
        // Up to date after the test command's call; on its own it builds
        // the programs first, which takes minutes without a warm cache.
        const Finished build = runProgram(QStringLiteral("bash"), {QStringLiteral("scripts/package.sh")}, 840000);
        const QString built = build.out.trimmed().section(QLatin1Char('\n'), -1).trimmed();
        if (build.exitCode != 0 || built.isEmpty()) {
            s_buildError = QStringLiteral("scripts/package.sh failed (%1): %2").arg(build.exitCode).arg(build.err);
            return;
        }
        s_copy = new QTemporaryDir;
        const QString copy = s_copy->path() + QLatin1Char('/') + QFileInfo(built).fileName();
        if (!QFile::copy(built, copy)) {
            s_buildError = QStringLiteral("cannot copy %1").arg(built);
            return;
        }
        s_package = new QString(copy);
    }

    static void TearDownTestSuite()
    {
        delete s_package;
        s_package = nullptr;
        delete s_copy;
        s_copy = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_package) << qPrintable(s_buildError);
        ASSERT_TRUE(QFileInfo(*s_package).isFile()) << qPrintable(*s_package);
        EXPECT_TRUE(QFileInfo(*s_package).fileName().startsWith(QStringLiteral("wolanws_")));
        EXPECT_TRUE(QFileInfo(*s_package).fileName().endsWith(QStringLiteral("_amd64.deb")));
        ASSERT_TRUE(m_scratch.isValid());
        ASSERT_TRUE(QDir().mkpath(root()));
        const Finished unpack = runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), *s_package, root()}, 60000);
        ASSERT_EQ(unpack.exitCode, 0) << qPrintable(unpack.err);
    }

    QString root() const { return m_scratch.path() + QStringLiteral("/root"); }
    QString inRoot(const QString& path) const { return root() + path; }
    QString scratch(const QString& name) const { return m_scratch.path() + QLatin1Char('/') + name; }

    static inline QTemporaryDir* s_copy = nullptr;
    static inline QString* s_package = nullptr;
    static inline QString s_buildError;

private:
    QTemporaryDir m_scratch;
};

TEST_F(InstalledPackage, HoldsTheProgramsAndTheDesktopFilesAndPassesLintian)
{
    for (const QString& program : {QStringLiteral("/usr/bin/wolanws"), QStringLiteral("/usr/bin/wolanws-tool")}) {
        SCOPED_TRACE(program.toStdString());
        const QFileInfo info(inRoot(program));
        ASSERT_TRUE(info.isFile());
        EXPECT_TRUE(info.isExecutable());
        // The libraries come from the system: no search path, and nothing
        // names the folders the package was built in.
        const Finished dynamic = runProgram(QStringLiteral("readelf"), {QStringLiteral("-d"), info.filePath()}, 20000);
        ASSERT_EQ(dynamic.exitCode, 0);
        EXPECT_TRUE(dynamic.out.contains(QStringLiteral("(NEEDED)")));
        EXPECT_FALSE(dynamic.out.contains(QStringLiteral("RPATH"))) << qPrintable(dynamic.out);
        EXPECT_FALSE(dynamic.out.contains(QStringLiteral("RUNPATH"))) << qPrintable(dynamic.out);
        QFile file(info.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(QByteArrayLiteral(WOLAN_SOURCE_DIR "/")));
    }

    // The menu entry starts the installed program and names an installed icon.
    const QString entry = inRoot(QStringLiteral("/usr/share/applications/wolanws.desktop"));
    EXPECT_EQ(launcher::targetOf(entry), QStringLiteral("wolanws"));
    QFile entryFile(entry);
    ASSERT_TRUE(entryFile.open(QIODevice::ReadOnly));
    const QString entryText = QString::fromUtf8(entryFile.readAll());
    EXPECT_TRUE(entryText.contains(QStringLiteral("\nIcon=wolanws\n")));
    EXPECT_TRUE(entryText.contains(QStringLiteral("\nName=沃岚超声工作站\n")));
    EXPECT_FALSE(QImage(inRoot(QStringLiteral("/usr/share/icons/hicolor/64x64/apps/wolanws.png"))).isNull());
    EXPECT_EQ(QImage(inRoot(QStringLiteral("/usr/share/icons/hicolor/64x64/apps/wolanws.png"))).size(), QSize(64, 64));
    EXPECT_TRUE(QFileInfo(inRoot(QStringLiteral("/usr/share/doc/wolanws/copyright"))).size() > 0);
    EXPECT_FALSE(gunzip(inRoot(QStringLiteral("/usr/share/man/man1/wolanws.1.gz"))).isEmpty());

    // Depends: the linked libraries found by dpkg-shlibdeps, and what the
    // program looks up by name; no package that only building needs.
    const Finished depends = runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), *s_package, QStringLiteral("Depends")}, 20000);
    ASSERT_EQ(depends.exitCode, 0);
    QStringList names;
    for (const QString& item : depends.out.split(QLatin1Char(','), Qt::SkipEmptyParts))
        names << item.trimmed().section(QLatin1Char(' '), 0, 0);
    for (const char* needed : {"libqt6widgets6", "libqt6printsupport6", "libdcmtk17", "libsqlite3-0", "libpq5",
                               "libchm1", "libgstreamer1.0-0", "fonts-wqy-zenhei", "fonts-arphic-uming", "qt6-translations-l10n",
                               "gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(needed))) << needed << " missing from " << qPrintable(depends.out);
    for (const QString& name : names)
        EXPECT_FALSE(name.endsWith(QStringLiteral("-dev"))) << qPrintable(name);

    const Finished lint = runProgram(QStringLiteral("lintian"), {*s_package}, 240000);
    ASSERT_NE(lint.exitCode, -1) << qPrintable(lint.err);
    const QString verdict = lint.out + lint.err;
    std::printf("lintian:\n%s\n", qPrintable(verdict));
    EXPECT_FALSE(QRegularExpression(QStringLiteral("^E: "), QRegularExpression::MultilineOption).match(verdict).hasMatch())
        << qPrintable(verdict);
}

TEST_F(InstalledPackage, ManualPageNamesEveryCommandOfTheTool)
{
    const QString tool = inRoot(QStringLiteral("/usr/bin/wolanws-tool"));
    const Finished usage = runProgram(tool, {}, 20000);
    EXPECT_EQ(usage.exitCode, 2);
    const QString page = gunzip(inRoot(QStringLiteral("/usr/share/man/man1/wolanws-tool.1.gz")));
    ASSERT_TRUE(page.startsWith(QStringLiteral(".\\\"")) && page.contains(QStringLiteral(".TH WOLANWS-TOOL 1")));
    int commands = 0;
    for (const QString& line : usage.err.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("  ")))
            continue;
        const QString name = line.trimmed().section(QLatin1Char(' '), 0, 0);
        ++commands;
        const QRegularExpression entry(QStringLiteral("^\\.BI \"%1[ \"]").arg(QRegularExpression::escape(name)),
                                       QRegularExpression::MultilineOption);
        EXPECT_TRUE(entry.match(page).hasMatch()) << "the manual page has no entry for " << qPrintable(name);
    }
    EXPECT_GT(commands, 0) << qPrintable(usage.err);
}

TEST_F(InstalledPackage, ToolMakesAndChecksADatabase)
{
    const QString tool = inRoot(QStringLiteral("/usr/bin/wolanws-tool"));
    const QString database = scratch(QStringLiteral("样本.edb"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Finished gen = runProgram(tool, {QStringLiteral("db-gen"), database, QStringLiteral("--exams"), QStringLiteral("30"),
                                      QStringLiteral("--seed"), QStringLiteral("7")}, 60000, env);
    ASSERT_EQ(gen.exitCode, 0) << qPrintable(gen.err);
    const Finished check = runProgram(tool, {QStringLiteral("db-check"), database}, 60000, env);
    EXPECT_EQ(check.exitCode, 0) << qPrintable(check.err);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^rows \\d+ patients 30\\nschema \\d+\\n$")).match(check.out).hasMatch())
        << qPrintable(check.out);
    const Finished broken = runProgram(tool, {QStringLiteral("db-check"), scratch(QStringLiteral("none.edb"))}, 60000, env);
    EXPECT_NE(broken.exitCode, 0);
}

TEST_F(InstalledPackage, WorkstationStartsForAFreshAccountAndWritesOnlyThere)
{
    const QString artefacts = artefactFolder(QStringLiteral("installed-package"));
    QDir(artefacts).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(artefacts));
    const QString home = scratch(QStringLiteral("home"));
    const QString data = scratch(QStringLiteral("data"));
    const QString desktop = home + QStringLiteral("/Desktop");
    const QString temp = scratch(QStringLiteral("tmp"));
    const QString runtime = scratch(QStringLiteral("runtime"));
    for (const QString& folder : {desktop, temp, runtime})
        ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList before = treeListing(root());
    ASSERT_FALSE(before.isEmpty());

    XvfbDisplay xvfb(XvfbDisplay::Options{QSize(1280, 1024)});
    ASSERT_TRUE(xvfb.isRunning()) << qPrintable(xvfb.error());
    const XInput x(xvfb.name());
    QProcessEnvironment env = xvfb.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_DESKTOP_DIR"), desktop);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("temp"), temp);

    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home);
    program.setStandardOutputFile(artefacts + QStringLiteral("/stdout.txt"));
    program.setStandardErrorFile(artefacts + QStringLiteral("/stderr.txt"));
    program.start(inRoot(QStringLiteral("/usr/bin/wolanws")), {});
    ASSERT_TRUE(program.waitForStarted(10000));

    const unsigned long window = x.waitForWindow(MainWindow::kCaption, 60000);
    ASSERT_NE(window, 0u) << "the installed program's window did not come up";
    EXPECT_TRUE(waitFor([&] { return coloursIn(xvfb.screenshot(), QRect(QPoint(0, 0), xvfb.screenSize())) > 8; }, 20000))
        << "the login page was never drawn";
    EXPECT_TRUE(xvfb.saveScreenshot(artefacts + QStringLiteral("/login.png")));

    // The working folder was made in the user's data folder and filled
    // with the defaults; the menu entry stands in for a desktop launcher.
    const QString attached = data + QStringLiteral("/wolanws/工作站附属文件");
    EXPECT_GT(QFileInfo(attached + QStringLiteral("/个人模板.txt")).size(), 0);
    EXPECT_TRUE(QFileInfo::exists(attached + QStringLiteral("/临时库.edb")));
    EXPECT_EQ(QDir(desktop).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // The help page writes the help file out of the program into the run
    // directory, which for an installed program is the user's folder.
    const ControlMap at(xvfb.screenSize().height(), {});
    ASSERT_TRUE(x.click(window, at.tab(MainWindow::HelpPage)));
    const QString helpFile = help::helpFilePath(data + QStringLiteral("/wolanws"));
    EXPECT_TRUE(waitFor([&] { return QFileInfo(helpFile).size() > 0; }, 10000)) << qPrintable(helpFile);
    QFile help(helpFile);
    ASSERT_TRUE(help.open(QIODevice::ReadOnly));
    EXPECT_EQ(help::md5Hex(help.readAll()), help::embeddedHelpDigest());
    EXPECT_TRUE(xvfb.saveScreenshot(artefacts + QStringLiteral("/help.png")));

    ASSERT_TRUE(requestWindowClose(xvfb.name(), window));
    EXPECT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(QFileInfo(attached).isDir());
    EXPECT_FALSE(QFileInfo::exists(attached + QStringLiteral("/临时库.edb")));

    // Nothing in the installed tree changed, nothing was added to it.
    EXPECT_EQ(treeListing(root()), before);
    EXPECT_EQ(QDir(home).entryList(QDir::Files), QStringList()) << "nothing is written into the starting folder";
}

} // namespace
} // namespace wolan::test
