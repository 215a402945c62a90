/*
 * Passes pictures through a queue to one worker thread and lets callers wait until a path is done.
 * m_mutex guards the queue, the set of busy paths and the stop flag. One condition variable serves
 * both the idle worker and the waiting callers, so every change wakes all of them and each checks
 * its own condition.
 */
#include "capture/picture_writer.h"

#include "capture/picture_folder.h"
#include "platform/folders.h"

#include <QFile>

namespace wolan::capture {

// The thread starts at once; m_thread is declared last, so everything run() touches is already
// built.
PictureWriter::PictureWriter() : m_thread([this] { run(); }) {}

PictureWriter::~PictureWriter()
{
    {
        // Set under the lock, or the worker could miss the wake-up between testing the flag and
        // going to sleep.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void PictureWriter::write(const QString& path, const QImage& picture, const QString& folderToEnsure)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({path, picture, folderToEnsure});
        m_busy.insert(path);
    }
    m_changed.notify_all();
}

QSet<QString> PictureWriter::pending() const
{
    std::lock_guard lock(m_mutex);
    return m_busy;
}

void PictureWriter::waitFor(const QString& path) const
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return !m_busy.contains(path); });
}

void PictureWriter::waitAll() const
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_busy.isEmpty(); });
}

QByteArray PictureWriter::read(const QString& path) const
{
    waitFor(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void PictureWriter::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            // Stopping counts only once the queue is empty, so the destructor waits for all queued
            // pictures.
            if (m_queue.empty())
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Disk work runs without the lock, so write() and pending() are not held up by it.
        if (!job.folder.isEmpty())
            ensurePictureFolder(job.folder);
        // A file that cannot be written stays missing; the grab is listed
        // all the same.
        folders::writeWholeFile(job.path, bmpBytes(job.picture));
        {
            std::lock_guard lock(m_mutex);
            // The same path may be queued again behind this job.
            bool queuedAgain = false;
            for (const Job& j : m_queue)
                queuedAgain = queuedAgain || j.path == job.path;
            // If a path was queued twice, the first job leaves it busy and waitFor() returns only
            // after the second.
            if (!queuedAgain)
                m_busy.remove(job.path);
        }
        m_changed.notify_all();
    }
}

} // namespace wolan::capture
