#pragma once
// Ending a server program a test started: SIGTERM, a grace time to finish,
// then SIGKILL, and its process object gone.
#include <QProcess>

#include <memory>

namespace wolan::test {

// True when the server is no longer running (or was never started).
inline bool stopServerProcess(std::unique_ptr<QProcess>& process, int graceMs)
{
    if (!process)
        return true;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(graceMs)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    const bool stopped = process->state() == QProcess::NotRunning;
    process.reset();
    return stopped;
}

} // namespace wolan::test
