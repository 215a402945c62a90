#pragma once
// Sending a study's files to the archive: C-STORE of each file over one
// Association (the class the worklist and the connection test use too, so
// the waits, the host lookup and the messages are the same). Each file's
// SOP class is proposed with its own transfer syntax (JPEG baseline only as
// JPEG baseline; an uncompressed file also as implicit little endian), so a
// file whose kind or encoding the archive refuses fails with that reason
// while the others go on. Every wait is bounded: the host lookup and the
// connection, the association and each response have their timeouts, and
// a send in progress can be cut short from another thread.
#include "dicom/dicom_peer.h"
#include "dicom/study_files.h"

#include <QList>
#include <QString>

#include <functional>
#include <mutex>

namespace wolan::dicom {

class Association;

// Each held to 1 to 120 s, as the association holds its waits.
struct StoreTimeouts {
    int connectSeconds = 10;
    int associationSeconds = 30; // the archive's answer to the association request and its release
    int responseSeconds = 30;    // each C-STORE response
};

// Why a file was not stored.
enum class StoreFailure {
    None,
    Unreachable,  // no connection, or it was lost or timed out: worth trying again soon
    Rejected,     // the archive rejected the association (an AE title it does not know, ...)
    NotAccepted,  // the archive accepts no presentation context for this file
    Refused,      // the archive answered with a failure status
    Unreadable,   // the file could not be read here
    Cancelled,    // the send was cut short by cancel()
};

struct StoreOutcome {
    bool ok = false;         // stored: status 0000, or a warning B000, B006 or B007
    StoreFailure failure = StoreFailure::Unreachable;
    bool responded = false;  // a C-STORE response arrived
    quint16 status = 0;      // its status
    QString reason;          // one line for the doctor; for a warning, the warning
};

// Lets another thread end a send early: finishing() lets the file on its
// way get its confirmation and sends no further one; cancel() interrupts
// the association, so a wait for the archive (the host lookup, its answer
// to the association request, a response) ends at once instead of at its
// timeout. A connect in progress still runs to its own (short) timeout.
class StoreCancel {
public:
    void finishing();
    void cancel();
    bool isCancelled() const; // either of the two was asked

private:
    friend class CancelLink;
    // The association of the send in progress, which cancel() interrupts.
    // False when the send was cancelled already.
    bool attach(Association* association);
    void detach();

    mutable std::mutex m_mutex;
    bool m_finishing = false;
    bool m_cancelled = false;
    Association* m_association = nullptr;
};

// Stores `files` in order over one association to `archive`, calling
// `onFile` (when given) as soon as each file's outcome is known, on the
// calling thread. Returns one outcome per file.
QList<StoreOutcome> storeFiles(const QString& ownAeTitle, const Peer& archive, const QList<StudyFile>& files,
                               const StoreTimeouts& timeouts = {}, StoreCancel* cancel = nullptr,
                               const std::function<void(int index, const StoreOutcome&)>& onFile = {});

// "PACS拒收（状态 A700）" and the like: the reason for a response status.
QString storeStatusReason(quint16 status);
// True for the statuses that mean the archive keeps the file.
bool isStoredStatus(quint16 status);

} // namespace wolan::dicom
