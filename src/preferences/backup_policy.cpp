// The backup settings, the schedule and the backup files' names.
#include "preferences/backup_policy.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace wolan {

using namespace backupsettings;

namespace {

// Fixed-width digits, year first, make the names sort by age. The \d{8}-\d{6} patterns in
// backupFiles and pruneBackups must follow any change here, or existing backups would no longer be
// found.
const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");
const QString kTimeFormat = QStringLiteral("HH:mm");
const QString kLastFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// Only the last suffix is cut off: "a.b.edb" gives "a.b". A name with nothing before its suffix,
// such as ".edb", falls back to "database", so a backup's name never starts with the hyphen.
QString baseName(const QString& databasePath)
{
    const QString name = QFileInfo(databasePath).completeBaseName();
    return name.isEmpty() ? QStringLiteral("database") : name;
}

} // namespace

QString BackupSettings::problem() const
{
    // True when exactly one of the two is filled in. With a folder and no valid time this is false
    // != true, hence refused; with both empty it is true != true, hence accepted.
    if (folder.isEmpty() != !time.isValid())
        return QStringLiteral("请同时填写备份文件夹和每日备份时间，或全部留空。");
    if (keep < 1 || keep > kMaxKeep)
        return QStringLiteral("保留份数须为1至%1。").arg(kMaxKeep);
    if (!folder.isEmpty() && !QFileInfo(folder).isAbsolute())
        return QStringLiteral("备份文件夹须为完整路径。");
    return {};
}

BackupSettings BackupSettings::read(const IniFile& file)
{
    BackupSettings s;
    s.folder = file.readValue(kSection, kFolder).trimmed();
    s.time = QTime::fromString(file.readValue(kSection, kTime).trimmed(), kTimeFormat);
    const int keep = file.readInt(kSection, kKeep, kDefaultKeep);
    // A count outside the range becomes the default rather than the nearest limit: 0 and 1000 both
    // read as 7.
    s.keep = keep >= 1 && keep <= kMaxKeep ? keep : kDefaultKeep;
    return s;
}

bool BackupSettings::write(IniFile& file) const
{
    return file.writeValue(kSection, kFolder, folder)
        && file.writeValue(kSection, kTime, time.isValid() ? time.toString(kTimeFormat) : QString())
        && file.writeValue(kSection, kKeep, QString::number(keep));
}

BackupOutcome BackupOutcome::read(const IniFile& file)
{
    BackupOutcome o;
    o.time = QDateTime::fromString(file.readValue(kSection, kLastTime), kLastFormat);
    o.ok = file.readValue(kSection, kLastOk) == QLatin1String("1");
    o.message = file.readValue(kSection, kLastMessage);
    return o;
}

bool BackupOutcome::write(IniFile& file) const
{
    // A reason is one line in the file.
    QString line = message;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The time is stored for failures too, since nextBackupDue counts attempts and not successes.
    // A success stores an empty reason, which clears that of an earlier failure.
    return file.writeValue(kSection, kLastTime, time.toString(kLastFormat))
        && file.writeValue(kSection, kLastOk, ok ? QStringLiteral("1") : QStringLiteral("0"))
        && file.writeValue(kSection, kLastMessage, ok ? QString() : line);
}

QString BackupOutcome::text() const
{
    if (!time.isValid())
        return QStringLiteral("尚未备份");
    const QString when = time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // Both values go in with one arg call, so a "%1" inside the message is not taken for a
    // placeholder.
    return ok ? QStringLiteral("%1 备份成功").arg(when) : QStringLiteral("%1 备份失败：%2").arg(when, message);
}

QDateTime nextBackupDue(const BackupSettings& settings, const QDateTime& lastAttempt, const QDateTime& now)
{
    if (!settings.scheduled())
        return {};
    // With a daily time of 02:00 and now at 01:00 on the 5th, today's 02:00 is still ahead, so the
    // latest occurrence is 02:00 on the 4th. A last attempt on the 3rd makes that moment due,
    // already past; one at 02:00 on the 4th moves the due time to 02:00 on the 5th.
    QDateTime latest(now.date(), settings.time);
    if (latest > now)
        latest = latest.addDays(-1);
    if (!lastAttempt.isValid())
        return latest.addDays(1);
    return lastAttempt >= latest ? latest.addDays(1) : latest;
}

QString backupFileName(const QString& databasePath, const QDateTime& time)
{
    return QStringLiteral("%1-%2.edb").arg(baseName(databasePath), time.toString(kStampFormat));
}

QStringList backupFiles(const QString& folder, const QString& databasePath)
{
    // The name is escaped because a dot or plus sign in it would act as pattern syntax. The
    // anchors keep out databases with a longer name: for "a", the file "a-b-20270105-020000.edb"
    // does not match.
    const QRegularExpression pattern(QStringLiteral("^%1-\\d{8}-\\d{6}\\.edb$")
                                         .arg(QRegularExpression::escape(baseName(databasePath))));
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        if (pattern.match(name).hasMatch())
            found << name;
    }
    // The stamp sorts as text in time order.
    std::sort(found.begin(), found.end());
    return found;
}

QStringList pruneBackups(const QString& folder, const QString& databasePath, int keep)
{
    QStringList files = backupFiles(folder, databasePath);
    QStringList removed;
    // The temporary file of a backup killed half-way, once no backup can
    // still be writing it.
    const QRegularExpression leftover(QStringLiteral("^\\.%1-\\d{8}-\\d{6}\\.edb\\.\\d+-\\d+\\.tmp$")
                                          .arg(QRegularExpression::escape(baseName(databasePath))));
    const QDateTime stale = QDateTime::currentDateTime().addSecs(-3600);
    // The temporary names begin with a dot, which hides them on Unix-like systems, so the listing
    // has to ask for hidden files.
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (leftover.match(info.fileName()).hasMatch() && info.lastModified() < stale && QFile::remove(info.filePath()))
            removed << info.fileName();
    }
    // At least one backup stays even when `keep` is 0 or negative. With nine files and a `keep` of
    // 7, the two oldest go.
    while (files.size() > qMax(1, keep)) {
        // The name leaves the list whether or not its file can be removed, so a locked file cannot
        // keep the loop running; it is just missing from the result.
        const QString name = files.takeFirst();
        if (QFile::remove(QDir(folder).filePath(name)))
            removed << name;
    }
    return removed;
}

} // namespace wolan
