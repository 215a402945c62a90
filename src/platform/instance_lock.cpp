#include "platform/instance_lock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace wolan {

InstanceLock::~InstanceLock()
{
    release();
}

bool InstanceLock::acquire(const QString& markerPath)
{
    release();
    const QByteArray path = QFile::encodeName(markerPath);
    int fd;
    do {
        fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    // Truncating only once the lock is ours leaves a running copy's marker
    // untouched when a second copy gives up.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void InstanceLock::release()
{
    if (m_fd < 0)
        return;
    // Unlock explicitly: a forked child may still share the descriptor.
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

QString InstanceLock::markerFolder()
{
    QString folder = qEnvironmentVariable("temp");
    if (folder.isEmpty())
        return QDir::tempPath();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace wolan
