// Where the working files go: beside a program run from a build folder,
// under the user's data folder for an installed one (its folder is the
// package's program folder, also unpacked under another root); and
// start-up of an installed program, which fills that folder and writes
// nothing beside the program nor on the desktop.
#include "app/startup.h"
#include "window/widgets/working_paths.h"
#include "support/run_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace wolan;
using wolan::test::RunDir;

namespace {

// Every entry below `folder`, relative to it.
QStringList entriesBelow(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

} // namespace

TEST(WorkingPaths, InstalledProgramsKeepThemInTheUserDataFolder)
{
    RunDir dir;
    const QString unpacked = dir.root() + installBinDir(); // <root>/usr/bin, as dpkg-deb -x leaves it
    const QString lookalike = dir.root() + QStringLiteral("/usr/binaries");
    const QString data = dir.root() + QStringLiteral("/data");
    for (const QString& folder : {dir.run(), unpacked, lookalike})
        ASSERT_TRUE(QDir().mkpath(folder));

    struct Case {
        const char* what;
        QString programDir;
        QString dataHome;
        bool installed;
    };
    const Case cases[] = {
        {"a build folder", dir.run(), data, false},
        {"a build folder, given with a trailing slash", dir.run() + QLatin1Char('/'), data, false},
        {"the package unpacked under another root", unpacked, data, true},
        {"a folder whose name only starts like the program folder", lookalike, data, false},
        {"an installed program without a data folder", unpacked, QString(), false},
        {"a folder that does not exist", dir.root() + QStringLiteral("/gone") + installBinDir(), data, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WorkingPaths paths = WorkingPaths::forProgram(c.programDir, c.dataHome);
        EXPECT_EQ(paths.installed, c.installed);
        EXPECT_FALSE(paths.programDir.endsWith(QLatin1Char('/')));
        const QString runDir = c.installed ? data + QStringLiteral("/wolanws") : paths.programDir;
        EXPECT_EQ(paths.runDir, runDir);
        EXPECT_EQ(paths.attachedDir, runDir + QStringLiteral("/工作站附属文件"));
        EXPECT_EQ(paths.settingsFile, runDir + QStringLiteral("/工作站附属文件/set.dll"));
        EXPECT_EQ(paths.tempDatabase, runDir + QStringLiteral("/工作站附属文件/临时库.edb"));
    }
    // The real program folder of the package, where it exists on this machine.
    if (QFileInfo(installBinDir()).isDir())
        EXPECT_TRUE(isInstalledProgramDir(installBinDir()));
}

TEST(WorkingPaths, AFolderTheUserMayNotWriteCountsAsInstalled)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write to every folder";
    RunDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.run()));
    EXPECT_FALSE(isInstalledProgramDir(dir.run()));
    ASSERT_TRUE(QFile::setPermissions(dir.run(), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_TRUE(isInstalledProgramDir(dir.run()));
    QFile::setPermissions(dir.run(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(WorkingPaths, InstalledStartUpFillsTheUserFolderAndNothingElse)
{
    RunDir dir;
    const QString programDir = dir.root() + QStringLiteral("/root") + installBinDir();
    ASSERT_TRUE(QDir().mkpath(programDir));
    // The data home does not exist yet: a fresh account.
    const QString data = dir.root() + QStringLiteral("/home/.local/share");
    StartupEnvironment env{programDir, QStringLiteral("wolanws"), dir.desktop(), 1024, data};

    auto ws = startWorkstation(env);
    ASSERT_TRUE(ws);
    EXPECT_TRUE(ws->paths.installed);
    const QString attached = data + QStringLiteral("/wolanws/工作站附属文件");
    EXPECT_EQ(ws->paths.attachedDir, attached);
    EXPECT_TRUE(QFileInfo(attached + QStringLiteral("/个人模板.txt")).size() > 0);
    ASSERT_TRUE(ws->tempDatabase);
    EXPECT_TRUE(QFile::exists(attached + QStringLiteral("/临时库.edb")));
    EXPECT_EQ(entriesBelow(programDir), QStringList());
    EXPECT_EQ(entriesBelow(dir.desktop()), QStringList()) << "the package's menu entry stands in for a launcher";

    shutDownWorkstation(*ws);
    EXPECT_FALSE(QFile::exists(attached + QStringLiteral("/临时库.edb")));
    EXPECT_EQ(entriesBelow(programDir), QStringList());
}
