#pragma once
// An archive for tests that files what it receives as a real one does:
// Orthanc as a child process, with a configuration of its own in a
// temporary folder (its DICOM and HTTP ports free ports of 127.0.0.1, its
// storage in the same folder, no remote access, the workstation's AE among
// its modalities with storage commitment allowed). What it holds is read
// back through its REST interface on 127.0.0.1 with a plain HTTP GET over a
// socket, so a test sees patients, studies, series and instances as the
// archive grouped them. The server is stopped and the folder removed when
// the object goes; it also dies with the test process.
#include "dicom/dicom_peer.h"
#include "loopback_port.h"
#include "server_process.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wolan::test {

class OrthancPeer {
public:
    struct Options {
        QString workstationAeTitle = QStringLiteral("WOLANWS");
        bool acceptJpeg = true; // false: JPEG transfer syntaxes refused, as an archive that cannot keep them
        // Where Orthanc reaches the workstation (its storage commitment
        // reports go there, on 127.0.0.1).
        int workstationPort = 104;
    };

    OrthancPeer() = default;
    ~OrthancPeer() { stop(); }
    OrthancPeer(const OrthancPeer&) = delete;
    OrthancPeer& operator=(const OrthancPeer&) = delete;

    static QString aeTitle() { return QStringLiteral("ORTHANC"); }

    // Starts the server on free ports and waits (bounded) until both its
    // DICOM and its HTTP side answer. False with error() set otherwise.
    bool start() { return start(Options()); }
    bool start(const Options& options)
    {
        if (m_process)
            return fail(QStringLiteral("Orthanc is running already"));
        m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/wolan-orthanc-XXXXXX"));
        if (!m_dir->isValid() || !QDir().mkpath(m_dir->path() + QStringLiteral("/storage")))
            return fail(QStringLiteral("no folder for Orthanc"));
        for (int attempt = 0; attempt < 5; ++attempt) {
            m_dicomPort = freeLoopbackPort();
            m_httpPort = freeLoopbackPort();
            if (m_dicomPort == 0 || m_httpPort == 0 || m_dicomPort == m_httpPort)
                continue;
            if (launch(options))
                return true;
        }
        return false;
    }

    bool stop()
    {
        return stopServerProcess(m_process, 10000);
    }

    dicom::Peer peer() const { return {aeTitle(), QStringLiteral("127.0.0.1"), m_dicomPort}; }
    int dicomPort() const { return m_dicomPort; }
    int httpPort() const { return m_httpPort; }
    const QString& error() const { return m_error; }
    QString log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // GET of a REST path ("/patients"); the body of a 200 answer, else an
    // empty array with error() set.
    QByteArray get(const QString& path) const
    {
        int status = 0;
        const QByteArray body = httpGet(path, &status);
        if (status != 200) {
            m_error = QStringLiteral("GET %1: status %2").arg(path).arg(status);
            return {};
        }
        return body;
    }
    QJsonValue json(const QString& path) const
    {
        const QJsonDocument document = QJsonDocument::fromJson(get(path));
        if (document.isArray())
            return document.array();
        if (document.isObject())
            return document.object();
        return {};
    }
    // The identifiers Orthanc gave what it holds.
    QStringList ids(const QString& level) const // "patients", "studies", "series", "instances"
    {
        QStringList list;
        for (const QJsonValue& v : json(QLatin1Char('/') + level).toArray())
            list << v.toString();
        return list;
    }
    int count(const QString& level) const { return int(ids(level).size()); }
    // The main tags of each patient (PatientID, PatientName, ...), as Orthanc
    // read them.
    QList<QJsonObject> patientTags() const { return mainTags(QStringLiteral("patients")); }
    QList<QJsonObject> studyTags() const { return mainTags(QStringLiteral("studies")); }
    QList<QJsonObject> mainTags(const QString& level) const
    {
        QList<QJsonObject> list;
        for (const QString& id : ids(level))
            list << json(QStringLiteral("/%1/%2").arg(level, id)).toObject().value(QStringLiteral("MainDicomTags")).toObject();
        return list;
    }
    // Every tag of one stored instance by its SOP instance UID, as Orthanc's
    // "simplified-tags" gives them (keyword to value); empty when not held.
    QJsonObject instanceTags(const QString& sopInstanceUid) const
    {
        for (const QString& id : ids(QStringLiteral("instances"))) {
            const QJsonObject tags = json(QStringLiteral("/instances/%1/simplified-tags").arg(id)).toObject();
            if (tags.value(QStringLiteral("SOPInstanceUID")).toString() == sopInstanceUid)
                return tags;
        }
        return {};
    }

private:
    QString logPath() const { return m_dir ? m_dir->path() + QStringLiteral("/orthanc.log") : QString(); }

    bool fail(const QString& message) const
    {
        m_error = message;
        return false;
    }

    bool writeConfiguration(const Options& options) const
    {
        QJsonObject modality {
            {QStringLiteral("AET"), options.workstationAeTitle},
            {QStringLiteral("Host"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("Port"), options.workstationPort},
            {QStringLiteral("AllowStorageCommitment"), true},
        };
        QJsonObject transfer {
            {QStringLiteral("JpegTransferSyntaxAccepted"), options.acceptJpeg},
        };
        QJsonObject config {
            {QStringLiteral("Name"), QStringLiteral("wolan-test-archive")},
            {QStringLiteral("StorageDirectory"), m_dir->path() + QStringLiteral("/storage")},
            {QStringLiteral("IndexDirectory"), m_dir->path() + QStringLiteral("/storage")},
            {QStringLiteral("DicomAet"), aeTitle()},
            {QStringLiteral("DicomPort"), m_dicomPort},
            {QStringLiteral("DicomCheckCalledAet"), true},
            {QStringLiteral("HttpPort"), m_httpPort},
            {QStringLiteral("HttpServerEnabled"), true},
            {QStringLiteral("RemoteAccessAllowed"), false},
            {QStringLiteral("AuthenticationEnabled"), false},
            {QStringLiteral("Plugins"), QJsonArray()},
            {QStringLiteral("DicomModalities"), QJsonObject {{QStringLiteral("workstation"), modality}}},
            {QStringLiteral("DicomAlwaysAllowStore"), true},
            {QStringLiteral("StorageCompression"), false},
            {QStringLiteral("AcceptedTransferSyntaxes"),
             options.acceptJpeg ? QJsonArray {QStringLiteral("1.2.840.10008.1.*")}
                                : QJsonArray {QStringLiteral("1.2.840.10008.1.2"), QStringLiteral("1.2.840.10008.1.2.1"),
                                              QStringLiteral("1.2.840.10008.1.2.2")}},
            {QStringLiteral("TransferSyntaxes"), transfer},
        };
        QFile file(m_dir->path() + QStringLiteral("/orthanc.json"));
        return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(config).toJson()) > 0;
    }

    bool launch(const Options& options)
    {
        if (!writeConfiguration(options))
            return fail(QStringLiteral("cannot write Orthanc's configuration"));
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setStandardOutputFile(logPath(), QIODevice::Append);
        m_process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process->start(QStringLiteral("Orthanc"), {m_dir->path() + QStringLiteral("/orthanc.json")});
        if (!m_process->waitForStarted(10000)) {
            m_process.reset();
            return fail(QStringLiteral("Orthanc did not start (is the package orthanc installed?)"));
        }
        for (int waited = 0; waited < 30000; waited += 100) {
            if (m_process->state() != QProcess::Running) {
                m_process.reset();
                return fail(QStringLiteral("Orthanc ended at once:\n%1").arg(log().right(2000)));
            }
            int status = 0;
            if (acceptsConnections(m_dicomPort) && (httpGet(QStringLiteral("/system"), &status), status == 200))
                return true;
            QThread::msleep(100);
        }
        stop();
        return fail(QStringLiteral("Orthanc did not answer within 30 s:\n%1").arg(log().right(2000)));
    }

    // One HTTP/1.0 GET to 127.0.0.1: the body, the status in `status` (0
    // when no answer came within 10 s).
    QByteArray httpGet(const QString& path, int* status) const
    {
        *status = 0;
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return {};
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(m_httpPort));
        QByteArray answer;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const QByteArray request = "GET " + path.toUtf8() + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
            if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
                for (int rounds = 0; rounds < 1000; ++rounds) {
                    pollfd p {fd, POLLIN, 0};
                    if (poll(&p, 1, 10000) <= 0)
                        break;
                    char buffer[65536];
                    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                    if (got <= 0)
                        break;
                    answer.append(buffer, got);
                }
            }
        }
        close(fd);
        const qsizetype headEnd = answer.indexOf("\r\n\r\n");
        if (!answer.startsWith("HTTP/1.") || headEnd < 0)
            return {};
        *status = answer.mid(9, 3).toInt();
        return answer.mid(headEnd + 4);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_dicomPort = 0;
    int m_httpPort = 0;
    mutable QString m_error;
};

} // namespace wolan::test
