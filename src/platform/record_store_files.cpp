// Which database files are open in this program, whether another program
// holds one, and the atomic replacement of a database file.
#include "platform/record_store_files.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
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

void removeCompanions(const QString& path)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// Moves a finished database file over `path`. The companions of the old
// file go after the flush of the new one and before the rename: a stale
// write-ahead log beside the new file would be replayed into it.
bool replaceWith(const QString& temporary, const QString& path, QString* error)
{
    if (!atomicfile::syncFile(temporary)) {
        *error = QStringLiteral("cannot flush the new file");
        return false;
    }
    removeCompanions(path);
    return atomicfile::replace(temporary, path, error);
}

} // namespace wolan::detail
