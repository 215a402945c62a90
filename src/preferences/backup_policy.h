#pragma once
// The backup of the examination database file: its settings in set.dll's
// section "Backup" (folder, daily time, copies kept, and how the last
// backup went), when the next one is due, the backup files' names (the
// database's name with the date and time), and the pruning that keeps the
// newest N of them. Pure logic: the window and the tests drive it with a
// clock of their own.
#include "platform/ini_file.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

namespace wolan {

namespace backupsettings {
inline const QString kSection = QStringLiteral("Backup");
inline const QString kFolder = QStringLiteral("Folder");
inline const QString kTime = QStringLiteral("Time");       // "HH:mm"
inline const QString kKeep = QStringLiteral("Keep");       // copies kept
inline const QString kLastTime = QStringLiteral("LastTime"); // "yyyy-MM-ddTHH:mm:ss", the last attempt
inline const QString kLastOk = QStringLiteral("LastOk");     // "1" or "0"
inline const QString kLastMessage = QStringLiteral("LastMessage"); // why the last one failed
inline constexpr int kDefaultKeep = 7;
inline constexpr int kMaxKeep = 999;
} // namespace backupsettings

struct BackupSettings {
    QString folder;           // empty: no scheduled backup
    QTime time;               // invalid: no scheduled backup
    int keep = backupsettings::kDefaultKeep;

    bool scheduled() const { return !folder.isEmpty() && time.isValid(); }
    // What makes the settings unusable for the doctor ("" when none).
    QString problem() const;

    static BackupSettings read(const IniFile& file);
    bool write(IniFile& file) const;
    bool operator==(const BackupSettings&) const = default;
};

// How the last backup went, kept beside the settings.
struct BackupOutcome {
    QDateTime time; // invalid: none yet
    bool ok = false;
    QString message; // the reason of a failure

    static BackupOutcome read(const IniFile& file);
    bool write(IniFile& file) const;
    // One line for the doctor: "2027-01-05 02:00 备份成功", "… 备份失败：…",
    // or "尚未备份".
    QString text() const;
};

// The moment the next scheduled backup is due. The daily time's latest
// occurrence at or before `now` is due when no attempt was made since it;
// a day missed while the workstation was off is caught up at once. Never
// attempted: the next occurrence. Invalid when nothing is scheduled.
QDateTime nextBackupDue(const BackupSettings& settings, const QDateTime& lastAttempt, const QDateTime& now);

// "超声库-20270105-020000.edb" for the database "…/超声库.edb" at `time`.
QString backupFileName(const QString& databasePath, const QDateTime& time);
// The backup files of `databasePath` in `folder`, oldest first (by the
// date and time in their names); other files are never listed.
QStringList backupFiles(const QString& folder, const QString& databasePath);
// Removes the oldest backups of `databasePath` beyond the newest `keep`,
// and the temporary files of its backups killed half-way (untouched for an
// hour); the names removed.
QStringList pruneBackups(const QString& folder, const QString& databasePath, int keep);

} // namespace wolan
