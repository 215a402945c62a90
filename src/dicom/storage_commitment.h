#pragma once
// Storage commitment (push model): after a study is stored, the workstation
// asks the archive with N-ACTION to take responsibility for the instances
// sent, under a transaction UID of its own. The archive answers with an
// N-EVENT-REPORT, on the same association or on one it opens to this
// workstation; CommitmentListener takes the latter on the configured port
// (only from the archive's AE title, only this SOP class), answers with
// success and keeps the outcome by transaction UID. Every wait is bounded.
#include "dicom/dicom_peer.h"

#include <QHash>
#include <QList>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace wolan::dicom {

namespace uid {
inline constexpr char kStorageCommitmentPush[] = "1.2.840.10008.1.20.1";
inline constexpr char kStorageCommitmentInstance[] = "1.2.840.10008.1.20.1.1";
} // namespace uid

struct CommittedInstance {
    QString sopClass;
    QString sopInstance;
};

// What the archive reported for one transaction.
struct CommitmentReport {
    int eventType = 0; // 1: every instance committed, 2: some failed
    int committed = 0; // instances in the Referenced SOP Sequence
    int failed = 0;    // instances in the Failed SOP Sequence
    bool allCommitted() const { return eventType == 1 && failed == 0; }
};

class CommitmentScp;

// Listens on `port` for the archive's reports. One per queue; stop() (or
// the destructor) ends it within a second.
class CommitmentListener {
public:
    CommitmentListener(const QString& ownAeTitle, const QString& archiveAeTitle, int port);
    ~CommitmentListener();
    CommitmentListener(const CommitmentListener&) = delete;
    CommitmentListener& operator=(const CommitmentListener&) = delete;

    // Opens the port; false with the reason when it cannot be had.
    bool start(QString* error);
    void stop();
    int port() const { return m_port; }
    bool listening() const { return m_scp != nullptr; }
    const QString& archiveAeTitle() const { return m_archiveAe; }

    // Kept by the listener, or by requestCommitment for a report that came
    // on its own association.
    void record(const QString& transactionUid, const CommitmentReport& report);
    // The report for that transaction, waiting up to `seconds`; nullopt
    // when none came in time. The report is taken out.
    std::optional<CommitmentReport> waitFor(const QString& transactionUid, int seconds);
    bool has(const QString& transactionUid);
    // From any thread: every wait of waitFor ends at once, now and later.
    void interrupt();

private:
    QString m_ownAe;
    QString m_archiveAe;
    int m_port;
    std::unique_ptr<CommitmentScp> m_scp;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    QHash<QString, CommitmentReport> m_reports;
    bool m_interrupted = false;
};

struct CommitmentRequest {
    QString ownAeTitle;
    Peer archive;
    QString transactionUid;
    QList<CommittedInstance> instances;
    int timeoutSeconds = 10;  // the association and the N-ACTION response
    int reportSeconds = 30;   // the longest wait for the report
};

// Sends the N-ACTION and waits for the report, on the same association
// for a few seconds, then on `listener` (when given) for the rest of
// `reportSeconds`. nullopt with `error` set when the archive refused the
// request or no report came in time.
std::optional<CommitmentReport> requestCommitment(const CommitmentRequest& request, CommitmentListener* listener,
                                                  QString* error);

} // namespace wolan::dicom
