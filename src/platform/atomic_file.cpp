// Crash-safe replacement of whole files: temporary name beside the target,
// fsync, rename, fsync of the folder.
#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wolan::atomicfile {

namespace {

bool syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The file a write replaces: a symbolic link at `path` stays a link, and
// the file it names (which need not exist yet) gets the new content.
QString resolveLinks(const QString& path)
{
    QString target = path;
    for (int depth = 0; depth < 32; ++depth) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            return target;
        target = info.symLinkTarget();
    }
    return target; // a loop: the rename then fails on it like any bad path
}

// The part of a file name that its temporaries carry: the whole name, or as
// much of a long one as leaves room in a file name (255 bytes) for the dots,
// the process and serial numbers (10 digits each at most) and ".part".
QString temporaryStem(const QString& fileName)
{
    constexpr int kRoom = 255 - (2 + 10 + 1 + 10 + 5);
    QString stem = fileName;
    while (QFile::encodeName(stem).size() > kRoom) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem;
}

// Clears what writers of `path` that died between making their temporary
// file and renaming it left behind. The temporaries of live writers, this
// process's included, are left alone; a process number this program had
// in an earlier life is taken as its own and cleared on the next write by
// any other process.
void removeLeftovers(const QString& path)
{
    const QFileInfo info(path);
    const QString prefix = QLatin1Char('.') + temporaryStem(info.fileName()) + QLatin1Char('.');
    const QRegularExpression leftover(QLatin1Char('^') + QRegularExpression::escape(prefix)
                                      + QStringLiteral("([0-9]+)-[0-9]+\\.part$"));
    const QDir folder = info.dir();
    const QStringList names = folder.entryList({prefix + QStringLiteral("*.part")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = leftover.match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 pid = match.captured(1).toLongLong(&ok);
        if (!ok || pid <= 0 || pid > INT_MAX || pid == ::getpid())
            continue;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(folder.filePath(name));
    }
}

// Creates an empty temporary file beside `path` with `mode` (the umask
// applies); its name in `created`. -1 with errno set on failure.
int createTemporary(const QString& path, mode_t mode, QString* created)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = temporaryName(path);
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            *created = name;
            return fd;
        }
    }
    return -1;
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

QString temporaryName(const QString& path)
{
    static std::atomic<int> counter {0};
    const QFileInfo info(path);
    return info.dir().filePath(QStringLiteral(".%1.%2-%3.part")
                                   .arg(temporaryStem(info.fileName())).arg(qint64(::getpid())).arg(counter.fetch_add(1)));
}

bool writeWith(const QString& path, const std::function<bool(const QString& temporary)>& fill, QString* error,
               QFileDevice::Permissions permissions)
{
    const QString target = resolveLinks(path);
    struct stat old {};
    const bool replacing = ::stat(QFile::encodeName(target).constData(), &old) == 0 && S_ISREG(old.st_mode);
    // Until its final permissions are set the new content is readable by
    // its owner only, so a stricter old file is not exposed while writing.
    const bool restricted = replacing || permissions;
    QString part;
    const int fd = createTemporary(target, restricted ? 0600 : 0666, &part);
    if (fd < 0)
        return fail(error, QStringLiteral("cannot create a file beside %1: %2").arg(path, systemReason(errno)));
    ::close(fd);

    auto discard = [&](const QString& reason) {
        QFile::remove(part);
        return fail(error, reason);
    };
    if (!fill(part))
        return discard(QStringLiteral("cannot write %1").arg(path));
    if (permissions) {
        if (!QFile::setPermissions(part, permissions))
            return discard(QStringLiteral("cannot set the permissions of %1").arg(path));
    } else if (replacing && ::chmod(QFile::encodeName(part).constData(), old.st_mode & 07777) != 0) {
        return discard(QStringLiteral("cannot set the permissions of %1: %2").arg(path, systemReason(errno)));
    }
    if (!syncFile(part))
        return discard(QStringLiteral("cannot flush %1: %2").arg(path, systemReason(errno)));
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
        return discard(QStringLiteral("cannot rename into %1: %2").arg(path, systemReason(errno)));
    removeLeftovers(target);
    if (!syncFolder(QFileInfo(target).absolutePath()))
        return fail(error, QStringLiteral("cannot flush the folder of %1").arg(path));
    return true;
}

bool writeBytes(const QString& path, const QByteArray& bytes, QString* error, QFileDevice::Permissions permissions)
{
    return writeWith(path, [&bytes](const QString& part) {
        // Unbuffered, so that write() itself reports a short write.
        QFile file(part);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
               && file.write(bytes) == bytes.size();
    }, error, permissions);
}

bool copyFile(const QString& from, const QString& to, QString* error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read %1").arg(from));
    return writeWith(to, [&in](const QString& part) {
        QFile out(part);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return false;
        QByteArray chunk;
        while (!(chunk = in.read(1 << 20)).isEmpty()) {
            if (out.write(chunk) != chunk.size())
                return false;
        }
        return in.error() == QFileDevice::NoError;
    }, error, in.permissions());
}

bool replace(const QString& finished, const QString& path, QString* error)
{
    if (!syncFile(finished))
        return fail(error, QStringLiteral("cannot flush the new file"));
    if (::rename(QFile::encodeName(finished).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(error, QStringLiteral("cannot move the new file into place: %1").arg(systemReason(errno)));
    removeLeftovers(path);
    if (!syncFolder(QFileInfo(path).absolutePath()))
        return fail(error, QStringLiteral("cannot flush the folder of %1").arg(path));
    return true;
}

bool renameSynced(const QString& from, const QString& to, QString* error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return fail(error, QStringLiteral("cannot rename %1 to %2: %3").arg(from, to, systemReason(errno)));
    if (!syncFolder(QFileInfo(to).absolutePath()))
        return fail(error, QStringLiteral("cannot flush the folder of %1").arg(to));
    return true;
}

} // namespace wolan::atomicfile
