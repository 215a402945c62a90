// The backup runner: schedule check, the copy's thread, outcome and pruning.
#include "preferences/backup_runner.h"

#include "platform/database_backup.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace wolan {

namespace {

constexpr int kCheckMilliseconds = 30 * 1000;

// The reasons of the copy, for the doctor.
QString doctorReason(const QString& error)
{
    // The reasons are recognised by their English wording, the first of them set in start() below.
    // A changed wording there would reach the doctor untranslated, as unknown errors do.
    if (error.contains(QLatin1String("does not exist")))
        return QStringLiteral("备份文件夹不存在");
    if (error.contains(QLatin1String("disk is full")))
        return QStringLiteral("磁盘已满");
    if (error.contains(QLatin1String("held by")))
        return QStringLiteral("备份文件被其他程序占用");
    return error;
}

} // namespace

BackupRunner::BackupRunner(IniFile& settings, Source source, QObject* parent)
    : QObject(parent), m_settings(settings), m_source(std::move(source)),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    m_timer.setInterval(kCheckMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &BackupRunner::checkSchedule);
    // The first check comes one interval later, from the event loop, which leaves the creator time
    // to set another clock or interval.
    m_timer.start();
}

BackupRunner::~BackupRunner()
{
    // The copy's thread writes into m_copy, a member, so the object must outlive it. This also
    // stores the outcome, so the settings file must still exist here.
    waitForCopy();
}

bool BackupRunner::saveSettings(const BackupSettings& settings)
{
    return settings.write(m_settings);
}

QDateTime BackupRunner::lastOrWatched() const
{
    const QDateTime last = lastOutcome().time;
    if (last.isValid())
        return last;
    // Fixed at the first call. With an invalid last attempt nextBackupDue always answers a future
    // moment, so a first backup would never become due. Watched since 10:00 with a daily time of
    // 12:30, the check at 12:30 finds that occurrence later than 10:00 and starts.
    if (!m_watchedSince.isValid())
        m_watchedSince = now();
    return m_watchedSince;
}

QDateTime BackupRunner::nextDue() const
{
    return nextBackupDue(settings(), lastOrWatched(), now());
}

bool BackupRunner::checkSchedule()
{
    if (running())
        return false;
    const BackupSettings s = settings();
    const QDateTime due = nextBackupDue(s, lastOrWatched(), now());
    if (!due.isValid() || due > now())
        return false;
    const QString source = m_source();
    // No outcome is stored here, so the backup stays due and a later check starts it once a
    // database is open.
    if (source.isEmpty())
        return false;
    start(source, s.folder);
    return true;
}

bool BackupRunner::startNow(QString* refusal)
{
    QString reason;
    QString* why = refusal ? refusal : &reason;
    if (running()) {
        *why = QStringLiteral("正在备份，请稍候。");
        return false;
    }
    const BackupSettings s = settings();
    if (s.folder.isEmpty()) {
        *why = QStringLiteral("请先设置备份文件夹。");
        return false;
    }
    const QString source = m_source();
    if (source.isEmpty()) {
        *why = QStringLiteral("没有打开的数据库文件可备份。");
        return false;
    }
    start(source, s.folder);
    return true;
}

void BackupRunner::start(const QString& source, const QString& folder)
{
    // Clears the result and error of the previous copy. Everything the thread reads is filled in
    // before it starts, and this side leaves the results alone until the thread has ended.
    m_copy = {};
    m_copy.time = now();
    m_copy.source = source;
    m_copy.folder = folder;
    m_copy.destination = QDir(folder).filePath(backupFileName(source, m_copy.time));
    Copy* copy = &m_copy;
    m_thread = QThread::create([copy] {
        // A missing folder is a failure, never made here: a backup disk
        // that is not mounted must not fill the system disk instead.
        if (!QFileInfo(copy->folder).isDir()) {
            copy->error = QStringLiteral("the folder %1 does not exist").arg(copy->folder);
            return;
        }
        copy->ok = backupDatabaseFile(copy->source, copy->destination, &copy->error);
    });
    // The signal comes from the copy's thread while this object lives in another, so copyEnded is
    // queued and runs on the object's own thread.
    connect(m_thread, &QThread::finished, this, &BackupRunner::copyEnded);
    // Emitted before the thread runs, so listeners get started before finished; running() is
    // already true.
    emit started(m_copy.destination);
    m_thread->start(QThread::LowPriority);
}

void BackupRunner::copyEnded()
{
    // After waitForCopy has handled the end directly, the queued finished signal can still arrive;
    // it then finds no thread and does nothing.
    if (!m_thread)
        return;
    // The finished signal is emitted just before the thread really ends, and deleting a QThread
    // that still runs aborts the program.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;

    BackupOutcome outcome;
    outcome.time = m_copy.time;
    outcome.ok = m_copy.ok;
    outcome.message = m_copy.ok ? QString() : doctorReason(m_copy.error);
    outcome.write(m_settings);
    // Old backups are removed only after a new one succeeded, so a run of failures never uses up
    // the existing copies. The count is read now, so a change made during the copy applies.
    if (m_copy.ok)
        pruneBackups(m_copy.folder, m_copy.source, settings().keep);
    // Comes last, so that a listener finds the new outcome stored and running() false.
    emit finished(outcome);
}

void BackupRunner::waitForCopy()
{
    if (!m_thread)
        return;
    m_thread->wait();
    // Called directly because the queued signal cannot be delivered while this thread is blocked.
    copyEnded();
}

} // namespace wolan
