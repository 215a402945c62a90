/*
 * Runs the launcher functions against real .desktop files in temporary folders. Reading comes
 * first: targetOf must get the program path out of an Exec line, undoing two layers of escaping.
 * The later tests write launchers with create and read them back through targetOf and existsFor,
 * so writer and reader check each other. The last ones cover ensure, which returns true when it
 * wrote a launcher and false both when one for the program is already there and when it could not
 * write one.
 */
#include "platform/desktop_launcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

using namespace wolan;

namespace {

// ensure takes no name argument, so this text must equal the name it gives the launcher by itself.
// The tests below look for that file under this name plus ".desktop".
const QString kLauncherName = QStringLiteral("沃岚超声工作站");
const QString kProgram = QStringLiteral("/opt/沃岚/wolanws");
const QString kRunDir = QStringLiteral("/opt/沃岚");

// The ASSERT leaves only this helper, not the calling test, which goes on with a recorded failure.
// Opening with WriteOnly empties an existing file, and the destructor closes it, so the bytes are
// on disk before the code under test reads them.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The bytes after "Exec=" go in raw. The caller supplies the quotes and both layers of escaping,
// on top of the escaping of the C++ literal.
QByteArray launcherExecuting(const QByteArray& exec)
{
    return "[Desktop Entry]\nType=Application\nName=x\nExec=" + exec + "\n";
}

// Folders with the extension are left out by QDir::Files. The explicit sort gives the same order
// as the sort() applied to an expected list.
QStringList launchersIn(const QString& dir)
{
    QStringList names = QDir(dir).entryList({QStringLiteral("*.desktop")}, QDir::Files);
    names.sort();
    return names;
}

} // namespace

TEST(DesktopLauncher, TargetOfReadsTheProgramOfTheExecLine)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.desktop"));
    // An empty target stands for "no program found". In the file, the fifth Exec value reads
    // "/opt/a\\"b\\$c\\\\d" with its outer quotes. The string pass turns it into
    // "/opt/a\"b\$c\\d", and the quoting pass into /opt/a"b$c\d. Running the passes the other way
    // round would end the quoted word at the inner quote.
    const struct {
        QByteArray content;
        QString target;
    } cases[] = {
        {launcherExecuting("/usr/bin/prog"), QStringLiteral("/usr/bin/prog")},
        {launcherExecuting("/usr/bin/prog %f --flag"), QStringLiteral("/usr/bin/prog")},
        {launcherExecuting("\"/home/u/My Programs/prog\" %U"), QStringLiteral("/home/u/My Programs/prog")},
        {launcherExecuting("  \t/usr/bin/prog"), QStringLiteral("/usr/bin/prog")},
        // String escapes first (\\ is one backslash, \s a blank), then the
        // quoting rules (\" \$ \\ inside quotes are literal).
        {launcherExecuting("\"/opt/a\\\\\"b\\\\$c\\\\\\\\d\""), QStringLiteral("/opt/a\"b$c\\d")},
        {launcherExecuting("\"/opt/odd\\sname\""), QStringLiteral("/opt/odd name")},
        {launcherExecuting("/opt/odd\\sname"), QStringLiteral("/opt/odd")}, // an unquoted blank ends the word
        {launcherExecuting("\"/opt/100%% sure/prog\""), QStringLiteral("/opt/100% sure/prog")},
        {"[Desktop Entry]\r\nExec = /usr/bin/crlf\r\n", QStringLiteral("/usr/bin/crlf")},
        {"# note\n[Desktop Entry]\n# Exec=/commented\nName=x\nExec=/real\n", QStringLiteral("/real")},
        {"[Desktop Entry]\nExecutable=/not\nTryExec=/not\nExec=/yes\n", QStringLiteral("/yes")},
        {"[Desktop Action new]\nExec=/action\n[Desktop Entry]\nExec=/main\n", QStringLiteral("/main")},
        {"[Desktop Entry]\nName=x\n[Desktop Action new]\nExec=/action\n", QString()},
        {launcherExecuting("\"/unterminated quote"), QString()},
        {"Exec=/outside/any/group\n", QString()},
        {"", QString()},
        {"\x89PNG\r\n\x1a\n\0\0binary", QString()},
    };
    // Each case overwrites the same file, so the content is streamed as the message to tell which
    // one failed.
    for (const auto& c : cases) {
        writeFile(file, c.content);
        EXPECT_EQ(launcher::targetOf(file), c.target) << c.content.constData();
    }
    EXPECT_EQ(launcher::targetOf(dir.filePath(QStringLiteral("missing.desktop"))), QString());
    EXPECT_EQ(launcher::targetOf(dir.path()), QString()) << "a folder is no launcher";
}

TEST(DesktopLauncher, CreatedLauncherPointsBackToTheProgram)
{
    QTemporaryDir desktop;
    // These paths hold what would break an unescaped Exec line: a blank ends the word, a quote or
    // backslash disturbs the quoting, a percent sign starts a field code, and a line break would
    // cut the entry in two.
    const QString awkward[] = {
        kProgram,
        QStringLiteral("/home/u/My Programs/wolanws"),
        QStringLiteral("/opt/a\"b`c$d\\e%f/wolanws"),
        QStringLiteral("/opt/line\nbreak\ttab/wolanws"),
    };
    // The launcher name stays the same, so from the second path on create must also overwrite the
    // launcher of the round before.
    for (const QString& program : awkward) {
        ASSERT_TRUE(launcher::create(desktop.path(), kLauncherName, program, kRunDir));
        const QString file = desktop.filePath(kLauncherName + QStringLiteral(".desktop"));
        EXPECT_EQ(launcher::targetOf(file), program);
        EXPECT_TRUE(launcher::existsFor(desktop.path(), program));
    }
}

TEST(DesktopLauncher, CreatedLauncherIsAnExecutableDesktopEntry)
{
    QTemporaryDir desktop;
    ASSERT_TRUE(launcher::create(desktop.path(), kLauncherName, kProgram, kRunDir));
    const QString file = desktop.filePath(kLauncherName + QStringLiteral(".desktop"));

    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(in.readAll());
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), QStringLiteral("[Desktop Entry]"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Type=Application")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Name=沃岚超声工作站")));
    // Exec is quoted even though this path has no blank, while Path below is written plainly,
    // because the quoting rules belong to Exec alone.
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=\"/opt/沃岚/wolanws\"")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Path=/opt/沃岚")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Terminal=false")));

    // The word struct is needed because the function stat hides the type of the same name.
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &info), 0);
    // The mask keeps the set-id and sticky bits as well as the permissions, so the mode must be
    // exactly 0755. Files are normally created without execute bits, so the launcher needs them
    // set on purpose.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

// A launcher is recognised by its target, not its file name. ensure must therefore find the
// renamed one and add nothing: two files before, two after.
TEST(DesktopLauncher, ExistingLauncherUnderAnyNameIsEnough)
{
    QTemporaryDir desktop;
    writeFile(desktop.filePath(QStringLiteral("my shortcut.desktop")),
              launcherExecuting("\"" + kProgram.toUtf8() + "\""));
    writeFile(desktop.filePath(QStringLiteral("other.desktop")), launcherExecuting("/usr/bin/other"));

    EXPECT_TRUE(launcher::existsFor(desktop.path(), kProgram));
    EXPECT_FALSE(launcher::ensure(desktop.path(), kProgram, kRunDir));
    EXPECT_EQ(launchersIn(desktop.path()).size(), 2);
}

// Paths are compared letter for letter, since on a case-sensitive file system these are two
// different programs. The old launcher stays and a second one is written next to it.
TEST(DesktopLauncher, TargetDifferingOnlyInCaseDoesNotCount)
{
    QTemporaryDir desktop;
    const QString program = QStringLiteral("/opt/Wolan/wolanws");
    writeFile(desktop.filePath(QStringLiteral("old.desktop")), launcherExecuting("/opt/wolan/WOLANWS"));

    EXPECT_FALSE(launcher::existsFor(desktop.path(), program));
    EXPECT_TRUE(launcher::ensure(desktop.path(), program, kRunDir));
    QStringList expected {kLauncherName + QStringLiteral(".desktop"), QStringLiteral("old.desktop")};
    expected.sort();
    EXPECT_EQ(launchersIn(desktop.path()), expected);
}

// A launcher of the expected name but with another target does not count as present. It is
// overwritten in place, so the folder still holds one file.
TEST(DesktopLauncher, OwnNamePointingElsewhereIsReplaced)
{
    QTemporaryDir desktop;
    const QString own = desktop.filePath(kLauncherName + QStringLiteral(".desktop"));
    writeFile(own, launcherExecuting("/old/place/wolanws"));

    EXPECT_TRUE(launcher::ensure(desktop.path(), kProgram, kRunDir));
    EXPECT_EQ(launcher::targetOf(own), kProgram);
    EXPECT_EQ(launchersIn(desktop.path()).size(), 1);
}

TEST(DesktopLauncher, MadeOnceThenLeftAlone)
{
    QTemporaryDir desktop;
    EXPECT_TRUE(launcher::ensure(desktop.path(), kProgram, kRunDir));
    EXPECT_FALSE(launcher::ensure(desktop.path(), kProgram, kRunDir));
    EXPECT_EQ(launchersIn(desktop.path()), QStringList({kLauncherName + QStringLiteral(".desktop")}));
}

// Each decoy would give a match if its check were dropped: the inner file if the search went into
// subfolders, the text file if the extension were ignored. Opening the pipe for reading would wait
// for a writer, so that mistake shows as a hanging test.
TEST(DesktopLauncher, OnlyRegularLauncherFilesAreRead)
{
    QTemporaryDir desktop;
    // A folder and a pipe that merely carry the extension: the pipe would
    // block start-up if it were opened.
    ASSERT_TRUE(QDir(desktop.path()).mkdir(QStringLiteral("folder.desktop")));
    writeFile(desktop.filePath(QStringLiteral("folder.desktop/inner.desktop")),
              launcherExecuting(kProgram.toUtf8()));
    ASSERT_EQ(mkfifo(QFile::encodeName(desktop.filePath(QStringLiteral("pipe.desktop"))).constData(), 0644), 0);
    writeFile(desktop.filePath(QStringLiteral("notes.txt")), launcherExecuting(kProgram.toUtf8()));

    EXPECT_FALSE(launcher::existsFor(desktop.path(), kProgram));

    // A launcher linked onto the desktop is one the user sees there.
    QTemporaryDir elsewhere;
    const QString real = elsewhere.filePath(QStringLiteral("real.desktop"));
    writeFile(real, launcherExecuting(kProgram.toUtf8()));
    // The decoys are still there, so the match can only come from the link. The check for a
    // regular file must therefore follow links to what they point at.
    ASSERT_TRUE(QFile::link(real, desktop.filePath(QStringLiteral("linked.desktop"))));
    EXPECT_TRUE(launcher::existsFor(desktop.path(), kProgram));
}

TEST(DesktopLauncher, UnwritableDesktopIsReportedNotFatal)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no desktop"));
    EXPECT_FALSE(launcher::existsFor(missing, kProgram));
    // Here false means that nothing was written, the same answer as for an existing launcher. The
    // missing desktop folder must not be created on the way.
    EXPECT_FALSE(launcher::ensure(missing, kProgram, kRunDir));
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A file where the desktop folder should be.
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    writeFile(notAFolder, "x");
    EXPECT_FALSE(launcher::ensure(notAFolder, kProgram, kRunDir));

    // A folder squatting on the launcher's own name cannot be replaced.
    QTemporaryDir desktop;
    // The folder does not count as a launcher, so ensure goes on to write one and fails at the
    // occupied name.
    ASSERT_TRUE(QDir(desktop.path()).mkdir(kLauncherName + QStringLiteral(".desktop")));
    EXPECT_FALSE(launcher::ensure(desktop.path(), kProgram, kRunDir));
}
