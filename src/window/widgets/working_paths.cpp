// Where the working files go: beside the program, or in the user's data
// folder for an installed program.
#include "window/widgets/working_paths.h"

#include <QDir>
#include <QFileInfo>

// The folder the package installs the programs into, given by the build.
#ifndef WOLAN_INSTALL_BINDIR
#define WOLAN_INSTALL_BINDIR "/usr/bin"
#endif

namespace wolan {

namespace {

QString withoutTrailingSlash(const QString& dir)
{
    return dir.endsWith(QLatin1Char('/')) && dir.size() > 1 ? dir.chopped(1) : dir;
}

} // namespace

WorkingPaths WorkingPaths::forRunDir(const QString& runDir)
{
    WorkingPaths p;
    p.runDir = withoutTrailingSlash(runDir);
    p.programDir = p.runDir;
    p.attachedDir = p.runDir + QStringLiteral("/工作站附属文件");
    p.settingsFile = p.attachedDir + QStringLiteral("/set.dll");
    p.templateFile = p.attachedDir + QStringLiteral("/个人模板.txt");
    p.logoFile = p.attachedDir + QStringLiteral("/标志图片.bmp");
    p.tempBitmap = p.attachedDir + QStringLiteral("/临时图片.bmp");
    p.tempJpeg = p.attachedDir + QStringLiteral("/临时图片.jpg");
    p.sortDatabase = p.attachedDir + QStringLiteral("/排序库.edb");
    p.tempDatabase = p.attachedDir + QStringLiteral("/临时库.edb");
    return p;
}

WorkingPaths WorkingPaths::forProgram(const QString& programDir, const QString& dataHome)
{
    const bool installed = !dataHome.isEmpty() && isInstalledProgramDir(programDir);
    WorkingPaths p = forRunDir(installed ? QDir::cleanPath(dataHome) + QLatin1Char('/') + kUserFolderName
                                         : programDir);
    p.programDir = withoutTrailingSlash(programDir);
    p.installed = installed;
    return p;
}

QString installBinDir()
{
    return QDir::cleanPath(QStringLiteral(WOLAN_INSTALL_BINDIR));
}

bool isInstalledProgramDir(const QString& programDir)
{
    const QFileInfo info(programDir);
    if (!info.isDir())
        return false;
    // Through links, so that /bin on a merged-/usr system counts as /usr/bin.
    const QString canonical = info.canonicalFilePath();
    const QString bindir = installBinDir();
    if (canonical == bindir || canonical.endsWith(bindir))
        return true;
    return !info.isWritable();
}

} // namespace wolan
