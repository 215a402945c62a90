// Folder and file helpers for start-up and the picture parts; whole files
// are replaced through the atomic-file helper.
#include "platform/folders.h"

#include "platform/atomic_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace wolan::folders {

QString desktop()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool ensureDir(const QString& path)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

bool moveReplacing(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    if (!source.isFile())
        return false;
    // Copying a file onto itself and then deleting the "source" would lose it.
    const QFileInfo target(to);
    if (target.exists() && source.canonicalFilePath() == target.canonicalFilePath())
        return true;
    return atomicfile::copyFile(from, to) && QFile::remove(from);
}

bool removeIfExists(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir() && !info.isSymLink())
        return false; // a folder of that name is not ours to remove
    return QFile::remove(path);
}

namespace {

// Earlier versions replaced files through Qt's save file, which links the
// new content under "<name>.XXXXXX" and renames that over the old file. A
// crash between the two left the temporary name behind; the next write of
// the same file clears it.
void removeSaveFileLeftovers(const QString& path)
{
    const QFileInfo info(path);
    const QRegularExpression leftover(QLatin1Char('^') + QRegularExpression::escape(info.fileName())
                                      + QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    const QDir folder = info.dir();
    for (const QString& name : folder.entryList({info.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden)) {
        if (leftover.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

} // namespace

bool writeWholeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    if (!atomicfile::writeBytes(path, bytes, nullptr, permissions))
        return false;
    removeSaveFileLeftovers(path);
    return true;
}

qint64 totalSize(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return 0;
    qint64 total = 0;
    // Without FollowSymlinks the walk does not enter linked folders; linked
    // files are skipped too, so nothing outside the folder is counted.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isSymLink())
            total += info.size();
    }
    return total;
}

} // namespace wolan::folders
