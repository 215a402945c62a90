#include "platform/folders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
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

    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    out.setPermissions(in.permissions());
    if (!out.commit())
        return false;
    in.close();
    return QFile::remove(from);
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

// Unbuffered on purpose: a buffered QSaveFile flushes inside commit() and
// ignores a short write there (full disk, size limit), renaming a truncated
// file over the old one; unbuffered, write() itself reports the shortfall
// and the old file stays.
namespace {

// To replace a file, Qt links the new content under "<name>.XXXXXX" and
// renames that over the old file. A crash between the two leaves the
// temporary name behind; the next write of the same file clears it, so
// leftovers never pile up.
void removeWriteLeftovers(const QString& path)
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (permissions)
        file.setPermissions(permissions);
    if (!file.commit())
        return false;
    removeWriteLeftovers(path);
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
