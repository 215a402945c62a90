#pragma once
// The studies waiting for the archive, kept on disk, and the thread that
// sends them. What enqueue() took is on the disk before it returns, and a
// file leaves the queue only when the archive has confirmed it; so the
// queue survives a crash, a kill or a power cut, and a new SendQueue on the
// same folder carries on where the old one stopped. While the archive
// cannot be reached the queue keeps trying, less and less often (5 s,
// 15 s, 1 min, 5 min, 15 min, then every hour), and the schedule is on the
// disk too, so a restart does not hammer it.
//
// On disk, in the queue's folder:
//   items/<id>/manifest.json   the study UID and every file of the item with
//                              its SOP class and instance UID
//   items/<id>/<UID>.dcm       the files not yet confirmed
//   items/<id>/retry.json      failed attempts so far, the next try, the
//                              last failure (absent before the first)
//   incoming/<id>/             an item being enqueued; it moves to items/ in
//                              one rename when whole, and what a crash left
//                              here is removed at the next start
//   sent.txt                   the studies sent: UID, time, file count
//   commitment.txt             storage commitment of the studies sent: UID,
//                              "asked", "committed" or "failed", the count
//                              of instances not committed (the last line of
//                              a study counts)
//   commitment/<UID>.json      a study asked to be committed whose report
//                              has not come: its instances, asked again
//                              after a later send (at most five times)
// <id> is the enqueue time and a random suffix, so items go in order.
//
// Nothing is sent twice, with one exception: the file that was on its way
// when the program was killed (or stopped in the middle of it), whose
// confirmation had not reached the disk, is sent again at the next start;
// the archive then holds it once under its unchanged SOP instance UID.
#include "dicom/dicom_peer.h"
#include "dicom/study_files.h"
#include "dicom/study_store.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <thread>

namespace wolan::dicom {

struct ArchiveSettings {
    QString ownAeTitle;
    Peer archive;
    // The archive offers storage commitment: after a study is stored it is
    // asked to commit it, and its report comes to this port.
    bool commitment = false;
    int commitmentPort = 0;

    bool isSet() const { return isValidAeTitle(ownAeTitle) && archive.isSet(); }
    bool operator==(const ArchiveSettings&) const = default;
};

struct SendState {
    enum Kind {
        NotQueued, // never enqueued here (or sent so long ago that the list forgot it)
        Waiting,   // in the queue: not tried yet, or the archive could not be reached
        Sent,      // every file confirmed by the archive
        Failed,    // the archive refused a file or the association; tried again later,
                   // unless refused for good (`permanent`: only when asked, sendNow)
    } kind = NotQueued;
    QString detail;       // one line for the doctor
    int acknowledged = 0; // files confirmed
    int total = 0;        // files of the study
    QDateTime nextTry;    // when it is tried next (invalid: now, not in the queue, or refused for good)
    bool permanent = false; // refused for good: not tried again by itself
    // For Sent, when the archive offers storage commitment: its report.
    enum Commitment {
        NotCommitted, // not asked, or no report yet
        Committed,    // the archive committed every instance
        SomeFailed,   // the archive reported instances it could not commit
    } commitment = NotCommitted;
    int commitFailed = 0; // instances the archive did not commit
};

// One item of the queue as a list of what waits and what failed shows it.
struct QueuedStudy {
    QString id;           // the item, for retry() and remove()
    QString studyUid;
    QDateTime queued;     // when it was enqueued (local time)
    int acknowledged = 0; // files confirmed
    int total = 0;        // files of the item
    bool failed = false;  // the archive refused it
    bool permanent = false; // refused for good: waits for a retry
    bool sending = false; // on its way now
    QString detail;       // the last failure
    QDateTime nextTry;    // local time; invalid: now, or refused for good
};

struct SendQueueOptions {
    // The first wait after a failed attempt; the later ones are 3, 12, 60,
    // 180 and at most 720 times it (5 s: 15 s, 1 min, 5 min, 15 min, 1 h).
    std::chrono::milliseconds retryBase {5000};
    StoreTimeouts timeouts;
    // The longest wait for the archive's storage commitment report.
    int commitmentWaitSeconds = 30;
};

class SendQueue : public QObject {
    Q_OBJECT
public:
    // `folder`: "<attached-files folder>/DICOM发送队列", made when missing.
    explicit SendQueue(const QString& folder, QObject* parent = nullptr);
    SendQueue(const QString& folder, const SendQueueOptions& options, QObject* parent = nullptr);
    // Stops the sender: a file on its way gets two seconds to be confirmed,
    // then the connection is cut.
    ~SendQueue() override;

    // Unset (no AE title or no archive): nothing is sent, the queue keeps.
    // Settings that replace other set ones make every item due at once; the
    // first ones after a start keep the schedule found on the disk.
    void setArchive(const ArchiveSettings& settings);

    // Copies the study's files (built by buildStudyFiles) into the queue as
    // one item, durably; the caller's files stay where they are. False with
    // a reason in `error` when nothing was queued.
    bool enqueue(const QString& studyUid, const QList<StudyFile>& files, QString* error);
    // Builds the study's files straight into the queue, as one item.
    bool enqueueStudy(const StudyInput& input, const StudyOptions& options, QString* error);

    SendState state(const QString& studyUid) const;
    // Every item waiting or failed, in the order they were enqueued.
    QList<QueuedStudy> items() const;
    // That item is due now (refused for good or not).
    void retry(const QString& id);
    // Takes the item out of the queue with its files. False with the
    // reason when it is on its way now or gone.
    bool remove(const QString& id, QString* error);
    // Every item is due now (the doctor asked, or the archive is back),
    // those refused for good too.
    void sendNow();

    QString folder() const;

signals:
    // A study's state changed: queued, a file confirmed, an attempt failed,
    // sent. Emitted on the queue's own thread.
    void stateChanged(const QString& studyUid);

private:
    struct Core;
    void startWorker();

    std::shared_ptr<Core> m_core;
    std::thread m_worker;
};

} // namespace wolan::dicom
