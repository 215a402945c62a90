#pragma once
// Worklist providers for tests and benchmarks.
//
// WorklistPeer runs DCMTK's own Modality Worklist SCP, `wlmscpfs`, as a
// child process on a free port (checked free on 127.0.0.1; wlmscpfs itself
// listens on every interface), with a worklist folder of its own under
// /tmp: <folder>/<AE TITLE>/ holds a "lockfile" and one "*.wl" file per
// scheduled step, made by `dump2dcm` from dump text the test writes.
// dump2dcm copies the bytes between "[" and the last "]" of a line as they
// are, so a dump may carry UTF-8 or GB18030 text (write the dump's bytes in
// the character set its (0008,0005) line names; a GB18030 character whose
// second byte is '\' or ']' passes unchanged). wlmscpfs runs with
// --keep-char-set, so answers carry the file's (0008,0005) and bytes, with
// --disable-file-reject, so that files leaving fields out are served too,
// and in single-process mode. The server is stopped (SIGTERM, then SIGKILL) and
// its folder removed when the object goes.
//
// RawDicomPeer is a small hand-written peer on a socket of its own, for the
// answers no real server gives: silence, garbage instead of an association
// answer, or an accepted association whose C-FIND answers carry the
// datasets the test supplies (bytes, in implicit VR little endian, possibly
// broken), each with the status the test gives, then a final success.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcostrmb.h>
#include <dcmtk/dcmdata/dcwcache.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "dicom/dicom_peer.h"
#include "loopback_port.h"
#include "server_process.h"

namespace wolan::test {

// One scheduled procedure step as a worklist file holds it. Every value is
// bytes as the file stores them (in the set `charset` names); an empty
// value is written as an empty element, except where noted.
struct ScheduledStep {
    QByteArray charset = "ISO_IR 192"; // (0008,0005); empty: no element
    QByteArray patientName;            // (0010,0010)
    QByteArray patientId;              // (0010,0020)
    QByteArray birthDate;              // (0010,0030) YYYYMMDD
    QByteArray sex;                    // (0010,0040)
    QByteArray accessionNumber;        // (0008,0050)
    QByteArray studyInstanceUid;       // (0020,000D)
    QByteArray requestedProcedure;     // (0032,1060); empty: no element
    QByteArray referringPhysician;     // (0008,0090)
    QByteArray requestingService;      // (0032,1033); empty: no element
    QByteArray modality = "US";        // (0008,0060) in the step
    QByteArray stationAeTitle;         // (0040,0001) in the step
    QByteArray date;                   // (0040,0002) YYYYMMDD
    QByteArray time;                   // (0040,0003) HHMMSS
    QByteArray stepDescription;        // (0040,0007); empty: no element
    QByteArray stepId = "SPS1";        // (0040,0009)
};

// The dump text of `step`, for dump2dcm.
inline QByteArray dumpOf(const ScheduledStep& step)
{
    QByteArray dump;
    auto line = [&dump](const char* tag, const char* vr, const QByteArray& value, bool always = true) {
        if (!always && value.isEmpty())
            return;
        dump += QByteArray(tag) + ' ' + vr + " [" + value + "]\n";
    };
    line("(0008,0005)", "CS", step.charset, false);
    line("(0008,0050)", "SH", step.accessionNumber);
    line("(0008,0090)", "PN", step.referringPhysician);
    line("(0010,0010)", "PN", step.patientName);
    line("(0010,0020)", "LO", step.patientId);
    line("(0010,0030)", "DA", step.birthDate);
    line("(0010,0040)", "CS", step.sex);
    line("(0020,000d)", "UI", step.studyInstanceUid);
    line("(0032,1033)", "LO", step.requestingService, false);
    line("(0032,1060)", "LO", step.requestedProcedure, false);
    dump += "(0040,0100) SQ\n(fffe,e000) -\n";
    line("(0008,0060)", "CS", step.modality);
    line("(0040,0001)", "AE", step.stationAeTitle);
    line("(0040,0002)", "DA", step.date);
    line("(0040,0003)", "TM", step.time);
    line("(0040,0007)", "LO", step.stepDescription, false);
    line("(0040,0009)", "SH", step.stepId);
    dump += "(fffe,e00d) -\n(fffe,e0dd) -\n";
    line("(0040,1001)", "SH", "RP" + step.stepId);
    return dump;
}

struct WorklistPeerOptions {
    QString aeTitle = QStringLiteral("WLPROVIDER");
    int sleepBeforeFind = 0; // seconds wlmscpfs sleeps before answering a C-FIND
    QStringList extraArguments;
    // false: wlmscpfs's own default, answers without (0008,0005) whatever
    // the file holds.
    bool keepCharset = true;
};

class WorklistPeer {
public:
    using Options = WorklistPeerOptions;

    WorklistPeer() = default;
    ~WorklistPeer() { stop(); }
    WorklistPeer(const WorklistPeer&) = delete;
    WorklistPeer& operator=(const WorklistPeer&) = delete;

    // The folder, before start(); add() also works while it runs.
    bool prepare(const Options& options = {})
    {
        if (m_dir)
            return true;
        m_options = options;
        m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/wolan-wl-XXXXXX"));
        if (!m_dir->isValid())
            return fail(QStringLiteral("no temporary folder: ") + m_dir->errorString());
        if (!QDir().mkpath(aeFolder()))
            return fail(QStringLiteral("cannot make ") + aeFolder());
        QFile lock(aeFolder() + QStringLiteral("/lockfile"));
        if (!lock.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write the lockfile"));
        return true;
    }

    // Writes `dump` as <name>.dump and makes <name>.wl from it.
    bool addDump(const QByteArray& dump, const QString& name)
    {
        if (!prepare(m_options))
            return false;
        const QString dumpPath = m_dir->path() + QStringLiteral("/") + name + QStringLiteral(".dump");
        QFile file(dumpPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(dump) != dump.size())
            return fail(QStringLiteral("cannot write ") + dumpPath);
        file.close();
        const QString target = aeFolder() + QLatin1Char('/') + name + QStringLiteral(".wl");
        QProcess process;
        process.start(QStringLiteral("dump2dcm"),
                      {QStringLiteral("-q"), QStringLiteral("+te"), QStringLiteral("-g"), dumpPath, target});
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return fail(QStringLiteral("dump2dcm failed for %1: %2").arg(name, QString::fromLocal8Bit(process.readAllStandardError())));
        return true;
    }

    bool add(const ScheduledStep& step, const QString& name) { return addDump(dumpOf(step), name); }

    // Starts wlmscpfs and waits (at most 15 s) until it accepts connections.
    bool start(const Options& options = {})
    {
        if (!prepare(options))
            return false;
        if (m_process)
            return fail(QStringLiteral("already running"));
        for (int attempt = 0; attempt < 5; ++attempt) {
            m_port = freeLoopbackPort();
            if (m_port == 0)
                return fail(QStringLiteral("no free port on 127.0.0.1"));
            m_process = std::make_unique<QProcess>();
            m_process->setWorkingDirectory(m_dir->path());
            m_process->setProcessChannelMode(QProcess::MergedChannels);
            m_process->setStandardOutputFile(logPath(), QIODevice::Append);
            // Single process, the files' character sets kept, no host
            // lookups, incomplete files served too (tests leave fields out).
            QStringList arguments {QStringLiteral("-s"), QStringLiteral("-dhl"), QStringLiteral("-dfr"),
                                   QStringLiteral("-dfp"), m_dir->path()};
            if (m_options.keepCharset)
                arguments << QStringLiteral("-csk");
            if (m_options.sleepBeforeFind > 0)
                arguments << QStringLiteral("--sleep-before") << QString::number(m_options.sleepBeforeFind);
            arguments << m_options.extraArguments << QString::number(m_port);
            m_process->start(QStringLiteral("wlmscpfs"), arguments);
            if (!m_process->waitForStarted(10000)) {
                m_process.reset();
                return fail(QStringLiteral("wlmscpfs did not start (package dcmtk)"));
            }
            for (int waited = 0; waited < 15000; waited += 50) {
                if (m_process->state() != QProcess::Running)
                    break;
                if (acceptsConnections(m_port))
                    return true;
                QThread::msleep(50);
            }
            stop(); // the port was taken, or it did not come up: another port
        }
        return fail(QStringLiteral("wlmscpfs did not accept connections\n") + log());
    }

    void stop()
    {
        stopServerProcess(m_process, 5000);
    }

    bool isRunning() const { return m_process && m_process->state() == QProcess::Running; }
    int port() const { return m_port; }
    QString aeTitle() const { return m_options.aeTitle; }
    dicom::Peer peer() const { return {m_options.aeTitle, QStringLiteral("127.0.0.1"), m_port}; }
    QString folder() const { return m_dir ? m_dir->path() : QString(); }
    const QString& error() const { return m_error; }
    QString log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().right(4000)) : QString();
    }

private:
    QString aeFolder() const { return m_dir->path() + QLatin1Char('/') + m_options.aeTitle; }
    QString logPath() const { return m_dir->path() + QStringLiteral("/wlmscpfs.log"); }
    bool fail(const QString& message)
    {
        m_error = message;
        return false;
    }

    Options m_options;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
};

// A port on 127.0.0.1 that never completes a connection: it listens with
// a backlog of none and its one place is taken by a connection of its own,
// so the kernel drops further connection requests, as an unreachable host
// does. Connecting there ends only by the caller's timeout.
class UnansweredPort {
public:
    UnansweredPort()
    {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || listen(m_listen, 0) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_filler < 0 || ::connect(m_filler, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            m_port = 0;
    }
    ~UnansweredPort()
    {
        if (m_filler >= 0)
            close(m_filler);
        if (m_listen >= 0)
            close(m_listen);
    }
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;

    int port() const { return m_port; } // 0: could not be set up
    dicom::Peer peer() const { return {QStringLiteral("UNANSWERED"), QStringLiteral("127.0.0.1"), m_port}; }

private:
    int m_listen = -1;
    int m_filler = -1;
    int m_port = 0;
};

// A dataset as bytes in implicit VR little endian (the transfer syntax
// RawDicomPeer accepts), for RawDicomPeer's answers.
inline QByteArray implicitLittleEndian(DcmDataset& dataset)
{
    dataset.chooseRepresentation(EXS_LittleEndianImplicit, nullptr);
    const Uint32 length = dataset.calcElementLength(EXS_LittleEndianImplicit, EET_ExplicitLength);
    QByteArray bytes(qsizetype(length) + 1024, '\0');
    DcmOutputBufferStream stream(bytes.data(), offile_off_t(bytes.size()));
    DcmWriteCache cache;
    dataset.transferInit();
    const OFCondition condition =
        dataset.write(stream, EXS_LittleEndianImplicit, EET_ExplicitLength, &cache, EGL_recalcGL, EPD_noChange);
    dataset.transferEnd();
    if (condition.bad())
        return QByteArray();
    void* written = nullptr;
    offile_off_t size = 0;
    stream.flushBuffer(written, size);
    bytes.truncate(qsizetype(size));
    return bytes;
}

class RawDicomPeer {
public:
    enum class Mode {
        Silent,  // accepts the connection, reads, never answers
        Garbage, // answers the association request with bytes that are no PDU, then closes
        Answers, // accepts the association; answers a C-FIND with the given answers, then success
    };
    struct Answer {
        quint16 status = 0xFF00;
        QByteArray dataset; // implicit VR little endian; empty: no dataset
    };

    explicit RawDicomPeer(Mode mode, QList<Answer> answers = {}) : m_mode(mode), m_answers(std::move(answers)) {}
    ~RawDicomPeer() { stop(); }
    RawDicomPeer(const RawDicomPeer&) = delete;
    RawDicomPeer& operator=(const RawDicomPeer&) = delete;

    bool start()
    {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listen < 0)
            return false;
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listen, 8) != 0
            || getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
        return true;
    }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            close(m_listen);
        m_listen = -1;
    }

    int port() const { return m_port; }
    dicom::Peer peer(const QString& aeTitle = QStringLiteral("RAWPEER")) const
    {
        return {aeTitle, QStringLiteral("127.0.0.1"), m_port};
    }
    int connections() const { return m_connections; }

private:
    static void put16(QByteArray& out, quint16 v)
    {
        out += char(v >> 8);
        out += char(v & 0xff);
    }
    static void put32(QByteArray& out, quint32 v)
    {
        put16(out, quint16(v >> 16));
        put16(out, quint16(v & 0xffff));
    }
    static void le16(QByteArray& out, quint16 v)
    {
        out += char(v & 0xff);
        out += char(v >> 8);
    }
    static void le32(QByteArray& out, quint32 v)
    {
        le16(out, quint16(v & 0xffff));
        le16(out, quint16(v >> 16));
    }
    static QByteArray pdu(quint8 type, const QByteArray& body)
    {
        QByteArray out;
        out += char(type);
        out += '\0';
        put32(out, quint32(body.size()));
        return out + body;
    }
    static QByteArray item(quint8 type, const QByteArray& body)
    {
        QByteArray out;
        out += char(type);
        out += '\0';
        put16(out, quint16(body.size()));
        return out + body;
    }
    static QByteArray element(quint16 group, quint16 elementNumber, const QByteArray& value)
    {
        QByteArray out;
        le16(out, group);
        le16(out, elementNumber);
        le32(out, quint32(value.size()));
        return out + value;
    }
    static QByteArray us(quint16 v)
    {
        QByteArray out;
        le16(out, v);
        return out;
    }

    // Waits for readable data up to 100 ms at a time, until stopped.
    bool readExactly(int fd, char* data, size_t size)
    {
        size_t got = 0;
        while (got < size) {
            if (m_stop)
                return false;
            pollfd p {fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = ::read(fd, data + got, size - got);
            if (n <= 0)
                return false;
            got += size_t(n);
        }
        return true;
    }

    bool readPdu(int fd, quint8* type, QByteArray* body)
    {
        unsigned char head[6];
        if (!readExactly(fd, reinterpret_cast<char*>(head), 6))
            return false;
        *type = head[0];
        const quint32 length = (quint32(head[2]) << 24) | (quint32(head[3]) << 16) | (quint32(head[4]) << 8) | head[5];
        if (length > 1u << 24)
            return false;
        body->resize(qsizetype(length));
        return length == 0 || readExactly(fd, body->data(), length);
    }

    static bool writeAll(int fd, const QByteArray& bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    void serve()
    {
        while (!m_stop) {
            pollfd p {m_listen, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++m_connections;
            converse(fd);
            close(fd);
        }
    }

    void converse(int fd)
    {
        quint8 type = 0;
        QByteArray body;
        if (m_mode == Mode::Silent) {
            while (!m_stop) {
                pollfd p {fd, POLLIN, 0};
                if (poll(&p, 1, 100) > 0) {
                    char buffer[4096];
                    if (::read(fd, buffer, sizeof buffer) <= 0)
                        return;
                }
            }
            return;
        }
        if (!readPdu(fd, &type, &body) || type != 0x01 || body.size() < 68)
            return;
        if (m_mode == Mode::Garbage) {
            writeAll(fd, QByteArray("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n"));
            return;
        }
        // A-ASSOCIATE-AC: every presentation context accepted with implicit
        // VR little endian.
        QByteArray ac;
        ac += body.left(68); // protocol version, reserved, called and calling AE, reserved
        ac += item(0x10, QByteArray("1.2.840.10008.3.1.1.1"));
        quint8 context = 1;
        for (qsizetype at = 68; at + 4 <= body.size();) {
            const quint8 itemType = quint8(body[at]);
            const qsizetype length = (qsizetype(quint8(body[at + 2])) << 8) | quint8(body[at + 3]);
            if (itemType == 0x20 && length >= 1 && at + 4 + length <= body.size()) {
                const quint8 id = quint8(body[at + 4]);
                context = id;
                QByteArray pc;
                pc += char(id);
                pc += '\0';
                pc += '\0'; // acceptance
                pc += '\0';
                pc += item(0x40, QByteArray("1.2.840.10008.1.2"));
                ac += item(0x21, pc);
            }
            at += 4 + length;
        }
        QByteArray user;
        QByteArray maxLength;
        put32(maxLength, 16384);
        user += item(0x51, maxLength);
        user += item(0x52, QByteArray("1.2.826.0.1.3680043.9.7156.1"));
        ac += item(0x50, user);
        if (!writeAll(fd, pdu(0x02, ac)))
            return;

        quint16 messageId = 1;
        bool commandDone = false, dataDone = false;
        while (!m_stop && readPdu(fd, &type, &body)) {
            if (type == 0x05) { // A-RELEASE-RQ
                writeAll(fd, pdu(0x06, QByteArray(4, '\0')));
                return;
            }
            if (type != 0x04)
                return;
            for (qsizetype at = 0; at + 6 <= body.size();) {
                const quint32 length = (quint32(quint8(body[at])) << 24) | (quint32(quint8(body[at + 1])) << 16)
                                       | (quint32(quint8(body[at + 2])) << 8) | quint8(body[at + 3]);
                if (length < 2 || at + 4 + qsizetype(length) > body.size())
                    return;
                const quint8 control = quint8(body[at + 5]);
                const QByteArray fragment = body.mid(at + 6, qsizetype(length) - 2);
                if (control & 1) {
                    const int found = fragment.indexOf(QByteArray("\x00\x00\x10\x01\x02\x00\x00\x00", 8));
                    if (found >= 0 && found + 10 <= fragment.size())
                        messageId = quint16(quint8(fragment[found + 8]) | (quint8(fragment[found + 9]) << 8));
                    if (control & 2)
                        commandDone = true;
                } else if (control & 2) {
                    dataDone = true;
                }
                at += 4 + qsizetype(length);
            }
            if (commandDone && dataDone) {
                commandDone = dataDone = false;
                QList<Answer> answers = m_answers;
                answers.append({0x0000, QByteArray()});
                for (const Answer& answer : answers) {
                    if (!writeAll(fd, findResponse(context, messageId, answer)))
                        return;
                }
            }
        }
    }

    static QByteArray pdv(quint8 context, quint8 control, const QByteArray& data)
    {
        QByteArray out;
        put32(out, quint32(data.size() + 2));
        out += char(context);
        out += char(control);
        return out + data;
    }

    static QByteArray findResponse(quint8 context, quint16 messageId, const Answer& answer)
    {
        QByteArray sopClass("1.2.840.10008.5.1.4.31");
        if (sopClass.size() % 2)
            sopClass += '\0'; // UIDs are padded to an even length
        QByteArray command;
        command += element(0x0000, 0x0002, sopClass);
        command += element(0x0000, 0x0100, us(0x8020));
        command += element(0x0000, 0x0120, us(messageId));
        command += element(0x0000, 0x0800, us(answer.dataset.isEmpty() ? 0x0101 : 0x0000));
        command += element(0x0000, 0x0900, us(answer.status));
        QByteArray groupLength;
        le32(groupLength, quint32(command.size()));
        command.prepend(element(0x0000, 0x0000, groupLength));
        QByteArray out = pdu(0x04, pdv(context, 0x03, command));
        if (!answer.dataset.isEmpty())
            out += pdu(0x04, pdv(context, 0x02, answer.dataset));
        return out;
    }

    Mode m_mode;
    QList<Answer> m_answers;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop {false};
    std::atomic<int> m_connections {0};
    std::thread m_thread;
};

} // namespace wolan::test
