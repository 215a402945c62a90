#pragma once
// Writes grabbed pictures as BMP files on a worker thread, so that a grab
// returns as soon as its thumbnail is shown and the live preview goes on
// while the disk works. Reads of a file still being written wait for it, so
// a picture dragged at once is never read half-written.
#include <QByteArray>
#include <QImage>
#include <QSet>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace wolan::capture {

class PictureWriter {
public:
    PictureWriter();
    ~PictureWriter(); // writes what is queued, then stops

    // Queues the picture; when `folderToEnsure` is not empty, that folder
    // (with its notice file) is made first if missing.
    void write(const QString& path, const QImage& picture, const QString& folderToEnsure = QString());
    // Paths queued or being written.
    QSet<QString> pending() const;
    void waitFor(const QString& path) const;
    void waitAll() const;
    // The file's bytes once any queued write of it is done.
    QByteArray read(const QString& path) const;

private:
    struct Job {
        QString path;
        QImage picture;
        QString folder;
    };
    void run();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<Job> m_queue;
    QSet<QString> m_busy;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace wolan::capture
