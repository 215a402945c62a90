// C-STORE of a study's files over one Association, whose waits are bounded
// and whose failures come back as one line in Chinese naming the archive.
#include "dicom/study_store.h"

#include "dicom/association.h"

#include <QFile>

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcmetinf.h"
#include "dcmtk/dcmdata/dcuid.h"
#include "dcmtk/dcmdata/dcxfer.h"
#include "dcmtk/dcmjpeg/djdecode.h"
#include "dcmtk/dcmnet/dimse.h"

#include <map>
#include <mutex>

namespace wolan::dicom {

namespace {

// How the association's messages name the archive.
const QString kArchiveName = QStringLiteral("PACS");

QString hex(quint16 status)
{
    // Always four digits, as status codes are usually written: 272 becomes 0110.
    return QStringLiteral("%1").arg(status, 4, 16, QLatin1Char('0')).toUpper();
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
    return syntax == UID_LittleEndianExplicitTransferSyntax || syntax == UID_LittleEndianImplicitTransferSyntax
           || syntax == UID_BigEndianExplicitTransferSyntax;
}

// The transfer syntaxes proposed for a file stored in `syntax`: an
// uncompressed file can go in either little endian; a compressed one only
// as it is.
QList<QByteArray> proposedSyntaxes(const QByteArray& syntax)
{
    if (!isUncompressed(syntax))
        return {syntax};
    QList<QByteArray> syntaxes {syntax};
    for (const char* other : {UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax}) {
        if (syntax != other)
            syntaxes.append(other);
    }
    return syntaxes;
}

// A JPEG baseline picture is offered a second time uncompressed, so that an
// archive that cannot keep JPEG gets its pixels in explicit little endian
// in the same association.
bool hasUncompressedFallback(const QByteArray& syntax)
{
    return syntax == UID_JPEGProcess1TransferSyntax;
}

// DCMTK's JPEG decoder, registered once for the whole program.
void registerJpegDecoder()
{
    static std::once_flag once;
    std::call_once(once, [] { DJDecoderRegistration::registerCodecs(EDC_photometricInterpretation); });
}

QString notAcceptedReason(const FileHead& head)
{
    return QStringLiteral("PACS不接收这种文件（%1，%2）")
        .arg(QString::fromLatin1(dcmFindNameOfUID(head.sopClass.constData(), head.sopClass.constData())),
             QString::fromLatin1(dcmFindNameOfUID(head.transferSyntax.constData(), head.transferSyntax.constData())));
}

} // namespace

// ---- Cancel

// Ties a send's association to its StoreCancel while the send runs, so a
// cancel() from another thread never reaches an association that is gone.
class CancelLink {
public:
    CancelLink(StoreCancel* cancel, Association& association) : m_cancel(cancel)
    {
        m_open = !m_cancel || m_cancel->attach(&association);
    }
    ~CancelLink()
    {
        if (m_cancel)
            m_cancel->detach();
    }
    CancelLink(const CancelLink&) = delete;
    CancelLink& operator=(const CancelLink&) = delete;

    // False when the send was cancelled before it began.
    bool open() const { return m_open; }

private:
    StoreCancel* m_cancel;
    bool m_open = true;
};

void StoreCancel::finishing()
{
    // Lets the file on its way finish: the socket is left alone, but isCancelled() now answers
    // true, so storeFiles stops before the next file.
    std::lock_guard lock(m_mutex);
    m_finishing = true;
}

void StoreCancel::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (m_association)
        m_association->interrupt();
}

bool StoreCancel::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    // Both ways of stopping look alike to the sender; the difference is only whether the current
    // transfer is cut.
    return m_cancelled || m_finishing;
}

bool StoreCancel::attach(Association* association)
{
    std::lock_guard lock(m_mutex);
    m_association = association;
    if (m_cancelled)
        association->interrupt();
    return !m_cancelled;
}

void StoreCancel::detach()
{
    std::lock_guard lock(m_mutex);
    m_association = nullptr;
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

QList<StoreOutcome> storeFiles(const QString& ownAeTitle, const Peer& archive, const QList<StudyFile>& files,
                               const StoreTimeouts& timeouts, StoreCancel* cancel,
                               const std::function<void(int index, const StoreOutcome&)>& onFile)
{
    // DCMTK's log is set before the files are read; a missing dictionary
    // is open()'s to report.
    prepareDcmtk();
    QList<StoreOutcome> outcomes(files.size());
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
    const QString cancelled = QStringLiteral("发送已取消");

    // The presentation contexts: one per SOP class and stored transfer
    // syntax, offered in the order the files need them.
    QList<std::optional<FileHead>> heads;
    std::map<std::pair<QByteArray, QByteArray>, int> offers;    // -> the index offered
    std::map<std::pair<QByteArray, QByteArray>, int> fallbacks; // JPEG files' uncompressed offer
    Association association(ownAeTitle, archive);
    association.setTimeouts({timeouts.connectSeconds, timeouts.associationSeconds, timeouts.responseSeconds});
    association.setPeerName(kArchiveName);
    for (int i = 0; i < files.size(); ++i) {
        heads.append(readHead(files[i].path));
        if (!heads[i]) {
            decide(i, {false, StoreFailure::Unreadable, false, 0, QStringLiteral("无法读取DICOM文件 %1").arg(files[i].path)});
            continue;
        }
        const auto key = std::make_pair(heads[i]->sopClass, heads[i]->transferSyntax);
        if (!offers.count(key)) {
            const bool fallback = hasUncompressedFallback(key.second);
            if (offers.size() + fallbacks.size() + (fallback ? 2 : 1) > 128) {
                decide(i, {false, StoreFailure::NotAccepted, false, 0, QStringLiteral("一次连接的文件种类太多")});
                continue;
            }
            offers[key] = int(offers.size() + fallbacks.size());
            association.offer({key.first, proposedSyntaxes(key.second)});
            if (fallback) {
                fallbacks[key] = int(offers.size() + fallbacks.size());
                association.offer({key.first, {UID_LittleEndianExplicitTransferSyntax}});
            }
        }
    }
    if (offers.empty())
        return outcomes;
    if (cancel && cancel->isCancelled())
        return failRest(StoreFailure::Cancelled, cancelled);

    const CancelLink link(cancel, association);
    if (!link.open())
        return failRest(StoreFailure::Cancelled, cancelled);
    if (!association.open()) {
        if (cancel && cancel->isCancelled())
            return failRest(StoreFailure::Cancelled, cancelled);
        switch (association.failureKind()) {
        case AssociationFailure::Settings:
        case AssociationFailure::Rejected:
            return failRest(StoreFailure::Rejected, association.error());
        case AssociationFailure::NoService:
            // Refused every context: each file for its own kind.
            for (int i = 0; i < files.size(); ++i) {
                if (!decided[i])
                    decide(i, {false, StoreFailure::NotAccepted, false, 0, notAcceptedReason(*heads[i])});
            }
            return outcomes;
        default:
            return failRest(StoreFailure::Unreachable, association.error());
        }
    }

    for (int i = 0; i < files.size(); ++i) {
        if (decided[i])
            continue;
        if (cancel && cancel->isCancelled())
            return failRest(StoreFailure::Cancelled, cancelled);
        const FileHead& head = *heads[i];
        const auto key = std::make_pair(head.sopClass, head.transferSyntax);
        std::optional<AcceptedContext> accepted = association.acceptedOffer(offers.at(key));
        if (!accepted && fallbacks.count(key))
            accepted = association.acceptedOffer(fallbacks.at(key));
        if (!accepted) {
            decide(i, {false, StoreFailure::NotAccepted, false, 0, notAcceptedReason(head)});
            continue;
        }
        DcmFileFormat file;
        if (file.loadFile(OFFilename(QFile::encodeName(files[i].path).constData())).bad()) {
            decide(i, {false, StoreFailure::Unreadable, false, 0, QStringLiteral("无法读取DICOM文件 %1").arg(files[i].path)});
            continue;
        }
        DcmDataset* dataset = file.getDataset();
        if (head.transferSyntax != accepted->transferSyntax) {
            // Between the uncompressed syntaxes DCMTK writes either way
            // without changing a value; a JPEG picture is decoded (its
            // colour then RGB, and still marked as lossy once).
            if (!isUncompressed(head.transferSyntax))
                registerJpegDecoder();
            const E_TransferSyntax target = DcmXfer(accepted->transferSyntax.constData()).getXfer();
            if (dataset->chooseRepresentation(target, nullptr).bad() || !dataset->canWriteXfer(target)) {
                decide(i, {false, StoreFailure::Unreadable, false, 0,
                           QStringLiteral("无法转换DICOM文件 %1").arg(files[i].path)});
                continue;
            }
        }
        Uint16 status = 0;
        const OFCondition condition = association.scu().sendSTORERequest(accepted->id, OFFilename(), dataset, status);
        if (condition.bad()) {
            const QString reason = association.failure(condition);
            if (cancel && cancel->isCancelled())
                return failRest(StoreFailure::Cancelled, cancelled);
            return failRest(StoreFailure::Unreachable, reason);
        }
        const bool stored = isStoredStatus(status);
        decide(i, {stored, stored ? StoreFailure::None : StoreFailure::Refused, true, status, storeStatusReason(status)});
    }
    association.release();
    return outcomes;
}

} // namespace wolan::dicom
