// Which database files are open in this program, whether another program
// holds one, and the atomic replacement of a database file.
#include "platform/record_store_files.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace wolan::detail {

namespace {

// Files open in this program, by device and inode. A second open of a file
// already open here is refused before any descriptor is opened on it:
// closing any descriptor of a file drops every POSIX lock the process holds
// on it, SQLite's own included.
struct OpenFiles {
    QMutex mutex;
    std::set<std::pair<quint64, quint64>> files;
};

OpenFiles& openFiles()
{
    static OpenFiles files;
    return files;
}

bool syncPath(const QString& path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool fileIdentity(const QString& path, quint64* device, quint64* inode)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    *device = quint64(info.st_dev);
    *inode = quint64(info.st_ino);
    return true;
}

bool registerOpenFile(quint64 device, quint64 inode)
{
    QMutexLocker lock(&openFiles().mutex);
    return openFiles().files.insert({device, inode}).second;
}

void unregisterOpenFile(quint64 device, quint64 inode)
{
    QMutexLocker lock(&openFiles().mutex);
    openFiles().files.erase({device, inode});
}

bool isOpenHere(const QString& path)
{
    quint64 device = 0, inode = 0;
    if (!fileIdentity(path, &device, &inode))
        return false;
    QMutexLocker lock(&openFiles().mutex);
    return openFiles().files.count({device, inode}) > 0;
}

// True when another process holds an advisory lock on the file. Only
// called for files not open in this program (see OpenFiles).
bool isHeldElsewhere(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// A name beside `path` for building a file that then replaces it.
QString temporaryNameBeside(const QString& path)
{
    static std::atomic<int> counter {0};
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.%1.%2-%3.tmp")
        .arg(info.fileName()).arg(::getpid()).arg(counter.fetch_add(1));
}

void removeCompanions(const QString& path)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// Moves a finished database file over `path`. The companions of the old
// file go first: a stale write-ahead log beside the new file would be
// replayed into it.
bool replaceWith(const QString& temporary, const QString& path, QString* error)
{
    if (!syncPath(temporary, false)) {
        *error = QStringLiteral("cannot flush the new file");
        return false;
    }
    removeCompanions(path);
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        *error = QStringLiteral("cannot move the new file into place: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    syncPath(QFileInfo(path).absolutePath(), true);
    return true;
}

} // namespace wolan::detail
