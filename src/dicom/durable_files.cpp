// Crash-safe file writes: temporary name, fsync, rename, fsync of the folder.
#include "dicom/durable_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace wolan::dicom::durable {

namespace {

// Puts a file's new content on the disk before the file gets its final name. writeInPlace runs the
// sequence: partName picks a name beside the target, the caller's callback fills that file,
// syncFile flushes it, rename moves it over the target and syncFolder flushes the directory entry.
// writeBytes and copyFile only supply the callback, while renameSynced does the last two steps for
// something already written. Nothing is kept between calls.
bool syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Returns false so that a caller can report and leave in one statement; `error` may be null.
bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool syncFile(const QString& path)
{
    return syncPath(path, O_RDONLY);
}

bool syncFolder(const QString& path)
{
    return syncPath(path, O_RDONLY | O_DIRECTORY);
}

QString partName(const QString& path)
{
    const QFileInfo info(path);
    // For example /data/a.txt is made as /data/.a.txt.part.
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".part"));
}

bool writeInPlace(const QString& path, const std::function<bool(const QString& partPath)>& write, QString* error)
{
    const QString part = partName(path);
    QFile::remove(part);
    if (!write(part)) {
        QFile::remove(part);
        return fail(error, QStringLiteral("cannot write %1").arg(path));
    }
    if (!syncFile(part)) {
        QFile::remove(part);
        return fail(error, QStringLiteral("cannot flush %1: %2").arg(path, systemReason()));
    }
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        // Read before the remove below, which may change errno.
        const QString reason = systemReason();
        QFile::remove(part);
        return fail(error, QStringLiteral("cannot rename into %1: %2").arg(path, reason));
    }
    if (!syncFolder(QFileInfo(path).absolutePath()))
        return fail(error, QStringLiteral("cannot flush the folder of %1").arg(path));
    return true;
}

bool writeBytes(const QString& path, const QByteArray& bytes, QString* error)
{
    return writeInPlace(path, [&bytes](const QString& part) {
        QFile file(part);
        // Unbuffered, so the count returned by write tells what the system took, not what waits in
        // Qt's buffer.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
               && file.write(bytes) == bytes.size();
    }, error);
}

bool copyFile(const QString& from, const QString& to, QString* error)
{
    QFile in(from);
    // Opened before writeInPlace starts, so an unreadable source leaves the target alone.
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read %1").arg(from));
    return writeInPlace(to, [&in](const QString& part) {
        QFile out(part);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return false;
        QByteArray chunk;
        // Copies 1 MiB at a time: a 2.5 MiB file takes three reads, and a fourth, empty one ends
        // the loop.
        while (!(chunk = in.read(1 << 20)).isEmpty()) {
            if (out.write(chunk) != chunk.size())
                return false;
        }
        // An empty read means either the end or a read error; only the error state tells them
        // apart.
        return in.error() == QFileDevice::NoError;
    }, error);
}

bool renameSynced(const QString& from, const QString& to, QString* error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return fail(error, QStringLiteral("cannot rename %1 to %2: %3").arg(from, to, systemReason()));
    if (!syncFolder(QFileInfo(to).absolutePath()))
        return fail(error, QStringLiteral("cannot flush the folder of %1").arg(to));
    return true;
}

} // namespace wolan::dicom::durable
