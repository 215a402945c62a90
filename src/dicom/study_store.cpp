// C-STORE of a study's files over one DCMTK association, with bounded waits
// and one-line reasons in Chinese.
#include "dicom/study_store.h"

#include <QFile>

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcmetinf.h"
#include "dcmtk/dcmdata/dcuid.h"
#include "dcmtk/dcmnet/assoc.h"
#include "dcmtk/dcmnet/cond.h"
#include "dcmtk/dcmnet/dcmtrans.h"
#include "dcmtk/dcmnet/dimse.h"
#include "dcmtk/dcmnet/dul.h"
#include "dcmtk/oflog/oflog.h"

#include <csignal>
#include <fcntl.h>
#include <map>
#include <sys/socket.h>
#include <unistd.h>

namespace wolan::dicom {

namespace {

const char kImplicitLittleEndian[] = "1.2.840.10008.1.2";

// Once per process: DCMTK's console log stays quiet (its messages would
// land on the tool's stderr, which carries one line only), and a write to
// an archive that went away fails instead of ending the program.
void prepareOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (qEnvironmentVariableIsEmpty("WOLAN_DICOM_LOG"))
            OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        // Only the default action is replaced, so a SIGPIPE handler the program has installed
        // stays in force. With SA_SIGINFO set, the handler is held in another field and sa_handler
        // says nothing.
        struct sigaction current {};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL
            && !(current.sa_flags & SA_SIGINFO))
            std::signal(SIGPIPE, SIG_IGN);
    });
}

QString hex(quint16 status)
{
    // Always four digits, as status codes are usually written: 272 becomes 0110.
    return QStringLiteral("%1").arg(status, 4, 16, QLatin1Char('0')).toUpper();
}

QString conditionText(const OFCondition& condition)
{
    // Collapses line breaks and runs of blanks, because the reasons built from this text must stay
    // on one line.
    return QString::fromLocal8Bit(condition.text()).simplified();
}

// What a file needs on the wire: its SOP class and instance and the
// transfer syntax it is stored in, from its meta header.
struct FileHead {
    QByteArray sopClass;
    QByteArray sopInstance;
    QByteArray transferSyntax;
};

// Gives nullopt when the file has no meta header or when one of the three UIDs is absent or empty.
// Storing needs all of them: the first and third choose the presentation context, the second names
// the object in the request.
std::optional<FileHead> readHead(const QString& path)
{
    DcmFileFormat file;
    // Accepts only files with a meta header, not bare data sets. The read length of 0 leaves
    // longer values on the disk, so looking at the head does not pull a whole picture into memory.
    if (file.loadFile(OFFilename(QFile::encodeName(path).constData()), EXS_Unknown, EGL_noChange, 0, ERM_fileOnly)
            .bad())
        return std::nullopt;
    DcmMetaInfo* meta = file.getMetaInfo();
    OFString sopClass, sopInstance, syntax;
    if (!meta || meta->findAndGetOFString(DCM_MediaStorageSOPClassUID, sopClass).bad()
        || meta->findAndGetOFString(DCM_MediaStorageSOPInstanceUID, sopInstance).bad()
        || meta->findAndGetOFString(DCM_TransferSyntaxUID, syntax).bad() || sopClass.empty() || sopInstance.empty()
        || syntax.empty())
        return std::nullopt;
    return FileHead {QByteArray(sopClass.c_str()), QByteArray(sopInstance.c_str()), QByteArray(syntax.c_str())};
}

bool isUncompressed(const QByteArray& syntax)
{
    // Every other syntax counts as compressed, the deflated one included, and is then offered only
    // in its stored form.
    return syntax == UID_LittleEndianExplicitTransferSyntax || syntax == kImplicitLittleEndian
           || syntax == UID_BigEndianExplicitTransferSyntax;
}

// DCMTK keeps the association's socket behind a protected accessor; a
// pointer to it taken through a derived class reads it.
struct SocketReader : DcmTransportConnection {
    static int socketOf(DcmTransportConnection* connection)
    {
        return connection ? int((connection->*(&SocketReader::getSocket))()) : -1;
    }
};

// The transfer syntaxes proposed for a file stored in `syntax`: an
// uncompressed file can go in either little endian; a compressed one only
// as it is.
QList<QByteArray> proposedSyntaxes(const QByteArray& syntax)
{
    if (!isUncompressed(syntax))
        return {syntax};
    // The stored syntax stands first and is not repeated: explicit little endian gives two
    // entries, big endian three.
    QList<QByteArray> syntaxes {syntax};
    for (const char* other : {UID_LittleEndianExplicitTransferSyntax, kImplicitLittleEndian}) {
        if (syntax != other)
            syntaxes.append(other);
    }
    return syntaxes;
}

QString rejectionReason(const T_ASC_RejectParameters& rejection, const QString& ownAeTitle, const Peer& archive)
{
    switch (rejection.reason) {
    case ASC_REASON_SU_CALLEDAETITLENOTRECOGNIZED:
        return QStringLiteral("PACS拒绝连接：不认识被叫AE名称“%1”").arg(archive.aeTitle);
    case ASC_REASON_SU_CALLINGAETITLENOTRECOGNIZED:
        return QStringLiteral("PACS拒绝连接：不接受本机AE名称“%1”").arg(ownAeTitle);
    case ASC_REASON_SP_PRES_TEMPORARYCONGESTION:
    case ASC_REASON_SP_PRES_LOCALLIMITEXCEEDED:
        return QStringLiteral("PACS拒绝连接：暂时繁忙");
    default:
        // Reasons without a text of their own are told apart only as temporary or not. A rejection
        // whose parameters could not be read is all zero and ends up as the plain refusal.
        return rejection.result == ASC_RESULT_REJECTEDTRANSIENT ? QStringLiteral("PACS暂时拒绝连接")
                                                                : QStringLiteral("PACS拒绝连接");
    }
}

// This machine's name as the association request carries it (DCMTK keeps
// 64 bytes for it).
QByteArray localHostName()
{
    char name[256] = {};
    // One byte is held back so that the name ends in a zero even if gethostname cuts it.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == 0)
        return "localhost";
    return QByteArray(name).left(60);
}

} // namespace

// ---- Cancel

void StoreCancel::finishing()
{
    // Lets the file on its way finish: the socket is left alone, but isCancelled() now answers
    // true, so storeFiles stops before the next file.
    std::lock_guard lock(m_mutex);
    m_finishing = true;
}

// Called from another thread while storeFiles may be waiting on the network. Shutting the socket
// down makes that wait fail at once; if no socket is attached yet, attach() finds the flag and
// does the same.
void StoreCancel::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

bool StoreCancel::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    // Both ways of stopping look alike to the sender; the difference is only whether the current
    // transfer is cut.
    return m_cancelled || m_finishing;
}

// Takes over the descriptor, which detach() closes later. Storing it and testing the flag under
// one lock leaves no gap in which a cancel could be missed. False means that the send must not
// begin. With a descriptor of -1, a cancel is noticed only between files.
bool StoreCancel::attach(int socket)
{
    std::lock_guard lock(m_mutex);
    m_socket = socket;
    if (m_cancelled && m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
    return !m_cancelled;
}

void StoreCancel::detach()
{
    std::lock_guard lock(m_mutex);
    // Closed under the lock, and the field reset, so that a cancel() arriving later does not shut
    // down an unrelated descriptor that was given the same number.
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

// ---- Statuses

bool isStoredStatus(quint16 status)
{
    // With the three warnings the archive has kept the object, though perhaps with changed or
    // dropped elements, so they count as stored. Every other status is a refusal, for example
    // A700.
    return status == STATUS_Success || status == STATUS_STORE_Warning_CoercionOfDataElements
           || status == STATUS_STORE_Warning_DataSetDoesNotMatchSOPClass
           || status == STATUS_STORE_Warning_ElementsDiscarded;
}

QString storeStatusReason(quint16 status)
{
    // Plain success needs no explanation; a warning still gets a text although the file counts as
    // stored.
    if (status == STATUS_Success)
        return QString();
    if (isStoredStatus(status))
        return QStringLiteral("PACS已存档（警告 %1）").arg(hex(status));
    return QStringLiteral("PACS拒收（状态 %1）").arg(hex(status));
}

// ---- One association

// The network, the association and the socket a cancel can shut, freed
// whichever way the send ends.
class StoreSession {
public:
    explicit StoreSession(StoreCancel* cancel) : m_cancel(cancel) {}
    ~StoreSession()
    {
        // An association still present here means the send did not reach release(), so it is
        // aborted. The parameters are freed separately only while no association owns them, and
        // the network goes after the association that uses it.
        if (m_association) {
            ASC_abortAssociation(m_association);
            ASC_destroyAssociation(&m_association);
        } else if (m_parameters) {
            ASC_destroyAssociationParameters(&m_parameters);
        }
        if (m_network)
            ASC_dropNetwork(&m_network);
        if (m_cancel)
            m_cancel->detach();
    }

    T_ASC_Network* m_network = nullptr;
    T_ASC_Parameters* m_parameters = nullptr; // until the association takes them over
    T_ASC_Association* m_association = nullptr;
    StoreCancel* m_cancel;

    // Hands a duplicate of the association's socket to the cancel, so that
    // shutting it down never reaches a descriptor reused after close.
    bool attachSocket()
    {
        if (!m_cancel)
            return true;
        const int original = SocketReader::socketOf(DUL_getTransportConnection(m_association->DULassociation));
        // The duplicate refers to the same connection, so a shutdown through it also stops DCMTK's
        // reads and writes. It is not inherited by programs started from this one.
        const int socket = original >= 0 ? fcntl(original, F_DUPFD_CLOEXEC, 0) : -1;
        return m_cancel->attach(socket);
    }

    // The orderly end, with an abort as fallback when the archive does not play along. Clearing
    // the pointer keeps the destructor from ending the association a second time.
    void release()
    {
        if (ASC_releaseAssociation(m_association).bad())
            ASC_abortAssociation(m_association);
        ASC_destroyAssociation(&m_association);
        m_association = nullptr;
    }
};

// Reads the heads of all files, negotiates one association for every kind needed, then sends the
// files one by one. The result has one outcome per file, at the file's index. onFile runs on the
// calling thread as soon as a file is decided, before the next one is sent, and so holds up the
// sending while it works.
QList<StoreOutcome> storeFiles(const QString& ownAeTitle, const Peer& archive, const QList<StudyFile>& files,
                               const StoreTimeouts& timeouts, StoreCancel* cancel,
                               const std::function<void(int index, const StoreOutcome&)>& onFile)
{
    prepareOnce();
    QList<StoreOutcome> outcomes(files.size());
    // Keeps each file to a single decision: the send loop skips decided files, and failRest leaves
    // their outcomes as they are.
    QList<bool> decided(files.size(), false);
    auto decide = [&](int index, StoreOutcome outcome) {
        outcomes[index] = outcome;
        decided[index] = true;
        if (onFile)
            onFile(index, outcome);
    };
    // Every file not decided yet fails for the same reason.
    auto failRest = [&](StoreFailure failure, const QString& reason) {
        for (int i = 0; i < files.size(); ++i) {
            if (!decided[i])
                decide(i, {false, failure, false, 0, reason});
        }
        return outcomes;
    };
    const QString where = QStringLiteral("%1:%2").arg(archive.host).arg(archive.port);
    // Checked before anything touches the network or the disk; bad settings fail every file as
    // Rejected.
    if (!isValidAeTitle(ownAeTitle) || !archive.isSet() || !isValidAeTitle(archive.aeTitle))
        return failRest(StoreFailure::Rejected, QStringLiteral("PACS设置不完整或AE名称无效"));

    // The presentation contexts: one per SOP class and stored transfer
    // syntax, in the order the files need them.
    QList<std::optional<FileHead>> heads;
    std::map<std::pair<QByteArray, QByteArray>, T_ASC_PresentationContextID> contexts;
    for (int i = 0; i < files.size(); ++i) {
        // Appended for unreadable files too, so that heads and files keep the same indices.
        heads.append(readHead(files[i].path));
        if (!heads[i]) {
            decide(i, {false, StoreFailure::Unreadable, false, 0, QStringLiteral("无法读取DICOM文件 %1").arg(files[i].path)});
            continue;
        }
        const auto key = std::make_pair(heads[i]->sopClass, heads[i]->transferSyntax);
        if (!contexts.count(key)) {
            // Context ids are odd numbers in one byte, 1 to 255, which leaves room for 128. Files
            // of a kind already listed still go through; only those needing a further kind are
            // turned away.
            if (contexts.size() >= 128)
                decide(i, {false, StoreFailure::NotAccepted, false, 0, QStringLiteral("一次连接的文件种类太多")});
            else
                contexts[key] = T_ASC_PresentationContextID(1 + 2 * contexts.size());
        }
    }
    // Without a context no file is left to send: the list was empty, or each file has already been
    // decided as unreadable.
    if (contexts.empty())
        return outcomes;
    if (cancel && cancel->isCancelled())
        return failRest(StoreFailure::Cancelled, QStringLiteral("发送已取消"));

    // Declared before the first network call, so that every return below frees whatever exists by
    // then.
    StoreSession session(cancel);
    OFCondition condition = ASC_initializeNetwork(NET_REQUESTOR, 0, timeouts.associationSeconds, &session.m_network);
    if (condition.good())
        condition = ASC_createAssociationParameters(&session.m_parameters, ASC_DEFAULTMAXPDU);
    if (condition.bad())
        return failRest(StoreFailure::Unreachable, QStringLiteral("无法准备网络连接：") + conditionText(condition));
    ASC_setAPTitles(session.m_parameters, ownAeTitle.toLatin1().constData(), archive.aeTitle.toLatin1().constData(),
                    nullptr);
    const QByteArray peerAddress = QStringLiteral("%1:%2").arg(archive.host).arg(archive.port).toLatin1();
    ASC_setPresentationAddresses(session.m_parameters, localHostName().constData(), peerAddress.constData());
    for (const auto& [key, id] : contexts) {
        // Must stay alive until the context has been added, because the list of pointers below
        // refers into its strings.
        const QList<QByteArray> syntaxes = proposedSyntaxes(key.second);
        std::vector<const char*> list;
        for (const QByteArray& syntax : syntaxes)
            list.push_back(syntax.constData());
        condition = ASC_addPresentationContext(session.m_parameters, id, key.first.constData(), list.data(),
                                               int(list.size()));
        if (condition.bad())
            return failRest(StoreFailure::Unreachable, QStringLiteral("无法准备网络连接：") + conditionText(condition));
    }

    // DCMTK keeps the TCP connect timeout in a global.
    dcmConnectionTimeout.set(timeouts.connectSeconds);
    // Blocks until the archive answers or a timeout ends the wait. The socket is not known to the
    // cancel during this time, so a cancel takes effect only at attachSocket().
    condition = ASC_requestAssociation(session.m_network, session.m_parameters, &session.m_association);
    // Tested by the pointer and not by the condition: a failed request can leave an association
    // behind that already owns the parameters, and freeing them as well would be a double free.
    if (session.m_association)
        session.m_parameters = nullptr; // the association owns them now, and frees them
    if (condition.bad()) {
        if (condition == DUL_ASSOCIATIONREJECTED) {
            T_ASC_RejectParameters rejection {};
            // The rejection is stored in the parameters, which belong to the association if there
            // is one and to the session otherwise.
            T_ASC_Parameters* parameters = session.m_association ? session.m_association->params : session.m_parameters;
            if (parameters)
                ASC_getRejectParameters(parameters, &rejection);
            return failRest(StoreFailure::Rejected, rejectionReason(rejection, ownAeTitle, archive));
        }
        return failRest(StoreFailure::Unreachable,
                        QStringLiteral("无法连接PACS（%1）：%2").arg(where, conditionText(condition)));
    }
    if (!session.attachSocket())
        return failRest(StoreFailure::Cancelled, QStringLiteral("发送已取消"));

    DIC_US messageId = 0;
    for (int i = 0; i < files.size(); ++i) {
        if (decided[i])
            continue;
        // Checked before each file, so a finishing() or cancel() between two files leaves the rest
        // unsent and marked as cancelled.
        if (cancel && cancel->isCancelled())
            return failRest(StoreFailure::Cancelled, QStringLiteral("发送已取消"));
        // An undecided file always has a head and a registered context, so neither this access nor
        // the lookup below can miss.
        const FileHead& head = *heads[i];
        const T_ASC_PresentationContextID id = contexts[std::make_pair(head.sopClass, head.transferSyntax)];
        T_ASC_PresentationContext accepted {};
        // The archive may accept the association and still refuse single kinds of file. Such a
        // file is decided on its own, and the others go on.
        if (ASC_findAcceptedPresentationContext(session.m_association->params, id, &accepted).bad()
            || accepted.resultReason != ASC_P_ACCEPTANCE) {
            decide(i, {false, StoreFailure::NotAccepted, false, 0,
                       QStringLiteral("PACS不接收这种文件（%1，%2）")
                           .arg(QString::fromLatin1(dcmFindNameOfUID(head.sopClass.constData(), head.sopClass.constData())),
                                QString::fromLatin1(dcmFindNameOfUID(head.transferSyntax.constData(),
                                                                     head.transferSyntax.constData())))});
            continue;
        }
        DcmFileFormat file;
        if (file.loadFile(OFFilename(QFile::encodeName(files[i].path).constData())).bad()) {
            decide(i, {false, StoreFailure::Unreadable, false, 0, QStringLiteral("无法读取DICOM文件 %1").arg(files[i].path)});
            continue;
        }
        DcmDataset* dataset = file.getDataset();
        if (head.transferSyntax != accepted.acceptedTransferSyntax) {
            // Only between the uncompressed syntaxes, which DCMTK writes
            // either way without changing a value.
            dataset->chooseRepresentation(DcmXfer(accepted.acceptedTransferSyntax).getXfer(), nullptr);
        }
        T_DIMSE_C_StoreRQ request {};
        request.MessageID = ++messageId;
        OFStandard::strlcpy(request.AffectedSOPClassUID, head.sopClass.constData(), sizeof request.AffectedSOPClassUID);
        OFStandard::strlcpy(request.AffectedSOPInstanceUID, head.sopInstance.constData(),
                            sizeof request.AffectedSOPInstanceUID);
        request.DataSetType = DIMSE_DATASET_PRESENT;
        request.Priority = DIMSE_PRIORITY_MEDIUM;
        T_DIMSE_C_StoreRSP response {};
        DcmDataset* detail = nullptr;
        // A bad condition means that no usable answer came. A refusal by the archive is not an
        // error here: it arrives as a good condition with a status.
        condition = DIMSE_storeUser(session.m_association, id, &request, nullptr, dataset, nullptr, nullptr,
                                    DIMSE_NONBLOCKING, timeouts.responseSeconds, &response, &detail);
        delete detail;
        if (condition.bad()) {
            // A cancel cuts the connection and so looks like a network failure; asking first
            // reports it as what it was.
            if (cancel && cancel->isCancelled())
                return failRest(StoreFailure::Cancelled, QStringLiteral("发送已取消"));
            const bool timedOut = condition == DIMSE_NODATAAVAILABLE;
            // The connection cannot be relied on after this, so the current file and all remaining
            // ones fail together. Files confirmed earlier keep their outcome.
            return failRest(StoreFailure::Unreachable,
                            timedOut ? QStringLiteral("PACS在%1秒内没有应答").arg(timeouts.responseSeconds)
                                     : QStringLiteral("与PACS的连接中断：%1").arg(conditionText(condition)));
        }
        const quint16 status = response.DimseStatus;
        const bool stored = isStoredStatus(status);
        // A refused file does not stop the loop; the next one is sent over the same association.
        decide(i, {stored, stored ? StoreFailure::None : StoreFailure::Refused, true, status, storeStatusReason(status)});
    }
    // Reached only when the loop ran to its end; every earlier return leaves it to the session's
    // destructor to abort the association.
    session.release();
    return outcomes;
}

} // namespace wolan::dicom
