#pragma once
// One DICOM association from this workstation (the SCU) to a peer, as the
// worklist query, the connection test and the study sending all open it:
// our AE title, the peer's, the presentation contexts the caller offers,
// and timeouts on every wait. DCMTK's DcmSCU does the protocol; this class
// sets it up so that nothing waits without end and every failure comes
// back as one line the doctor can read (in Chinese), with a kind the
// caller can act on:
//  - the host name is resolved within the connection timeout (IPv4);
//  - the TCP connection, the answer to the association request (ACSE) and
//    its release, and each DIMSE message wait at most their timeouts (each
//    1 to 120 s, default 10);
//  - a total time limit, when set, cuts the connection off however the
//    peer dribbles its data (a watchdog shuts the socket down);
//  - interrupt(), from any thread, ends a wait for the peer at once;
//  - SIGPIPE is ignored (unless the program set its own handler), so a peer
//    that goes away makes a write fail instead of ending the program;
//  - DCMTK's own log stays silent unless WOLAN_DICOM_LOG names a level
//    (trace, debug, info, warn, error).
//
// Usage:
//   Association association(ownAe, peer, timeout);
//   association.offer({uid::kVerification});
//   if (!association.open()) return association.error();
//   const auto id = association.acceptedContext(uid::kVerification);
//   OFCondition c = association.scu().sendECHORequest(id);
//   if (c.bad()) return association.failure(c);   // also aborts
//   association.release();
//
// An Association is used by one thread at a time (interrupt() excepted);
// several may run at once on different threads. DCMTK keeps the TCP
// connection timeout in a global, so associations opened at the same
// moment with different timeouts may connect with either one.
#include "dicom/dicom_peer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/dcmlayer.h>
#include <dcmtk/dcmnet/scu.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace wolan::dicom {

constexpr int kDefaultTimeoutSeconds = 10;
constexpr int kLongestTimeoutSeconds = 120;

// `seconds` held to 1 to 120; 0 or less gives the default, 10.
int boundedTimeout(int seconds);

// Once per process, before DCMTK is used (open() and the dataset readers
// call it): DCMTK's log silenced or set from WOLAN_DICOM_LOG, SIGPIPE
// ignored unless handled. False when DCMTK's data dictionary is missing;
// `error` then says so.
bool prepareDcmtk(QString* error = nullptr);

namespace uid {
inline constexpr char kVerification[] = "1.2.840.10008.1.1";
inline constexpr char kWorklistFind[] = "1.2.840.10008.5.1.4.31";
inline constexpr char kExplicitLittleEndian[] = "1.2.840.10008.1.2.1";
inline constexpr char kImplicitLittleEndian[] = "1.2.840.10008.1.2";
} // namespace uid

struct PresentationContext {
    QByteArray abstractSyntax;          // the SOP class UID
    QList<QByteArray> transferSyntaxes; // empty: explicit, then implicit VR little endian
};

// What the peer accepted for one context offered.
struct AcceptedContext {
    T_ASC_PresentationContextID id = 0; // the ID to send on
    QByteArray transferSyntax;          // the one of those offered the peer chose
};

// The longest each wait may take, in seconds; each held to 1 to 120, and 0
// or less gives the default, 10.
struct AssociationTimeouts {
    int connectSeconds = kDefaultTimeoutSeconds;     // the host name lookup and the TCP connection
    int associationSeconds = kDefaultTimeoutSeconds; // the answer to the association request, and to its release
    int responseSeconds = kDefaultTimeoutSeconds;    // each DIMSE message
};

// Why open() or an exchange failed, for the callers that act on it (the
// send queue tries an unreachable archive again soon, a refusing one later).
enum class AssociationFailure {
    None,
    Settings,    // a title, the host or the port is unusable, or nothing was offered
    Connection,  // the host, the connection or an answer failed or took too long, or the peer went away
    Rejected,    // the peer rejected the association request
    NoService,   // the peer accepted none of the contexts offered
    Interrupted, // interrupt() cut it off
    Other,       // failure(reason): the caller's own reason
};

struct ConnectionWatch;

// DcmSCU with what Association needs from inside it: its TCP connection is
// made through a transport layer of ours (DCMTK's hook for TLS, here
// handing out plain TCP connections), which keeps a duplicate of the socket
// for the watchdog and the first bytes the peer sent (an association
// rejection's reasons, which DcmSCU keeps to itself). A caller that needs
// its own handlers (C-FIND responses, say) derives from this class and
// hands an instance to Association.
class Scu : public DcmSCU {
public:
    Scu();
    ~Scu() override;

private:
    friend class Association;
    // After initNetwork(), before negotiateAssociation().
    OFCondition watchConnection(const std::shared_ptr<ConnectionWatch>& watch);
    void clearContexts() { clearPresentationContexts(); }
    // The abstract and transfer syntax the peer accepted on `id`; empty
    // when it refused that context.
    void acceptedOn(T_ASC_PresentationContextID id, OFString* abstractSyntax, OFString* transferSyntax)
    {
        findPresentationContext(id, *abstractSyntax, *transferSyntax);
    }

    std::unique_ptr<DcmTransportLayer> m_layer;
};

class Association {
public:
    Association(const QString& ownAeTitle, const Peer& peer, int timeoutSeconds = kDefaultTimeoutSeconds);
    Association(std::unique_ptr<Scu> scu, const QString& ownAeTitle, const Peer& peer,
                int timeoutSeconds = kDefaultTimeoutSeconds);
    ~Association(); // aborts an association still open
    Association(const Association&) = delete;
    Association& operator=(const Association&) = delete;

    // Before open(): a presentation context to propose. The contexts are
    // proposed in the order offered (at most 128 are negotiated).
    void offer(const PresentationContext& context);
    // Before open(): separate timeouts for the waits (the constructor gives
    // every wait the same one).
    void setTimeouts(const AssociationTimeouts& timeouts);
    // Before open(): how the messages name the peer ("PACS"). Unnamed, they
    // say "对方" and give its address alone.
    void setPeerName(const QString& name);
    // Before open(): the longest the association may last from open() to
    // its end, 0 for no limit (the default; each wait is still bounded).
    void setTotalTimeLimit(int seconds);

    // Checks the titles and the peer, resolves the host, connects and
    // negotiates. False with error() set when any step fails or the peer
    // accepted none of the contexts offered.
    bool open();
    bool isOpen() const;

    // The presentation context ID the peer accepted for `abstractSyntax`,
    // 0 when it refused it.
    T_ASC_PresentationContextID acceptedContext(const QByteArray& abstractSyntax);
    // What the peer accepted for the `index`-th context offered (from 0);
    // nullopt when it refused that one.
    std::optional<AcceptedContext> acceptedOffer(int index);

    Scu& scu() { return *m_scu; }
    // The wait for each DIMSE message (with a single timeout, every wait's).
    int timeoutSeconds() const { return m_timeouts.responseSeconds; }
    // True once the total time limit cut the connection off.
    bool timeLimitReached() const;

    // From any thread, at any time: ends the association's waits for the
    // peer at once by shutting its connection down, now or as soon as it
    // has one, for the rest of its life (a TCP connect in progress still
    // runs to its own timeout). What was waiting fails as Interrupted.
    void interrupt();
    bool wasInterrupted() const;

    // After a failed DIMSE exchange: sets error() from the condition (a
    // timeout, the peer going away, a bad message), aborts the association
    // and returns the reason.
    QString failure(const OFCondition& condition);
    // Sets error() to `reason` and aborts.
    QString failure(const QString& reason);

    // Ends the association in order (bounded by the timeout), or by abort
    // when the peer does not answer. Nothing to do when it is not open.
    void release();
    void abort();

    // One line, Chinese: why the last step failed, and its kind.
    const QString& error() const { return m_error; }
    AssociationFailure failureKind() const { return m_failure; }

    // The one-line reason for a DCMTK condition, as failure() words it.
    QString describe(const OFCondition& condition) const;

private:
    bool refuse(AssociationFailure kind, const QString& reason);
    AssociationFailure kindOf(const OFCondition& condition) const;
    bool resolveHost(QString* address);
    QString who() const;
    QString where(bool spaceAfter = true) const;
    void startWatchdog();
    void stopWatchdog();
    void armWatchdog(std::chrono::steady_clock::time_point deadline);
    void disarmWatchdog();

    std::unique_ptr<Scu> m_scu;
    QString m_ownAeTitle;
    Peer m_peer;
    QString m_peerName;
    AssociationTimeouts m_timeouts;
    int m_waitSeconds; // the timeout of the wait in progress, for the messages
    int m_totalLimit = 0;
    QList<PresentationContext> m_contexts;
    QString m_error;
    AssociationFailure m_failure = AssociationFailure::None;

    // The end of the total time limit, from open().
    std::optional<std::chrono::steady_clock::time_point> m_end;
    // The socket and the watchdog that shuts it down at the deadline.
    std::shared_ptr<ConnectionWatch> m_watch;
    std::thread m_watchdog;
};

} // namespace wolan::dicom
