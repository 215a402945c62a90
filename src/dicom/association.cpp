// Setting up a DCMTK association with bounded waits and one-line reasons.
#include "dicom/association.h"

#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/cond.h>
#include <dcmtk/dcmnet/dcmtrans.h>
#include <dcmtk/dcmnet/dul.h>
#include <dcmtk/oflog/oflog.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace wolan::dicom {

namespace {

// Several lines of DCMTK (a condition and its cause) as one.
QString oneLine(QString text)
{
    // The CR LF pair goes first so that one line break gives one separator: with "\n" replaced
    // first, "a\r\nb" would end up as "a; ; b". The final simplified() squeezes runs of blanks,
    // such as an indented second line, to one space.
    text.replace(QLatin1String("\r\n"), QLatin1String("; "));
    text.replace(QLatin1Char('\n'), QLatin1String("; "));
    text.replace(QLatin1Char('\r'), QLatin1String("; "));
    return text.simplified();
}

// The name is matched after trimming and lowering, so " Debug " counts as debug. An unset or
// unknown name gives the OFF level and *set = false. `set` is written on every path, so it must
// not be null.
OFLogger::LogLevel logLevelFromEnvironment(bool* set)
{
    const QByteArray name = qgetenv("WOLAN_DICOM_LOG").trimmed().toLower();
    *set = true;
    if (name == "trace")
        return OFLogger::TRACE_LOG_LEVEL;
    if (name == "debug")
        return OFLogger::DEBUG_LOG_LEVEL;
    if (name == "info")
        return OFLogger::INFO_LOG_LEVEL;
    if (name == "warn")
        return OFLogger::WARN_LOG_LEVEL;
    if (name == "error")
        return OFLogger::ERROR_LOG_LEVEL;
    *set = false;
    return OFLogger::OFF_LOG_LEVEL;
}

} // namespace

int boundedTimeout(int seconds)
{
    if (seconds <= 0)
        return kDefaultTimeoutSeconds;
    return qMin(seconds, kLongestTimeoutSeconds);
}

bool prepareDcmtk(QString* error)
{
    static std::once_flag once;
    // Threads that arrive together wait here until the first has finished, so none goes on with
    // the log half configured. The environment is read this one time; changing the variable later
    // has no effect.
    std::call_once(once, [] {
        bool set = false;
        const OFLogger::LogLevel level = logLevelFromEnvironment(&set);
        OFLog::configure(level);
        // A write to a peer that has gone must fail, not end the program;
        // a handler the program installed itself is left alone.
        struct sigaction current {};
        // With a null new action, sigaction() only reports the current one. SA_SIGINFO is checked
        // too because such a handler is kept in sa_sigaction, and sa_handler then says nothing
        // reliable about it.
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL
            && !(current.sa_flags & SA_SIGINFO))
            signal(SIGPIPE, SIG_IGN);
    });
    // Outside the call_once on purpose: each call looks at the dictionary again, so each caller
    // gets its own true or false and not just the first one.
    if (!dcmDataDict.isDictionaryLoaded()) {
        if (error)
            *error = QStringLiteral("DICOM 数据字典没有装载（请检查 DCMTK 的安装或 DCMDICTPATH）");
        return false;
    }
    return true;
}

// What the connection of one association tells the watchdog and the
// error messages. Shared by the Association, its Scu's transport layer and
// the connection DCMTK owns, whichever goes last.
struct ConnectionWatch {
    // Guards every field below, and also the result of a host name lookup. It is never held across
    // a blocking read or a name lookup, so interrupt() and the watchdog can get it at once.
    std::mutex mutex;
    std::condition_variable wake;       // the watchdog's
    std::condition_variable lookupDone; // the host name lookup finished, or interrupt()
    // -1 stands for no socket; every use tests for >= 0 first.
    int socket = -1; // our duplicate of the association's socket
    bool stop = false;
    bool cutOff = false;      // the deadline passed
    bool interrupted = false; // interrupt() was called
    // Empty while nothing is timed; the watchdog then sleeps until it is woken.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    QByteArray firstBytes; // the first bytes the peer sent, at most 10

    // Closes only the duplicate; DCMTK's own descriptor is a separate one. Going back to -1 makes
    // a second call harmless and keeps a later interrupt() from shutting down an unrelated socket
    // that was given the same number.
    void closeSocket()
    {
        std::lock_guard lock(mutex);
        if (socket >= 0)
            close(socket);
        socket = -1;
    }
};

namespace {

// A plain TCP connection that keeps the peer's first bytes.
class WatchedConnection : public DcmTCPConnection {
public:
    WatchedConnection(DcmNativeSocketType socket, std::shared_ptr<ConnectionWatch> watch)
        : DcmTCPConnection(socket), m_watch(std::move(watch))
    {
    }

    ssize_t read(void* buffer, size_t size) override
    {
        // The read may block for long, so the mutex is taken only after it returns. Holding it
        // here would block the very threads that are meant to end this read.
        const ssize_t got = DcmTCPConnection::read(buffer, size);
        if (got > 0 && m_kept < 10) {
            // The ten bytes may come in pieces: a read of 6 keeps 6, and a following read of 4 or
            // more keeps min(got, 10 - 6) = 4. Later reads skip the lock altogether.
            const size_t keep = qMin(size_t(got), size_t(10 - m_kept));
            std::lock_guard lock(m_watch->mutex);
            m_watch->firstBytes.append(static_cast<const char*>(buffer), qsizetype(keep));
            m_kept += keep;
        }
        return got;
    }

private:
    std::shared_ptr<ConnectionWatch> m_watch;
    size_t m_kept = 0;
};

// Hands DCMTK plain TCP connections (whatever it asks for) and keeps a
// duplicate of each socket, which stays ours: shutting it down ends the
// connection, and it can never be another file's descriptor.
class WatchingLayer : public DcmTransportLayer {
public:
    explicit WatchingLayer(std::shared_ptr<ConnectionWatch> watch) : m_watch(std::move(watch)) {}

    DcmTransportConnection* createConnection(DcmNativeSocketType socket, OFBool) override
    {
        {
            std::lock_guard lock(m_watch->mutex);
            // A duplicate left from an earlier connection is closed before its number is
            // overwritten; otherwise that descriptor would leak.
            if (m_watch->socket >= 0)
                close(m_watch->socket);
            // Both descriptors refer to the same socket, so a shutdown on the duplicate also ends
            // DCMTK's reads and writes. Close-on-exec keeps the duplicate out of programs started
            // later. If fcntl() fails it returns -1, which is the "no socket" value.
            m_watch->socket = fcntl(socket, F_DUPFD_CLOEXEC, 0);
            m_watch->firstBytes.clear();
            // The time was up, or an interrupt came, while connecting.
            if ((m_watch->cutOff || m_watch->interrupted) && m_watch->socket >= 0)
                shutdown(m_watch->socket, SHUT_RDWR);
        }
        return new WatchedConnection(socket, m_watch);
    }

private:
    std::shared_ptr<ConnectionWatch> m_watch;
};

} // namespace

Scu::Scu() = default;

Scu::~Scu()
{
    // The network refers to our layer: both go before the layer does.
    if (isConnected())
        abortAssociation();
    // Done here and not left to the base class: members of Scu are destroyed before ~DcmSCU runs,
    // so by then m_layer would be gone while the network still pointed at it.
    freeNetwork();
}

OFCondition Scu::watchConnection(const std::shared_ptr<ConnectionWatch>& watch)
{
    // m_layer keeps the ownership; the network is handed a plain pointer, so the layer has to
    // outlive it.
    m_layer = std::make_unique<WatchingLayer>(watch);
    // DCMTK's hook for TLS is the one way to the network's transport layer;
    // it also marks the association "secure", which only tells the layer
    // what to create: ours creates plain TCP connections.
    return useSecureConnection(m_layer.get());
}

Association::Association(const QString& ownAeTitle, const Peer& peer, int timeoutSeconds)
    : Association(std::make_unique<Scu>(), ownAeTitle, peer, timeoutSeconds)
{
}

Association::Association(std::unique_ptr<Scu> scu, const QString& ownAeTitle, const Peer& peer, int timeoutSeconds)
    : m_scu(scu ? std::move(scu) : std::make_unique<Scu>()),
      m_ownAeTitle(ownAeTitle),
      m_peer(peer),
      m_waitSeconds(boundedTimeout(timeoutSeconds)),
      m_watch(std::make_shared<ConnectionWatch>())
{
    // The raw value is passed on because setTimeouts() bounds each of the three itself.
    setTimeouts({timeoutSeconds, timeoutSeconds, timeoutSeconds});
}

Association::~Association()
{
    // The order counts: the abort needs the Scu and the watch, the watchdog has to be joined
    // before its std::thread member is destroyed, and m_scu, declared first, would otherwise be
    // the last member to go.
    abort();
    stopWatchdog();
    m_scu.reset();
}

void Association::offer(const PresentationContext& context)
{
    // The position in this list is the index that acceptedOffer() takes, and the list is kept from
    // one open() to the next.
    m_contexts.append(context);
}

void Association::setTimeouts(const AssociationTimeouts& timeouts)
{
    m_timeouts = {boundedTimeout(timeouts.connectSeconds), boundedTimeout(timeouts.associationSeconds),
                  boundedTimeout(timeouts.responseSeconds)};
}

void Association::setPeerName(const QString& name)
{
    m_peerName = name.trimmed();
}

void Association::setTotalTimeLimit(int seconds)
{
    m_totalLimit = qMax(0, seconds);
}

bool Association::refuse(AssociationFailure kind, const QString& reason)
{
    // Kind and text are set together so that they describe the same failure. The result is false
    // without exception, which lets callers write "return refuse(...)".
    m_failure = kind;
    m_error = oneLine(reason);
    return false;
}

// The peer as the messages name it: "PACS", or "对方" when unnamed.
QString Association::who() const
{
    return m_peerName.isEmpty() ? QStringLiteral("对方") : m_peerName;
}

// The peer's address inside a message: "PACS（127.0.0.1:104）", or
// " 127.0.0.1:104 " when unnamed (the space after left out before a
// punctuation mark).
QString Association::where(bool spaceAfter) const
{
    const QString address = QStringLiteral("%1:%2").arg(m_peer.host).arg(m_peer.port);
    if (!m_peerName.isEmpty())
        return QStringLiteral("%1（%2）").arg(m_peerName, address);
    return QLatin1Char(' ') + address + (spaceAfter ? QStringLiteral(" ") : QString());
}

void Association::interrupt()
{
    std::lock_guard lock(m_watch->mutex);
    // The flag and the socket are handled under one lock, so no connection slips through: either
    // the socket is already here and is shut down now, or createConnection() finds the flag when
    // it stores one. Nothing sets the flag back to false.
    m_watch->interrupted = true;
    if (m_watch->socket >= 0)
        shutdown(m_watch->socket, SHUT_RDWR);
    m_watch->lookupDone.notify_all();
}

bool Association::wasInterrupted() const
{
    std::lock_guard lock(m_watch->mutex);
    return m_watch->interrupted;
}

bool Association::isOpen() const
{
    return m_scu->isConnected();
}

bool Association::timeLimitReached() const
{
    std::lock_guard lock(m_watch->mutex);
    return m_watch->cutOff;
}

// IPv4 only: DCMTK takes the peer as "HOST:PORT". A name lookup runs on a
// thread of its own so that a resolver that does not answer costs at most
// the connection timeout, and an interrupt() ends the wait at once; the
// thread finishes by itself later.
bool Association::resolveHost(QString* address)
{
    const QByteArray host = m_peer.host.toUtf8();
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    // First try the text as a numeric address, which needs no resolver; a dotted address is
    // therefore settled at once, without a thread.
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    // The cast holds because both lookups ask for AF_INET only. It captures nothing, so the lookup
    // thread can take a copy. When a name has several addresses, the first one is used.
    auto firstAddress = [](addrinfo* list) {
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        return QString::fromLatin1(text);
    };
    if (getaddrinfo(host.constData(), nullptr, &hints, &found) == 0 && found) {
        *address = firstAddress(found);
        freeaddrinfo(found);
        return true;
    }
    // A host name cannot contain a colon, so this is refused before a lookup is started.
    if (m_peer.host.contains(QLatin1Char(':')))
        return refuse(AssociationFailure::Settings,
                      QStringLiteral("%1地址“%2”是 IPv6 地址，只支持 IPv4").arg(who(), m_peer.host));

    // Written by the lookup thread under the watch's mutex.
    struct Lookup {
        bool finished = false;
        int status = 0;
        QString address;
    };
    // Shared, because after a timeout or an interrupt this function returns while the thread may
    // still be running and will write its result later.
    auto lookup = std::make_shared<Lookup>();
    try {
        // The captures are copies and shared pointers, never `this`: the thread is detached and
        // may outlive the Association.
        std::thread([watch = m_watch, lookup, host, firstAddress] {
            addrinfo hints {};
            hints.ai_family = AF_INET;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* list = nullptr;
            const int status = getaddrinfo(host.constData(), nullptr, &hints, &list);
            QString address;
            if (status == 0 && list)
                address = firstAddress(list);
            if (list)
                freeaddrinfo(list);
            // Locked only once getaddrinfo() is done; a slow resolver must not keep the mutex from
            // interrupt() or the watchdog.
            std::lock_guard lock(watch->mutex);
            lookup->finished = true;
            // A lookup that succeeds but yields no address text counts as EAI_NONAME, so status 0
            // guarantees that the address is not empty.
            lookup->status = (status == 0 && !address.isEmpty()) ? 0 : (status ? status : EAI_NONAME);
            lookup->address = address;
            watch->lookupDone.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return refuse(AssociationFailure::Connection,
                      QStringLiteral("无法解析%1主机 %2（系统资源不足）").arg(m_peerName, m_peer.host));
    }
    const int seconds = m_timeouts.connectSeconds;
    std::unique_lock lock(m_watch->mutex);
    // The condition is tested before sleeping and after each wake-up, so a lookup that finished
    // before the wait began is not missed. The mutex is free during the wait, which lets the
    // thread store its result.
    const bool ended = m_watch->lookupDone.wait_for(lock, std::chrono::seconds(seconds),
                                                    [&] { return lookup->finished || m_watch->interrupted; });
    // Must come before the status test: when an interrupt ends the wait, the lookup may be
    // unfinished, with status still 0 and an empty address, and would pass for a success.
    if (m_watch->interrupted) {
        lock.unlock();
        return refuse(AssociationFailure::Interrupted, QStringLiteral("与%1的连接已中断").arg(where()));
    }
    if (!ended)
        return refuse(AssociationFailure::Connection,
                      QStringLiteral("解析%1主机名 %2 超时（%3 秒）").arg(m_peerName, m_peer.host).arg(seconds));
    if (lookup->status != 0)
        return refuse(AssociationFailure::Connection, QStringLiteral("找不到%1主机 %2").arg(m_peerName, m_peer.host));
    *address = lookup->address;
    return true;
}

bool Association::open()
{
    if (isOpen())
        return refuse(AssociationFailure::Other, QStringLiteral("连接已经建立"));
    m_error.clear();
    m_failure = AssociationFailure::None;
    {
        // Clears what an earlier open() left behind. `interrupted` is left alone on purpose, so an
        // interrupted association stays refused further down.
        std::lock_guard lock(m_watch->mutex);
        m_watch->cutOff = false;
        m_watch->firstBytes.clear();
    }
    QString why;
    if (!prepareDcmtk(&why))
        return refuse(AssociationFailure::Other, why);
    const QString titleRule = QStringLiteral("（1 到 16 个可打印 ASCII 字符，不含反斜杠）");
    if (!isValidAeTitle(m_ownAeTitle))
        return refuse(AssociationFailure::Settings, QStringLiteral("本机 AE 名称“%1”无效").arg(m_ownAeTitle) + titleRule);
    if (!isValidAeTitle(m_peer.aeTitle))
        return refuse(AssociationFailure::Settings,
                      QStringLiteral("%1 AE 名称“%2”无效").arg(who(), m_peer.aeTitle) + titleRule);
    if (m_peer.host.trimmed().isEmpty() || m_peer.host.size() > 255)
        return refuse(AssociationFailure::Settings, QStringLiteral("没有填写%1的主机地址").arg(who()));
    // The range also protects the cast to Uint16 below, which would turn 65537 into port 1.
    if (m_peer.port < 1 || m_peer.port > 65535)
        return refuse(AssociationFailure::Settings, QStringLiteral("%1端口 %2 无效（1 到 65535）").arg(who()).arg(m_peer.port));
    if (m_contexts.isEmpty())
        return refuse(AssociationFailure::Settings, QStringLiteral("没有要请求的 DICOM 服务"));
    if (wasInterrupted())
        return refuse(AssociationFailure::Interrupted, QStringLiteral("与%1的连接已中断").arg(where()));

    // A thread from an earlier open() is kept, and startWatchdog() then leaves its deadline as it
    // was; the disarm removes that leftover before a new one may be set.
    startWatchdog();
    disarmWatchdog();
    m_end.reset();
    if (m_totalLimit > 0) {
        // The clock starts before the host name lookup: with a limit of 60 s and a lookup of 8 s,
        // 52 s remain for everything else.
        m_end = std::chrono::steady_clock::now() + std::chrono::seconds(m_totalLimit);
        armWatchdog(*m_end);
    }

    // Changes no wait by itself; it is the number that describe() quotes in a timeout message, so
    // it is updated before each phase.
    m_waitSeconds = m_timeouts.connectSeconds;
    QString address;
    if (!resolveHost(&address))
        return false;

    m_scu->setAETitle(m_ownAeTitle.toLatin1().constData());
    m_scu->setPeerAETitle(m_peer.aeTitle.toLatin1().constData());
    // The resolved numeric address is passed, not the name, so DCMTK has no lookup of its own to
    // do that the timeout above would not cover.
    m_scu->setPeerHostName(address.toLatin1().constData());
    m_scu->setPeerPort(Uint16(m_peer.port));
    m_scu->setConnectionTimeout(m_timeouts.connectSeconds);
    m_scu->setACSETimeout(Uint32(m_timeouts.associationSeconds));
    // DcmSCU applies the DIMSE timeout only in non-blocking mode.
    m_scu->setDIMSEBlockingMode(DIMSE_NONBLOCKING);
    m_scu->setDIMSETimeout(Uint32(m_timeouts.responseSeconds));
    // Without this, opening again would add the contexts a second time and the IDs worked out in
    // acceptedOffer() would no longer fit.
    m_scu->clearContexts();
    for (const PresentationContext& context : m_contexts) {
        OFList<OFString> syntaxes;
        // acceptedOffer() tests against this same pair when the list is empty, so a change to the
        // defaults belongs in both places.
        if (context.transferSyntaxes.isEmpty()) {
            syntaxes.push_back(uid::kExplicitLittleEndian);
            syntaxes.push_back(uid::kImplicitLittleEndian);
        }
        for (const QByteArray& syntax : context.transferSyntaxes)
            syntaxes.push_back(syntax.constData());
        m_scu->addPresentationContext(context.abstractSyntax.constData(), syntaxes);
    }

    OFCondition condition = m_scu->initNetwork();
    // The layer needs the network that initNetwork() creates, and it must be in place before
    // negotiation opens the connection, or neither the watchdog nor interrupt() would have a
    // socket to shut down.
    if (condition.good())
        condition = m_scu->watchConnection(m_watch);
    if (condition.bad())
        return refuse(AssociationFailure::Other, QStringLiteral("无法准备 DICOM 连接：") + QString::fromLocal8Bit(condition.text()));
    m_waitSeconds = m_timeouts.associationSeconds;
    condition = m_scu->negotiateAssociation();
    if (condition.bad()) {
        // The result of refuse() is not returned directly because abort() still has to run: even
        // when no association came about, it closes the duplicate socket. It sets no error, so the
        // reason recorded here stays.
        refuse(kindOf(condition), describe(condition));
        abort();
        return false;
    }
    m_waitSeconds = m_timeouts.responseSeconds;
    return true;
}

T_ASC_PresentationContextID Association::acceptedContext(const QByteArray& abstractSyntax)
{
    // 0 can stand for "none" because presentation context IDs are odd numbers from 1 to 255.
    if (!isOpen())
        return 0;
    return m_scu->findPresentationContextID(abstractSyntax.constData(), "");
}

// DcmSCU numbers the contexts it proposes 1, 3, 5, ... in the order they
// were added, which is the order offered.
std::optional<AcceptedContext> Association::acceptedOffer(int index)
{
    // The ID is a single byte: index 127 gives 255, the last valid one, while 128 would give 257
    // and wrap round to 1, another context's ID.
    if (!isOpen() || index < 0 || index >= m_contexts.size() || index >= 128)
        return std::nullopt;
    const auto id = T_ASC_PresentationContextID(1 + 2 * index);
    OFString abstractSyntax, transferSyntax;
    m_scu->acceptedOn(id, &abstractSyntax, &transferSyntax);
    const PresentationContext& offered = m_contexts[index];
    // The comparison also guards the numbering: if an ID belonged to another context, the answer
    // is nullopt and not an ID for the wrong service.
    if (transferSyntax.empty() || abstractSyntax != offered.abstractSyntax.constData())
        return std::nullopt;
    const QByteArray accepted(transferSyntax.c_str());
    // A peer that answers with a transfer syntax it was not offered is treated as if it had
    // refused the context, so a caller never has to encode in one it did not ask for.
    const bool wasOffered = offered.transferSyntaxes.isEmpty()
                                ? accepted == uid::kExplicitLittleEndian || accepted == uid::kImplicitLittleEndian
                                : offered.transferSyntaxes.contains(accepted);
    if (!wasOffered)
        return std::nullopt;
    return AcceptedContext {id, accepted};
}

AssociationFailure Association::kindOf(const OFCondition& condition) const
{
    // Asked first because an interrupt shuts the socket down, and DCMTK then reports an ordinary
    // network error. A passed time limit has no kind of its own and normally ends up as
    // Connection.
    if (wasInterrupted())
        return AssociationFailure::Interrupted;
    if (condition == DUL_ASSOCIATIONREJECTED)
        return AssociationFailure::Rejected;
    if (condition == NET_EC_NoAcceptablePresentationContexts)
        return AssociationFailure::NoService;
    return AssociationFailure::Connection;
}

QString Association::describe(const OFCondition& condition) const
{
    if (wasInterrupted())
        return QStringLiteral("与%1的连接已中断").arg(where());
    // Like an interrupt, the watchdog's cut shows up as a lost connection, so our own doing is
    // ruled out before the condition is read as the peer's.
    if (timeLimitReached())
        return QStringLiteral("与%1的通信超过 %2 秒仍未结束，已中断").arg(where()).arg(m_totalLimit);
    const QString text = oneLine(QString::fromLocal8Bit(condition.text()));
    const QString lower = text.toLower();

    if (condition == DUL_ASSOCIATIONREJECTED) {
        // A-ASSOCIATE-RJ: type 3, reserved, length (4), reserved, result,
        // source, reason.
        QByteArray first;
        {
            // Copied under the lock, since the connection's read() appends to it.
            std::lock_guard lock(m_watch->mutex);
            first = m_watch->firstBytes;
        }
        // With fewer than ten bytes, or another PDU type in front, the fields below cannot be
        // read, so the message gives no reason.
        if (first.size() < 10 || first[0] != 0x03)
            return QStringLiteral("%1拒绝了连接").arg(who());
        const int result = quint8(first[7]);
        // Source and reason are packed into one number, as DCMTK's constants are: source 1 with
        // reason 7 gives 0x0107, the called AE title not recognized. quint8 keeps bytes from 0x80
        // up from turning negative.
        const int reason = (quint8(first[8]) << 8) | quint8(first[9]);
        switch (reason) {
        case ASC_REASON_SU_CALLEDAETITLENOTRECOGNIZED:
            return QStringLiteral("%1拒绝了连接：不认识被叫 AE 名称“%2”").arg(who(), m_peer.aeTitle);
        case ASC_REASON_SU_CALLINGAETITLENOTRECOGNIZED:
            return QStringLiteral("%1拒绝了连接：不接受本机 AE 名称“%2”").arg(who(), m_ownAeTitle);
        case ASC_REASON_SU_APPCONTEXTNAMENOTSUPPORTED:
            return QStringLiteral("%1拒绝了连接：不支持 DICOM 应用上下文").arg(who());
        case ASC_REASON_SP_PRES_TEMPORARYCONGESTION:
            return QStringLiteral("%1拒绝了连接：暂时繁忙，请稍后再试").arg(who());
        case ASC_REASON_SP_PRES_LOCALLIMITEXCEEDED:
            return QStringLiteral("%1拒绝了连接：连接数已满，请稍后再试").arg(who());
        case ASC_REASON_SP_ACSE_PROTOCOLVERSIONNOTSUPPORTED:
            return QStringLiteral("%1拒绝了连接：不支持此协议版本").arg(who());
        default:
            return result == ASC_RESULT_REJECTEDTRANSIENT ? QStringLiteral("%1暂时拒绝了连接，请稍后再试").arg(who())
                                                          : QStringLiteral("%1拒绝了连接（未说明原因）").arg(who());
        }
    }
    // One code covers every failed TCP connect, so the cause can only be told from the text.
    if (condition.module() == OFM_dcmnet && condition.code() == DULC_TCPINITERROR) {
        if (lower.contains(QLatin1String("refused")))
            return QStringLiteral("无法连接%1：连接被拒绝（该端口上没有 DICOM 服务）").arg(where(false));
        // Quotes connectSeconds and not m_waitSeconds, because open() has already moved the latter
        // on to the association timeout when DCMTK connects.
        if (lower.contains(QLatin1String("timed out")) || lower.contains(QLatin1String("timeout"))
            || lower.contains(QLatin1String("in progress")))
            return QStringLiteral("连接%1超时（%2 秒内没有应答）").arg(where()).arg(m_timeouts.connectSeconds);
        if (lower.contains(QLatin1String("unreachable")))
            return QStringLiteral("无法连接%1：网络不通").arg(where(false));
        QString detail = text;
        // Only the part after the first colon, the cause, is kept; a text without a colon is shown
        // whole.
        const int colon = detail.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            detail = detail.mid(colon + 1).trimmed();
        return QStringLiteral("无法连接%1：%2").arg(where(false), detail);
    }
    // From here on words in the text back up the exact conditions, and the first match wins: a
    // text with both "timeout" and "abort" is reported as a timeout.
    if (condition == DUL_READTIMEOUT || condition == DIMSE_NODATAAVAILABLE || lower.contains(QLatin1String("timeout")))
        return QStringLiteral("等待%1应答超时（%2 秒）").arg(where()).arg(m_waitSeconds);
    if (condition == DUL_PEERABORTEDASSOCIATION || lower.contains(QLatin1String("abort")))
        return QStringLiteral("%1中止了连接").arg(who());
    if (condition == DUL_NETWORKCLOSED || condition == DUL_PEERREQUESTEDRELEASE || lower.contains(QLatin1String("closed")))
        return QStringLiteral("%1断开了连接").arg(who());
    if (condition == NET_EC_NoAcceptablePresentationContexts)
        return QStringLiteral("%1不提供所请求的 DICOM 服务").arg(who());
    // Placed late because the test for "PDU" is broad: a timeout or a closed connection whose text
    // mentions a PDU has already been named above.
    if (condition == DUL_ILLEGALPDU || condition == DUL_ILLEGALPDULENGTH || condition == DUL_UNEXPECTEDPDU
        || condition == DUL_UNSUPPORTEDPEERPROTOCOL || condition == DIMSE_PARSEFAILED || condition == DIMSE_BADDATA
        || condition == DIMSE_BADMESSAGE || condition == DIMSE_UNEXPECTEDPDVTYPE || condition == DIMSE_BADCOMMANDTYPE
        || condition == DIMSE_READPDVFAILED || condition == DIMSE_RECEIVEFAILED || condition.module() == OFM_dcmdata
        || text.contains(QLatin1String("PDU")))
        return QStringLiteral("%1的应答不符合 DICOM 协议（%2）").arg(who(), text);
    return QStringLiteral("与%1的 DICOM 通信失败：%2").arg(where(), text);
}

QString Association::failure(const OFCondition& condition)
{
    // The reason is worked out before the abort, while m_waitSeconds and the watch still describe
    // the exchange that failed.
    refuse(kindOf(condition), describe(condition));
    abort();
    return m_error;
}

QString Association::failure(const QString& reason)
{
    refuse(AssociationFailure::Other, reason);
    abort();
    return m_error;
}

void Association::release()
{
    if (isOpen()) {
        // The peer has the association timeout to confirm, then the socket
        // is cut.
        m_waitSeconds = m_timeouts.associationSeconds;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_waitSeconds);
        // The earlier end counts: with 10 s to confirm but 4 s left of the total limit, the socket
        // is cut after 4 s.
        if (m_end && *m_end < deadline)
            deadline = *m_end;
        armWatchdog(deadline);
        // A release that fails, or that leaves the association up, is finished by an abort, so the
        // Scu is not left connected.
        if (m_scu->releaseAssociation().bad() || isOpen())
            m_scu->abortAssociation();
        // Otherwise the deadline could pass after an orderly release and mark the association as
        // cut off.
        disarmWatchdog();
    }
    m_watch->closeSocket();
}

void Association::abort()
{
    if (isOpen()) {
        // DCMTK waits for the peer to close after sending A-ABORT, up to the
        // timeout; a peer that stopped answering would cost it all. With
        // our reading side shut, the wait ends at once and the A-ABORT
        // still goes out.
        {
            std::lock_guard lock(m_watch->mutex);
            if (m_watch->socket >= 0)
                shutdown(m_watch->socket, SHUT_RD);
        }
        m_scu->abortAssociation();
    }
    // Runs whether or not an association was open. An open duplicate would keep the socket alive
    // in the kernel even after DCMTK closed its own descriptor.
    m_watch->closeSocket();
}

void Association::startWatchdog()
{
    if (m_watchdog.joinable())
        return;
    {
        std::lock_guard lock(m_watch->mutex);
        m_watch->stop = false;
        m_watch->deadline.reset();
    }
    // Takes the shared watch and not `this`. The mutex is held throughout except inside the waits,
    // so each decision is made on one consistent state.
    m_watchdog = std::thread([watch = m_watch] {
        std::unique_lock lock(watch->mutex);
        while (!watch->stop) {
            if (!watch->deadline) {
                watch->wake.wait(lock);
                continue;
            }
            // The deadline is read afresh after every wake-up, so a new one, an earlier one or a
            // spurious wake-up needs no special handling.
            if (std::chrono::steady_clock::now() < *watch->deadline) {
                watch->wake.wait_until(lock, *watch->deadline);
                continue;
            }
            // Shutting the socket down ends every read and write on it.
            // Without a socket yet, the layer cuts it off when it has one.
            watch->cutOff = true;
            if (watch->socket >= 0)
                shutdown(watch->socket, SHUT_RDWR);
            // A deadline fires once; left in place, it would already be past on the next turn and
            // the loop would spin.
            watch->deadline.reset();
        }
    });
}

void Association::armWatchdog(std::chrono::steady_clock::time_point deadline)
{
    std::lock_guard lock(m_watch->mutex);
    m_watch->deadline = deadline;
    // Needed because the thread may be asleep without a deadline, or until a later one than this.
    m_watch->wake.notify_all();
}

void Association::disarmWatchdog()
{
    std::lock_guard lock(m_watch->mutex);
    // No wake-up is needed: at the old time the thread finds no deadline and goes back to sleep.
    m_watch->deadline.reset();
}

void Association::stopWatchdog()
{
    {
        std::lock_guard lock(m_watch->mutex);
        // Set under the mutex so that it cannot fall between the thread's test of `stop` and its
        // wait, where the wake-up would be lost. The block ends before join(), since the thread
        // needs the mutex to leave its wait.
        m_watch->stop = true;
        m_watch->wake.notify_all();
    }
    if (m_watchdog.joinable())
        m_watchdog.join();
}

} // namespace wolan::dicom
