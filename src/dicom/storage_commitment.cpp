// Storage commitment: the N-ACTION that asks the archive, and the small
// server that takes the archive's N-EVENT-REPORT on a new association.
#include "dicom/storage_commitment.h"

#include "dicom/association.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/dcmnet/scp.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace wolan::dicom {

namespace {

// How long the request's own association waits for a report before it is
// released and the listener waits for the rest.
constexpr int kSameAssociationSeconds = 3;

// An absent sequence counts as 0, so a report that lists no failed instances yields failed = 0 and
// not an error.
int sequenceLength(DcmDataset* dataset, const DcmTagKey& tag)
{
    DcmSequenceOfItems* sequence = nullptr;
    if (dataset->findAndGetSequence(tag, sequence).bad() || !sequence)
        return 0;
    return int(sequence->card());
}

// The transaction UID and the outcome of an N-EVENT-REPORT's dataset;
// false when it is not a commitment report.
bool readReport(DcmDataset* dataset, Uint16 eventType, QString* transactionUid, CommitmentReport* report)
{
    // Storage commitment defines two event types: 1 when every instance was committed, 2 when some
    // failed. Both outputs stay untouched for anything else.
    if (!dataset || (eventType != 1 && eventType != 2))
        return false;
    OFString uidValue;
    // Without a transaction UID the report cannot be matched to the request that is waiting for
    // it.
    if (dataset->findAndGetOFString(DCM_TransactionUID, uidValue).bad() || uidValue.empty())
        return false;
    *transactionUid = QString::fromLatin1(uidValue.c_str());
    report->eventType = eventType;
    report->committed = sequenceLength(dataset, DCM_ReferencedSOPSequence);
    report->failed = sequenceLength(dataset, DCM_FailedSOPSequence);
    return true;
}

} // namespace

// ---- The listener

class CommitmentScp : public DcmSCP {
public:
    // Keeps a reference to the listener and calls record() on it from the accepting thread, so the
    // listener must outlive that thread; stop() ensures this by joining.
    CommitmentScp(CommitmentListener& owner, const QString& archiveAe) : m_owner(owner), m_archiveAe(archiveAe.toStdString()) {}
    // Atomic because stop() sets it on the caller's thread while the accepting thread reads it.
    std::atomic<bool> stopping {false};

protected:
    OFBool checkCallingAETitleAccepted(const OFString& callingAE) override
    {
        // An exact, case-sensitive match: an association whose calling title differs from the
        // configured archive title is refused.
        return OFString(callingAE.c_str()) == OFString(m_archiveAe.c_str());
    }
    // Asked each time the one-second connection timeout set in start() passes without a caller,
    // which is how an idle server notices stop().
    OFBool stopAfterConnectionTimeout() override { return stopping.load(); }
    OFBool stopAfterCurrentAssociation() override { return stopping.load(); }

    OFCondition handleIncomingCommand(T_DIMSE_Message* message, const DcmPresentationContextInfo& context) override
    {
        if (message->CommandField != DIMSE_N_EVENT_REPORT_RQ)
            return DcmSCP::handleIncomingCommand(message, context);
        DcmDataset* dataset = nullptr;
        Uint16 eventType = 0;
        // Answers with success (checkEVENTREPORTRequest's default).
        const OFCondition condition =
            handleEVENTREPORTRequest(message->msg.NEventReportRQ, context.presentationContextID, dataset, eventType);
        QString transaction;
        CommitmentReport report;
        if (condition.good() && readReport(dataset, eventType, &transaction, &report))
            m_owner.record(transaction, report);
        // The handler allocates the dataset and hands over ownership. It may still be null here
        // after a failure, which delete accepts.
        delete dataset;
        return condition;
    }

private:
    CommitmentListener& m_owner;
    std::string m_archiveAe;
};

CommitmentListener::CommitmentListener(const QString& ownAeTitle, const QString& archiveAeTitle, int port)
    : m_ownAe(ownAeTitle), m_archiveAe(archiveAeTitle), m_port(port)
{
}

CommitmentListener::~CommitmentListener() { stop(); }

// Calling it while already listening is harmless and returns true. m_scp is set only once the port
// is open, so a failed start leaves the listener stopped and start() can be called again.
bool CommitmentListener::start(QString* error)
{
    if (m_scp)
        return true;
    QString reason;
    if (!prepareDcmtk(&reason)) {
        if (error)
            *error = reason;
        return false;
    }
    // Checked before the narrowing to Uint16 below, which would otherwise wrap: 70000 would
    // silently become port 4464.
    if (m_port <= 0 || m_port > 65535) {
        if (error)
            *error = QStringLiteral("存储确认端口无效");
        return false;
    }
    auto scp = std::make_unique<CommitmentScp>(*this, m_archiveAe);
    scp->setAETitle(m_ownAe.toStdString().c_str());
    scp->setPort(Uint16(m_port));
    // Non-blocking mode with a one-second timeout makes the accept loop wake regularly. In
    // blocking mode it would sleep until a caller came, and the join in stop() could hang.
    scp->setConnectionBlockingMode(DUL_NOBLOCK);
    scp->setConnectionTimeout(1);
    scp->setDIMSEBlockingMode(DIMSE_NONBLOCKING);
    scp->setDIMSETimeout(10);
    scp->setACSETimeout(10);
    scp->setHostLookupEnabled(OFFalse);
    OFList<OFString> syntaxes;
    syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    scp->addPresentationContext(uid::kStorageCommitmentPush, syntaxes);
    // Opened on the caller's thread, before the worker exists, so that a port already in use is
    // reported through `error`.
    const OFCondition opened = scp->openListenPort();
    if (opened.bad()) {
        if (error)
            *error = QStringLiteral("存储确认端口 %1 无法监听：%2").arg(m_port).arg(QString::fromLocal8Bit(opened.text()));
        return false;
    }
    m_scp = std::move(scp);
    // The thread borrows a raw pointer; m_scp keeps ownership and must not be reset until the
    // thread has been joined.
    m_thread = std::thread([scp = m_scp.get()] { scp->acceptAssociations(); });
    return true;
}

// Safe to repeat, since it returns at once when nothing is running; the destructor relies on that.
// The order is fixed: set the flag, join, then destroy the server the thread was using. The join
// can take about a second when idle, longer during an association.
void CommitmentListener::stop()
{
    if (!m_scp)
        return;
    m_scp->stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    m_scp.reset();
}

// Runs on the accepting thread. The lock is released before the notification so that a woken
// waiter can take the mutex at once.
void CommitmentListener::record(const QString& transactionUid, const CommitmentReport& report)
{
    {
        std::lock_guard lock(m_mutex);
        m_reports.insert(transactionUid, report);
    }
    m_arrived.notify_all();
}

// Only looks: the report stays stored for waitFor() to take.
bool CommitmentListener::has(const QString& transactionUid)
{
    std::lock_guard lock(m_mutex);
    return m_reports.contains(transactionUid);
}

// Ends a running waitFor() early. The flag is left set, so a waitFor() that begins later does not
// block either.
void CommitmentListener::interrupt()
{
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
    }
    m_arrived.notify_all();
}

std::optional<CommitmentReport> CommitmentListener::waitFor(const QString& transactionUid, int seconds)
{
    std::unique_lock lock(m_mutex);
    // The predicate is tested before sleeping, so a report that arrived earlier is found even with
    // 0 seconds, and spurious wakeups are ignored.
    m_arrived.wait_for(lock, std::chrono::seconds(std::max(0, seconds)),
                       [&] { return m_interrupted || m_reports.contains(transactionUid); });
    // Decided by the stored reports and not by why the wait ended: a report that is present is
    // returned even after an interruption or timeout.
    if (!m_reports.contains(transactionUid))
        return std::nullopt;
    return m_reports.take(transactionUid);
}

// ---- The request

std::optional<CommitmentReport> requestCommitment(const CommitmentRequest& request, CommitmentListener* listener,
                                                  QString* error)
{
    auto fail = [&](const QString& reason) -> std::optional<CommitmentReport> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (request.instances.isEmpty() || request.transactionUid.isEmpty())
        return fail(QStringLiteral("没有要确认的图像"));
    // Taken before connecting, so the time spent opening the association and sending the request
    // counts against the wait for the report.
    const auto started = std::chrono::steady_clock::now();
    const int reportSeconds = std::clamp(request.reportSeconds, 1, 300);

    Association association(request.ownAeTitle, request.archive, request.timeoutSeconds);
    association.setPeerName(QStringLiteral("PACS"));
    association.offer({QByteArray(uid::kStorageCommitmentPush), {}});
    if (!association.open())
        return fail(association.error());
    const T_ASC_PresentationContextID context = association.acceptedContext(uid::kStorageCommitmentPush);
    // Presentation context IDs are odd numbers from 1, so 0 means the archive did not accept the
    // commitment class.
    if (context == 0) {
        association.abort();
        return fail(QStringLiteral("PACS不提供存储确认"));
    }

    DcmDataset dataset;
    dataset.putAndInsertString(DCM_TransactionUID, request.transactionUid.toLatin1().constData());
    for (const CommittedInstance& instance : request.instances) {
        DcmItem* item = nullptr;
        // Item number -2 appends a new item on each pass, giving every instance its own entry.
        if (dataset.findOrCreateSequenceItem(DCM_ReferencedSOPSequence, item, -2).bad() || !item)
            return fail(association.failure(QStringLiteral("存储确认请求未能生成")));
        item->putAndInsertString(DCM_ReferencedSOPClassUID, instance.sopClass.toLatin1().constData());
        item->putAndInsertString(DCM_ReferencedSOPInstanceUID, instance.sopInstance.toLatin1().constData());
    }
    Uint16 status = 0;
    // Action type 1 is "request storage commitment", addressed to the well-known instance UID.
    // Success means only that the archive took the request; the outcome comes in the report.
    const OFCondition sent = association.scu().sendACTIONRequest(context, uid::kStorageCommitmentInstance, 1, &dataset, status);
    if (sent.bad())
        return fail(association.failure(sent));
    if (status != 0)
        return fail(association.failure(QStringLiteral("PACS拒绝存储确认请求（状态 %1）")
                                            .arg(status, 4, 16, QLatin1Char('0')).toUpper()));

    // An archive may report at once on this association; a second at a
    // time, so a report that came to the listener meanwhile ends the wait.
    const int sameWait = listener ? std::min(kSameAssociationSeconds, reportSeconds) : reportSeconds;
    // Doubles as the "nothing yet" state: it lets the loop start, and only another one-second
    // timeout keeps it going. A received message or a network error ends it.
    OFCondition received = DIMSE_NODATAAVAILABLE;
    QString transaction;
    CommitmentReport report;
    bool here = false;
    for (int second = 0; second < sameWait && received == DIMSE_NODATAAVAILABLE; ++second) {
        if (listener && listener->has(request.transactionUid))
            break;
        DcmDataset* reportData = nullptr;
        Uint16 eventType = 0;
        received = association.scu().handleEVENTREPORTRequest(reportData, eventType, 1);
        // A report for another transaction must not be taken as the answer to this request.
        here = received.good() && readReport(reportData, eventType, &transaction, &report)
               && transaction == request.transactionUid;
        delete reportData;
    }
    // A timeout leaves the association usable, so it is closed in the orderly way; after any other
    // error it is aborted.
    if (received.good() || received == DIMSE_NODATAAVAILABLE)
        association.release();
    else
        association.abort();
    if (here)
        return report;
    if (!listener)
        return fail(QStringLiteral("PACS未在 %1 秒内答复存储确认").arg(reportSeconds));
    // What is left of the total goes to the listener: with 30 seconds allowed and 4 spent, it
    // waits 26. When nothing is left, waitFor() still picks up a report that has already arrived.
    const int spent = int(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count());
    if (auto fromListener = listener->waitFor(request.transactionUid, std::max(0, reportSeconds - spent)))
        return fromListener;
    return fail(QStringLiteral("PACS未在 %1 秒内答复存储确认").arg(reportSeconds));
}

} // namespace wolan::dicom
