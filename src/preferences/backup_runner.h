#pragma once
// Runs the backups of the examination database file: the scheduled one
// when it is due (checked by a timer, against a clock that tests replace)
// and the doctor's "立即备份". The copy runs on a thread of its own with
// its own connection, so the window goes on and saving is never held up;
// afterwards the outcome is stored in set.dll and the oldest backups
// beyond the kept number are removed.
#include "preferences/backup_policy.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QThread;

namespace wolan {

class BackupRunner : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // The examination database file to back up; empty when none is open
    // or it is a department database.
    using Source = std::function<QString()>;

    BackupRunner(IniFile& settings, Source source, QObject* parent = nullptr);
    // Waits for a copy still running.
    ~BackupRunner() override;

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // How often the schedule is looked at (tests shorten it).
    void setCheckInterval(int milliseconds) { m_timer.setInterval(milliseconds); }
    QDateTime now() const { return m_clock(); }

    BackupSettings settings() const { return BackupSettings::read(m_settings); }
    bool saveSettings(const BackupSettings& settings);
    BackupOutcome lastOutcome() const { return BackupOutcome::read(m_settings); }
    // Invalid when nothing is scheduled.
    QDateTime nextDue() const;
    bool running() const { return m_thread != nullptr; }

    // Starts the scheduled backup when it is due and a database is open;
    // true when one started. The timer calls it twice a minute.
    bool checkSchedule();
    // Starts a backup now; false with the reason in `refusal` when one is
    // already running, no folder is set or no database file is open.
    bool startNow(QString* refusal = nullptr);
    // Blocks until a running copy ends (for closing and for tests).
    void waitForCopy();

signals:
    void started(const QString& destination);
    void finished(const wolan::BackupOutcome& outcome);

private:
    QDateTime lastOrWatched() const;
    void start(const QString& source, const QString& folder);
    void copyEnded();

    IniFile& m_settings;
    Source m_source;
    Clock m_clock;
    // When this runner first looked at a schedule never run: the first
    // backup is the first daily time after it.
    mutable QDateTime m_watchedSince;
    QTimer m_timer;
    QThread* m_thread = nullptr;
    // Written by the copy's thread, read after it ended.
    struct Copy {
        QDateTime time;
        QString source;
        QString folder;
        QString destination;
        bool ok = false;
        QString error;
    } m_copy;
};

} // namespace wolan
