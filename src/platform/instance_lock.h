#pragma once
// One running copy at a time: an exclusive, non-blocking flock on the marker
// file "wolanws.txt" in the temp folder, held for the life of the process.
// The marker file itself is never deleted.
#include <QString>

namespace wolan {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Creates or truncates the marker and takes the lock. False when another
    // process holds it or the folder cannot be written. A lock already held
    // by this object is released first.
    bool acquire(const QString& markerPath);
    bool held() const { return m_fd >= 0; }
    // Gives the lock up; the marker file stays.
    void release();

    // The marker's folder: the environment variable "temp" when set and not
    // empty, else the system temp folder.
    static QString markerFolder();
    static QString markerPath() { return markerFolder() + QStringLiteral("/wolanws.txt"); }

private:
    int m_fd = -1;
};

} // namespace wolan
