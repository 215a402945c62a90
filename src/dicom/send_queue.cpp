// The send queue: items on disk, their retry schedule, the ledger of sent
// studies, and the thread that stores them in the archive.
#include "dicom/send_queue.h"

#include "dicom/dicom_uid.h"
#include "dicom/storage_commitment.h"
#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QTimeZone>

#include <condition_variable>
#include <map>
#include <mutex>


namespace wolan::dicom {

namespace {

// The waits after the 1st, 2nd, ... failed attempt, in retry bases.
constexpr int kRetryFactors[] = {1, 3, 12, 60, 180, 720};
// Must equal the largest of the factors above: readRetry caps a stored time by it, and a smaller
// value would cut short a wait that was properly scheduled.
constexpr int kMaxRetryFactor = 720;
// The ledger keeps this many studies; older ones are forgotten when it is
// rewritten.
constexpr int kLedgerKeep = 10000;
// A stop gives the file on its way this long before the connection is cut.
constexpr auto kStopGrace = std::chrono::seconds(2);
// The worker looks at the clock at least this often, so a wall clock set
// back or forward is noticed.
constexpr auto kLongestSleep = std::chrono::seconds(30);

const QString kItems = QStringLiteral("items");
const QString kIncoming = QStringLiteral("incoming");
const QString kLedger = QStringLiteral("sent.txt");
const QString kCommitmentLedger = QStringLiteral("commitment.txt");
// A study whose commitment report does not come is asked at most this many
// times, and at most this many such studies are asked again after a send.
constexpr int kMostCommitmentAsks = 5;
constexpr int kOutstandingPerSend = 3;
const QString kManifest = QStringLiteral("manifest.json");
const QString kRetry = QStringLiteral("retry.json");

struct QueuedFile {
    QString sopClass;
    QString sopInstance;
};

struct Item {
    QString id;
    QString folder;
    QString studyUid;
    QList<QueuedFile> files;  // every file of the item
    QSet<QString> pending;    // SOP instance UIDs not confirmed yet
    int attempts = 0;         // failed attempts
    QDateTime nextTry;        // invalid: due now
    bool failed = false;      // the last attempt was refused (not merely unreachable)
    bool permanent = false;   // refused for good: not tried again until asked (sendNow)
    QString detail;           // the last failure
    bool sending = false;

    QString filePath(const QString& sopInstance) const { return folder + QLatin1Char('/') + sopInstance + QStringLiteral(".dcm"); }
};

struct LedgerEntry {
    QDateTime time;
    int files = 0;
};

struct CommitmentEntry {
    SendState::Commitment state = SendState::NotCommitted;
    int failed = 0;
};

// Time first, so that ids sort in the order of enqueueing; the random part keeps two items of the
// same millisecond apart. An example is 20240305T143000123-0000002f, where the number 2f is padded
// to eight digits.
QString newItemId()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz")) + QLatin1Char('-')
           + QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0'));
}

// A missing file, damaged JSON and a document that is not an object all give nullopt.
std::optional<QJsonObject> readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// Written once, at enqueueing. It keeps listing the confirmed files too, which is how the total
// survives a restart.
QByteArray manifestBytes(const QString& studyUid, const QList<QueuedFile>& files)
{
    QJsonArray list;
    for (const QueuedFile& file : files)
        list.append(QJsonObject {{QStringLiteral("sopClass"), file.sopClass}, {QStringLiteral("sopInstance"), file.sopInstance}});
    return QJsonDocument(QJsonObject {{QStringLiteral("study"), studyUid},
                                      {QStringLiteral("enqueued"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                                      {QStringLiteral("files"), list}})
        .toJson();
}

// The item in `folder` as its manifest lists it; nullopt when the manifest
// is missing or damaged (the folder is left as it is).
std::optional<Item> readManifest(const QString& id, const QString& folder)
{
    const auto manifest = readJson(folder + QLatin1Char('/') + kManifest);
    if (!manifest)
        return std::nullopt;
    Item item;
    item.id = id;
    item.folder = folder;
    item.studyUid = manifest->value(QStringLiteral("study")).toString();
    if (!isValidUid(item.studyUid))
        return std::nullopt;
    // Files are named by instance UID, so two entries with the same one would share a file; a
    // repeat makes the whole manifest count as damaged.
    QSet<QString> seen;
    for (const QJsonValue& value : manifest->value(QStringLiteral("files")).toArray()) {
        const QJsonObject object = value.toObject();
        const QueuedFile file {object.value(QStringLiteral("sopClass")).toString(),
                               object.value(QStringLiteral("sopInstance")).toString()};
        // The UID names a file in the folder: digits and dots only.
        if (!isValidUid(file.sopClass) || !isValidUid(file.sopInstance) || seen.contains(file.sopInstance))
            return std::nullopt;
        seen.insert(file.sopInstance);
        item.files.append(file);
    }
    // An item without files would have nothing pending and so be taken for a finished one and
    // entered in the ledger.
    if (item.files.isEmpty())
        return std::nullopt;
    // Progress is not in the manifest: sendItem deletes each file once it is confirmed, so what
    // still exists is what is still to send. With 5 files listed and 3 on the disk, 2 are
    // confirmed.
    for (const QueuedFile& file : item.files) {
        if (QFile::exists(item.filePath(file.sopInstance)))
            item.pending.insert(file.sopInstance);
    }
    return item;
}

QByteArray retryBytes(const Item& item)
{
    return QJsonDocument(QJsonObject {{QStringLiteral("attempts"), item.attempts},
                                      {QStringLiteral("nextTry"), item.nextTry.toString(Qt::ISODateWithMs)},
                                      {QStringLiteral("failed"), item.failed},
                                      {QStringLiteral("permanent"), item.permanent},
                                      {QStringLiteral("detail"), item.detail}})
        .toJson();
}

void readRetry(Item& item, std::chrono::milliseconds longestWait)
{
    const auto retry = readJson(item.folder + QLatin1Char('/') + kRetry);
    if (!retry)
        return;
    item.attempts = qMax(0, retry->value(QStringLiteral("attempts")).toInt());
    item.nextTry = QDateTime::fromString(retry->value(QStringLiteral("nextTry")).toString(), Qt::ISODateWithMs);
    item.failed = retry->value(QStringLiteral("failed")).toBool();
    item.permanent = item.failed && retry->value(QStringLiteral("permanent")).toBool();
    item.detail = retry->value(QStringLiteral("detail")).toString();
    // A clock set back since must not postpone the item beyond the
    // longest wait.
    const QDateTime latest = QDateTime::currentDateTimeUtc().addMSecs(longestWait.count());
    if (item.nextTry.isValid() && item.nextTry > latest)
        item.nextTry = latest;
}

// Removes a finished item: its files first and the manifest last, so that
// a crash in between leaves either an item with nothing pending (finished
// again at the next start) or a folder without a manifest and without
// files (cleared at the next start).
void removeItemFolder(const QString& folder)
{
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name != kManifest)
            dir.remove(name);
    }
    dir.remove(kManifest);
    QDir().rmdir(folder);
    atomicfile::syncFolder(QFileInfo(folder).absolutePath());
}

} // namespace

struct SendQueue::Core {
    QString folder;
    SendQueueOptions options;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    bool finished = false;
    ArchiveSettings archive;
    std::map<QString, Item> items; // by id: the order they were enqueued in
    QHash<QString, LedgerEntry> ledger;
    int ledgerLines = 0;
    QHash<QString, CommitmentEntry> commitments;
    // Takes the archive's commitment reports; made by the worker when the
    // settings ask for it, interrupted by a stop.
    std::shared_ptr<CommitmentListener> listener;
    StoreCancel cancel;
    std::function<void(const QString& studyUid)> notify;

    QString itemsFolder() const { return folder + QLatin1Char('/') + kItems; }
    QString incomingFolder() const { return folder + QLatin1Char('/') + kIncoming; }
    QString ledgerPath() const { return folder + QLatin1Char('/') + kLedger; }
    QString commitmentPath() const { return folder + QLatin1Char('/') + kCommitmentLedger; }

    std::chrono::milliseconds retryDelay(int attempts) const
    {
        // Attempts beyond the table stay at its last factor: the 1st failure waits 1 base, the 3rd
        // waits 12, and the 6th and later ones wait 720.
        const int factor = kRetryFactors[qBound(1, attempts, int(std::size(kRetryFactors))) - 1];
        return options.retryBase * factor;
    }
    std::chrono::milliseconds longestDelay() const { return options.retryBase * kMaxRetryFactor; }

    void load();
    void readLedger();
    void readCommitments();
    void recordCommitment(const QString& studyUid, const CommitmentEntry& entry);
    // Asks the archive to commit the study's instances; false when no
    // report came (the study is then asked again at a later send).
    bool askCommitment(const ArchiveSettings& to, const QString& studyUid, const QList<QueuedFile>& files);
    void askOutstanding(const ArchiveSettings& to, const QString& justAsked);
    QString outstandingFolder() const { return folder + QStringLiteral("/commitment"); }
    bool appendToLedger(const QString& studyUid, int files);
    void finishItem(const Item& item);
    bool commitStaged(const QString& id, const QString& staging, const QString& studyUid,
                      const QList<QueuedFile>& files, QString* error);
    void run();
    void sendItem(const QString& id, std::unique_lock<std::mutex>& lock);
    void recordFailure(Item& item, bool refused, const QString& detail, bool permanent = false);
};

// ---- Loading

void SendQueue::Core::readLedger()
{
    QFile file(ledgerPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().trimmed().split('\t');
        ++ledgerLines;
        // A line cut short by a crash is passed over.
        if (fields.size() != 3)
            continue;
        const QString uid = QString::fromLatin1(fields[0]);
        const QDateTime time = QDateTime::fromString(QString::fromLatin1(fields[1]), Qt::ISODate);
        bool ok = false;
        const int count = fields[2].toInt(&ok);
        // A study sent more than once has several lines; insert replaces the earlier entry, so the
        // last line in the file counts.
        if (isValidUid(uid) && time.isValid() && ok && count > 0)
            ledger.insert(uid, {time, count});
    }
}

void SendQueue::Core::readCommitments()
{
    QFile file(commitmentPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().trimmed().split('\t');
        if (fields.size() != 3)
            continue;
        const QString uid = QString::fromLatin1(fields[0]);
        bool ok = false;
        const int failed = fields[2].toInt(&ok);
        if (!isValidUid(uid) || !ok || failed < 0)
            continue;
        if (fields[1] == "committed")
            commitments.insert(uid, {SendState::Committed, 0});
        else if (fields[1] == "failed")
            commitments.insert(uid, {SendState::SomeFailed, failed});
        else if (fields[1] == "asked")
            commitments.remove(uid);
    }
}

void SendQueue::Core::load()
{
    QDir().mkpath(folder);
    // What a crash left half enqueued never became an item.
    QDir(incomingFolder()).removeRecursively();
    readLedger();
    readCommitments();
    const QDir itemsDir(itemsFolder());
    for (const QString& id : itemsDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString itemFolder = itemsDir.filePath(id);
        QDir dir(itemFolder);
        for (const QString& part : dir.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden))
            dir.remove(part);
        std::optional<Item> item = readManifest(id, itemFolder);
        if (!item) {
            // A finished item whose removal was cut short; a folder with
            // files but no readable manifest is left for a person to see.
            if (dir.entryList({QStringLiteral("*.dcm")}, QDir::Files).isEmpty() && !QFile::exists(dir.filePath(kManifest)))
                removeItemFolder(itemFolder);
            continue;
        }
        readRetry(*item, longestDelay());
        if (item->pending.isEmpty()) {
            finishItem(*item);
            continue;
        }
        items.emplace(id, *item);
    }
}

// ---- The ledger of sent studies

// Called without the lock held; takes it for the in-memory list only.
bool SendQueue::Core::appendToLedger(const QString& studyUid, int files)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray rewrite;
    {
        std::lock_guard lock(mutex);
        ledger.insert(studyUid, {now, files});
        if (++ledgerLines > 2 * kLedgerKeep) {
            // Rewritten with the newest studies only.
            QList<QPair<QDateTime, QString>> newest;
            for (auto it = ledger.cbegin(); it != ledger.cend(); ++it)
                newest.append({it.value().time, it.key()});
            std::sort(newest.begin(), newest.end());
            if (newest.size() > kLedgerKeep)
                newest = newest.mid(newest.size() - kLedgerKeep);
            QHash<QString, LedgerEntry> kept;
            for (const auto& [time, uid] : newest) {
                kept.insert(uid, ledger.value(uid));
                rewrite += QStringLiteral("%1\t%2\t%3\n").arg(uid, time.toString(Qt::ISODate)).arg(ledger.value(uid).files).toLatin1();
            }
            ledger = kept;
            ledgerLines = int(newest.size());
        }
    }
    if (!rewrite.isEmpty())
        return atomicfile::writeBytes(ledgerPath(), rewrite, nullptr);
    QFile file(ledgerPath());
    const QByteArray line = QStringLiteral("%1\t%2\t%3\n").arg(studyUid, now.toString(Qt::ISODate)).arg(files).toLatin1();
    const bool existed = file.exists();
    if (!file.open(QIODevice::Append | QIODevice::Unbuffered) || file.write(line) != line.size())
        return false;
    file.close();
    const bool synced = atomicfile::syncFile(ledgerPath());
    if (!existed)
        atomicfile::syncFolder(folder);
    return synced;
}

// Called without the lock held. A line per change, synced; the last line
// of a study counts.
void SendQueue::Core::recordCommitment(const QString& studyUid, const CommitmentEntry& entry)
{
    {
        std::lock_guard lock(mutex);
        if (entry.state == SendState::NotCommitted)
            commitments.remove(studyUid);
        else
            commitments.insert(studyUid, entry);
    }
    const char* word = entry.state == SendState::Committed ? "committed" : entry.state == SendState::SomeFailed ? "failed" : "asked";
    const QByteArray line = studyUid.toLatin1() + '\t' + word + '\t' + QByteArray::number(entry.failed) + '\n';
    QFile file(commitmentPath());
    if (file.open(QIODevice::Append | QIODevice::Unbuffered) && file.write(line) == line.size()) {
        file.close();
        atomicfile::syncFile(commitmentPath());
    }
}

// Called without the lock held, after the study was stored whole: asks the
// archive to commit its instances and waits (bounded) for the report. A
// report that does not come leaves the study sent; the next send of it
// asks again.
bool SendQueue::Core::askCommitment(const ArchiveSettings& to, const QString& studyUid, const QList<QueuedFile>& files)
{
    std::shared_ptr<CommitmentListener> current;
    {
        std::lock_guard lock(mutex);
        if (stop)
            return false;
        if (!listener || listener->port() != to.commitmentPort || listener->archiveAeTitle() != to.archive.aeTitle)
            listener.reset();
        current = listener;
    }
    if (!current) {
        auto made = std::make_shared<CommitmentListener>(to.ownAeTitle, to.archive.aeTitle, to.commitmentPort);
        QString reason;
        // Without the port the report can still come on the request's own
        // association.
        if (made->start(&reason)) {
            std::lock_guard lock(mutex);
            listener = made;
            current = made;
            if (stop)
                current->interrupt();
        }
    }
    // Until the report comes the instances stay on the disk, so a later
    // send (after a restart too) asks again.
    const QString outstanding = outstandingFolder() + QLatin1Char('/') + studyUid + QStringLiteral(".json");
    int asked = 1;
    if (const auto before = readJson(outstanding))
        asked = before->value(QStringLiteral("asked")).toInt() + 1;
    QJsonArray list;
    for (const QueuedFile& file : files)
        list.append(QJsonObject {{QStringLiteral("sopClass"), file.sopClass}, {QStringLiteral("sopInstance"), file.sopInstance}});
    QDir().mkpath(outstandingFolder());
    if (asked <= kMostCommitmentAsks)
        atomicfile::writeBytes(outstanding,
                               QJsonDocument(QJsonObject {{QStringLiteral("asked"), asked}, {QStringLiteral("files"), list}}).toJson(),
                               nullptr);
    else
        QFile::remove(outstanding);
    recordCommitment(studyUid, {SendState::NotCommitted, 0});
    CommitmentRequest request;
    request.ownAeTitle = to.ownAeTitle;
    request.archive = to.archive;
    request.transactionUid = newUid(QString());
    for (const QueuedFile& file : files)
        request.instances.append({file.sopClass, file.sopInstance});
    request.timeoutSeconds = options.timeouts.responseSeconds;
    request.reportSeconds = options.commitmentWaitSeconds;
    QString error;
    const std::optional<CommitmentReport> report = requestCommitment(request, current.get(), &error);
    if (!report)
        return false;
    if (report->allCommitted())
        recordCommitment(studyUid, {SendState::Committed, 0});
    else
        recordCommitment(studyUid, {SendState::SomeFailed, qMax(1, report->failed)});
    QFile::remove(outstanding);
    return true;
}

// Called without the lock held, after a send: the studies whose report did
// not come are asked again, the oldest first, a few per send.
void SendQueue::Core::askOutstanding(const ArchiveSettings& to, const QString& justAsked)
{
    const QDir dir(outstandingFolder());
    int asked = 0;
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Time | QDir::Reversed)) {
        if (asked >= kOutstandingPerSend)
            return;
        const QString studyUid = name.chopped(5);
        if (studyUid == justAsked || !isValidUid(studyUid))
            continue;
        {
            std::lock_guard lock(mutex);
            if (stop)
                return;
        }
        const auto saved = readJson(dir.filePath(name));
        QList<QueuedFile> files;
        if (saved) {
            for (const QJsonValue& value : saved->value(QStringLiteral("files")).toArray()) {
                const QueuedFile file {value.toObject().value(QStringLiteral("sopClass")).toString(),
                                       value.toObject().value(QStringLiteral("sopInstance")).toString()};
                if (isValidUid(file.sopClass) && isValidUid(file.sopInstance))
                    files.append(file);
            }
        }
        if (files.isEmpty()) {
            QFile::remove(dir.filePath(name));
            continue;
        }
        ++asked;
        askCommitment(to, studyUid, files);
        notify(studyUid);
    }
}

// The ledger learns of the study before the item goes, so a crash in
// between finishes the item again rather than forgetting it was sent.
void SendQueue::Core::finishItem(const Item& item)
{
    appendToLedger(item.studyUid, int(item.files.size()));
    removeItemFolder(item.folder);
}

// ---- Enqueueing

bool SendQueue::Core::commitStaged(const QString& id, const QString& staging, const QString& studyUid,
                                   const QList<QueuedFile>& files, QString* error)
{
    auto fail = [&](const QString& reason) {
        QDir(staging).removeRecursively();
        if (error)
            *error = reason;
        return false;
    };
    QString reason;
    if (!atomicfile::writeBytes(staging + QLatin1Char('/') + kManifest, manifestBytes(studyUid, files), &reason))
        return fail(reason);
    if (!QDir().mkpath(itemsFolder()))
        return fail(QStringLiteral("无法建立文件夹 %1").arg(itemsFolder()));
    const QString target = itemsFolder() + QLatin1Char('/') + id;
    if (!atomicfile::renameSynced(staging, target, &reason))
        return fail(reason);
    Item item;
    item.id = id;
    item.folder = target;
    item.studyUid = studyUid;
    item.files = files;
    for (const QueuedFile& file : files)
        item.pending.insert(file.sopInstance);
    {
        std::lock_guard lock(mutex);
        items.emplace(id, item);
    }
    wake.notify_all();
    return true;
}

// ---- Sending

void SendQueue::Core::recordFailure(Item& item, bool refused, const QString& detail, bool permanent)
{
    ++item.attempts;
    item.failed = refused;
    item.permanent = refused && permanent;
    item.detail = detail;
    item.nextTry = item.permanent ? QDateTime() : QDateTime::currentDateTimeUtc().addMSecs(retryDelay(item.attempts).count());
}

namespace {

// A refusal that trying again will not change: the archive takes no file
// of this kind, answers that the file is wrong (anything but "out of
// resources", A7xx), or the file cannot be read here. An association
// rejected, a connection lost or "out of resources" may pass.
bool refusedForGood(const StoreOutcome& outcome)
{
    switch (outcome.failure) {
    case StoreFailure::NotAccepted:
    case StoreFailure::Unreadable:
        return true;
    case StoreFailure::Refused:
        return (outcome.status & 0xFF00) != 0xA700;
    default:
        return false;
    }
}

} // namespace

void SendQueue::Core::run()
{
    std::unique_lock lock(mutex);
    while (!stop) {
        if (!archive.isSet()) {
            wake.wait(lock);
            continue;
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QString due;
        QDateTime earliest;
        for (const auto& [id, item] : items) {
            if (item.permanent)
                continue;
            if (!item.nextTry.isValid() || item.nextTry <= now) {
                due = id;
                break;
            }
            if (!earliest.isValid() || item.nextTry < earliest)
                earliest = item.nextTry;
        }
        if (due.isEmpty()) {
            if (!earliest.isValid())
                wake.wait(lock);
            else
                wake.wait_for(lock, std::min<std::chrono::milliseconds>(
                                        std::chrono::milliseconds(qMax<qint64>(1, now.msecsTo(earliest))), kLongestSleep));
            continue;
        }
        sendItem(due, lock);
    }
    finished = true;
    wake.notify_all();
}

void SendQueue::Core::sendItem(const QString& id, std::unique_lock<std::mutex>& lock)
{
    Item& item = items.at(id);
    item.sending = true;
    const QString study = item.studyUid;
    const QString itemFolder = item.folder;
    const ArchiveSettings to = archive;
    QList<StudyFile> files;
    for (const QueuedFile& file : item.files) {
        if (item.pending.contains(file.sopInstance))
            files.append({item.filePath(file.sopInstance), file.sopClass, file.sopInstance});
    }
    lock.unlock();
    notify(study);

    // A confirmed file leaves the queue at once: only the file on its way
    // at a kill can be sent twice.
    const QList<StoreOutcome> outcomes = storeFiles(
        to.ownAeTitle, to.archive, files, options.timeouts, &cancel, [&](int index, const StoreOutcome& outcome) {
            if (!outcome.ok)
                return;
            QFile::remove(files[index].path);
            atomicfile::syncFolder(itemFolder);
            {
                std::lock_guard guard(mutex);
                items.at(id).pending.remove(files[index].sopInstanceUid);
            }
            notify(study);
        });

    lock.lock();
    Item& done = items.at(id);
    done.sending = false;
    if (done.pending.isEmpty()) {
        // On the ledger first, so the study never shows as not queued.
        const Item finishedItem = done;
        lock.unlock();
        finishItem(finishedItem);
        lock.lock();
        items.erase(id);
        lock.unlock();
        notify(study);
        if (to.commitment) {
            askCommitment(to, study, finishedItem.files);
            notify(study);
            askOutstanding(to, study);
        }
        lock.lock();
        return;
    }
    // The first failure names the attempt; an attempt cut short by a stop
    // is no attempt.
    const StoreOutcome* failure = nullptr;
    for (const StoreOutcome& outcome : outcomes) {
        if (!outcome.ok && outcome.failure != StoreFailure::Cancelled) {
            failure = &outcome;
            break;
        }
    }
    if (!failure)
        return;
    const bool unreachable = failure->failure == StoreFailure::Unreachable;
    QList<QPair<QString, QByteArray>> retries;
    recordFailure(done, !unreachable, failure->reason, refusedForGood(*failure));
    retries.append({done.folder, retryBytes(done)});
    QStringList studies {study};
    if (unreachable) {
        // The archive is away for the other due items too: they wait as
        // long without each trying to connect.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (auto& [otherId, other] : items) {
            if (otherId != id && !other.permanent && (!other.nextTry.isValid() || other.nextTry <= now)) {
                recordFailure(other, false, failure->reason);
                retries.append({other.folder, retryBytes(other)});
                studies.append(other.studyUid);
            }
        }
    }
    lock.unlock();
    for (const auto& [itemFolderPath, bytes] : retries)
        atomicfile::writeBytes(itemFolderPath + QLatin1Char('/') + kRetry, bytes, nullptr);
    studies.removeDuplicates();
    for (const QString& uid : studies)
        notify(uid);
    lock.lock();
}

// ---- The queue

SendQueue::SendQueue(const QString& folder, QObject* parent) : SendQueue(folder, SendQueueOptions {}, parent) {}

SendQueue::SendQueue(const QString& folder, const SendQueueOptions& options, QObject* parent)
    : QObject(parent), m_core(std::make_shared<Core>())
{
    m_core->folder = QDir::cleanPath(folder);
    m_core->options = options;
    // A base of zero would make every delay zero, and the worker would retry a failing item
    // without pause.
    if (m_core->options.retryBase.count() <= 0)
        m_core->options.retryBase = std::chrono::milliseconds(1);
    // Called on the worker thread. The queued call emits the signal in the thread this object
    // lives in, and the destructor joins the worker before the object goes.
    m_core->notify = [this](const QString& studyUid) {
        QMetaObject::invokeMethod(this, [this, studyUid] { emit stateChanged(studyUid); }, Qt::QueuedConnection);
    };
    // Must come before startWorker, since loading takes no lock for the items.
    m_core->load();
    startWorker();
}

void SendQueue::startWorker()
{
    m_worker = std::thread([core = m_core] { core->run(); });
}

SendQueue::~SendQueue()
{
    {
        std::unique_lock lock(m_core->mutex);
        m_core->stop = true;
        m_core->cancel.finishing();
        if (m_core->listener)
            m_core->listener->interrupt();
        m_core->wake.notify_all();
        if (!m_core->wake.wait_for(lock, kStopGrace, [this] { return m_core->finished; })) {
            lock.unlock();
            m_core->cancel.cancel();
        }
    }
    m_worker.join();
}

QString SendQueue::folder() const
{
    return m_core->folder;
}

void SendQueue::setArchive(const ArchiveSettings& settings)
{
    QStringList studies;
    {
        std::lock_guard lock(m_core->mutex);
        if (m_core->archive == settings)
            return;
        // Another archive (or other titles) deserves a try at once; the
        // first settings after a start keep the schedule on the disk.
        const bool changed = m_core->archive.isSet() && settings.isSet();
        m_core->archive = settings;
        for (auto& [id, item] : m_core->items) {
            if (changed) {
                item.nextTry = QDateTime();
                item.permanent = false;
            }
            studies.append(item.studyUid);
        }
    }
    m_core->wake.notify_all();
    studies.removeDuplicates();
    for (const QString& uid : studies)
        emit stateChanged(uid);
}

void SendQueue::sendNow()
{
    {
        std::lock_guard lock(m_core->mutex);
        for (auto& [id, item] : m_core->items) {
            item.nextTry = QDateTime();
            item.permanent = false;
        }
    }
    m_core->wake.notify_all();
}

bool SendQueue::enqueue(const QString& studyUid, const QList<StudyFile>& files, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!isValidUid(studyUid))
        return fail(QStringLiteral("“%1”不是有效的检查实例号").arg(studyUid));
    if (files.isEmpty())
        return fail(QStringLiteral("没有要发送的文件"));
    QSet<QString> seen;
    QList<QueuedFile> queued;
    for (const StudyFile& file : files) {
        if (!isValidUid(file.sopClassUid) || !isValidUid(file.sopInstanceUid) || seen.contains(file.sopInstanceUid))
            return fail(QStringLiteral("文件 %1 的UID无效或重复").arg(file.path));
        seen.insert(file.sopInstanceUid);
        queued.append({file.sopClassUid, file.sopInstanceUid});
    }
    const QString id = newItemId();
    const QString staging = m_core->incomingFolder() + QLatin1Char('/') + id;
    if (!QDir().mkpath(staging))
        return fail(QStringLiteral("无法建立文件夹 %1").arg(staging));
    for (const StudyFile& file : files) {
        QString reason;
        if (!atomicfile::copyFile(file.path, staging + QLatin1Char('/') + file.sopInstanceUid + QStringLiteral(".dcm"), &reason)) {
            QDir(staging).removeRecursively();
            return fail(reason);
        }
    }
    if (!m_core->commitStaged(id, staging, studyUid, queued, error))
        return false;
    emit stateChanged(studyUid);
    return true;
}

bool SendQueue::enqueueStudy(const StudyInput& input, const StudyOptions& options, QString* error)
{
    const QString id = newItemId();
    const QString staging = m_core->incomingFolder() + QLatin1Char('/') + id;
    const auto files = buildStudyFiles(input, options, staging, error);
    if (!files) {
        QDir(staging).removeRecursively();
        return false;
    }
    QList<QueuedFile> queued;
    for (const StudyFile& file : *files)
        queued.append({file.sopClassUid, file.sopInstanceUid});
    if (!m_core->commitStaged(id, staging, input.studyUid(), queued, error))
        return false;
    emit stateChanged(input.studyUid());
    return true;
}

QList<QueuedStudy> SendQueue::items() const
{
    std::lock_guard lock(m_core->mutex);
    QList<QueuedStudy> list;
    for (const auto& [id, item] : m_core->items) {
        QueuedStudy study;
        study.id = id;
        study.studyUid = item.studyUid;
        // The id begins with the enqueue time (yyyyMMddTHHmmsszzz, UTC).
        study.queued = QDateTime::fromString(id.left(18), QStringLiteral("yyyyMMddTHHmmsszzz"));
        study.queued.setTimeZone(QTimeZone::utc());
        study.queued = study.queued.toLocalTime();
        study.total = int(item.files.size());
        study.acknowledged = int(item.files.size() - item.pending.size());
        study.failed = item.failed;
        study.permanent = item.permanent;
        study.sending = item.sending;
        study.detail = item.detail;
        study.nextTry = item.nextTry.isValid() ? item.nextTry.toLocalTime() : QDateTime();
        list << study;
    }
    return list;
}

void SendQueue::retry(const QString& id)
{
    QString study;
    {
        std::lock_guard lock(m_core->mutex);
        const auto found = m_core->items.find(id);
        if (found == m_core->items.end())
            return;
        found->second.nextTry = QDateTime();
        found->second.permanent = false;
        study = found->second.studyUid;
    }
    m_core->wake.notify_all();
    emit stateChanged(study);
}

bool SendQueue::remove(const QString& id, QString* error)
{
    QString study, itemFolder;
    {
        std::lock_guard lock(m_core->mutex);
        const auto found = m_core->items.find(id);
        if (found == m_core->items.end()) {
            if (error)
                *error = QStringLiteral("该检查已不在发送队列中");
            return false;
        }
        if (found->second.sending) {
            if (error)
                *error = QStringLiteral("该检查正在发送，请稍后再移除");
            return false;
        }
        study = found->second.studyUid;
        itemFolder = found->second.folder;
        m_core->items.erase(found);
    }
    removeItemFolder(itemFolder);
    emit stateChanged(study);
    return true;
}

SendState SendQueue::state(const QString& studyUid) const
{
    std::lock_guard lock(m_core->mutex);
    SendState state;
    bool anyItem = false;
    bool sending = false;
    for (const auto& [id, item] : m_core->items) {
        if (item.studyUid != studyUid)
            continue;
        anyItem = true;
        state.total += int(item.files.size());
        state.acknowledged += int(item.files.size() - item.pending.size());
        sending = sending || item.sending;
        if (item.failed && state.kind != SendState::Failed) {
            state.kind = SendState::Failed;
            state.detail = item.detail;
        } else if (state.kind != SendState::Failed && state.detail.isEmpty()) {
            state.detail = item.detail;
        }
        if (item.nextTry.isValid() && (!state.nextTry.isValid() || item.nextTry < state.nextTry))
            state.nextTry = item.nextTry;
        state.permanent = state.permanent || item.permanent;
    }
    if (anyItem) {
        if (state.kind != SendState::Failed)
            state.kind = SendState::Waiting;
        if (sending)
            state.detail = QStringLiteral("正在发送（已确认 %1/%2）").arg(state.acknowledged).arg(state.total);
        else if (!m_core->archive.isSet())
            state.detail = QStringLiteral("未设置PACS，暂不发送");
        else if (state.detail.isEmpty())
            state.detail = QStringLiteral("等待发送");
        if (state.nextTry.isValid())
            state.nextTry = state.nextTry.toLocalTime();
        return state;
    }
    const auto sent = m_core->ledger.constFind(studyUid);
    if (sent != m_core->ledger.cend()) {
        state.kind = SendState::Sent;
        state.acknowledged = state.total = sent->files;
        state.detail = QStringLiteral("已发送（%1）").arg(sent->time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        const auto committed = m_core->commitments.constFind(studyUid);
        if (committed != m_core->commitments.cend()) {
            state.commitment = committed->state;
            state.commitFailed = committed->failed;
        }
    }
    return state;
}

} // namespace wolan::dicom
