#pragma once
// An archive for tests and benchmarks: DCMTK's own storage server,
// `storescp`, as a child process on a free port of 127.0.0.1, writing what
// it receives into a folder of its own under /tmp, each file named after
// its SOP instance UID with the modality in front ("US.<UID>", "DOC.<UID>").
// It runs verbose, its log kept in the folder: every store it makes is a
// "storing DICOM file" line there, so a test counts how often an instance
// arrived (a second copy overwrites the file). It can be stopped and
// started again on the same port, as an archive that goes down and comes
// back, with other options (refusing associations, sleeping after each
// store, JPEG not accepted, no ultrasound image accepted). The server is stopped and the folder removed
// when the object goes; it also dies with the test process.
#include "dicom/dicom_peer.h"
#include "loopback_port.h"
#include "server_process.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wolan::test {

class StoragePeer {
public:
    struct Options {
        bool acceptJpeg = true;   // +xa: every transfer syntax DCMTK knows
        bool refuse = false;      // --refuse: reject every association
        int sleepAfterStore = 0;  // --sleep-after: seconds after each store's response
        QStringList extra;
        bool acceptImages = true; // false: only the report's class (and echo) accepted, no ultrasound image at all
    };

    StoragePeer() = default;
    ~StoragePeer() { stop(); }
    StoragePeer(const StoragePeer&) = delete;
    StoragePeer& operator=(const StoragePeer&) = delete;

    static QString aeTitle() { return QStringLiteral("ARCHIVE"); }

    // Starts the server: on a free port the first time, on the same port
    // after a stop. Waits (bounded) until it accepts connections. False with
    // error() set when it does not come up.
    bool start() { return start(Options()); }
    bool start(const Options& options)
    {
        if (isRunning())
            return fail(QStringLiteral("storescp is running already"));
        if (!m_dir) {
            m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/wolan-storescp-XXXXXX"));
            if (!m_dir->isValid() || !QDir().mkpath(received()))
                return fail(QStringLiteral("no folder for storescp"));
        }
        const bool firstStart = m_port == 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (firstStart)
                m_port = freeLoopbackPort();
            if (m_port == 0)
                return fail(QStringLiteral("no free port on 127.0.0.1"));
            if (launch(options))
                return true;
            if (!firstStart)
                return false; // the same port was asked for; it may be in use still
        }
        return false;
    }

    // Stops the server (SIGTERM, then SIGKILL), waiting for it to end.
    bool stop()
    {
        return stopServerProcess(m_process, 5000);
    }

    bool isRunning() const { return m_process && m_process->state() == QProcess::Running; }
    int port() const { return m_port; }
    dicom::Peer peer() const { return {aeTitle(), QStringLiteral("127.0.0.1"), m_port}; }
    const QString& error() const { return m_error; }

    // Where the received files land.
    QString received() const { return m_dir ? m_dir->path() + QStringLiteral("/received") : QString(); }
    QString logPath() const { return m_dir ? m_dir->path() + QStringLiteral("/storescp.log") : QString(); }

    // The received file of an instance, empty when none arrived.
    QString receivedFile(const QString& sopInstanceUid) const
    {
        const QStringList found = QDir(received()).entryList({QStringLiteral("*.") + sopInstanceUid}, QDir::Files);
        return found.isEmpty() ? QString() : QDir(received()).filePath(found.first());
    }
    int receivedCount() const { return int(QDir(received()).entryList(QDir::Files).size()); }

    // How often each instance was stored, by SOP instance UID, from the log.
    QMap<QString, int> storeCounts() const
    {
        QMap<QString, int> counts;
        static const QRegularExpression line(QStringLiteral("storing DICOM file: .*/[A-Z]+\\.([0-9.]+)$"),
                                             QRegularExpression::MultilineOption);
        auto it = line.globalMatch(log());
        while (it.hasNext())
            ++counts[it.next().captured(1)];
        return counts;
    }

    QString log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Makes every later store fail: the folder the server writes into is
    // taken away, so it answers "refused: out of resources" (A700). Undone
    // by restoreFolder().
    bool breakFolder() { return QDir(received()).rename(received(), received() + QStringLiteral(".away")); }
    bool restoreFolder() { return QDir(received()).rename(received() + QStringLiteral(".away"), received()); }

private:
    bool fail(const QString& message)
    {
        m_error = message;
        return false;
    }


    bool launch(const Options& options)
    {
        QStringList arguments {QStringLiteral("-v"), QStringLiteral("--aetitle"), aeTitle(), QStringLiteral("-od"),
                               received(), QStringLiteral("-uf"), QStringLiteral("-dhl")};
        if (options.acceptJpeg && options.acceptImages)
            arguments << QStringLiteral("+xa");
        if (options.refuse)
            arguments << QStringLiteral("--refuse");
        if (!options.acceptImages) {
            // A profile of its own: echo and the encapsulated document only.
            const QString profile = m_dir->path() + QStringLiteral("/documents-only.cfg");
            QFile file(profile);
            if (!file.open(QIODevice::WriteOnly)
                || file.write("[[TransferSyntaxes]]\n[Uncompressed]\nTransferSyntax1 = LocalEndianExplicit\n"
                              "TransferSyntax2 = LittleEndianImplicit\n"
                              "[[PresentationContexts]]\n[DocumentsOnly]\n"
                              "PresentationContext1 = VerificationSOPClass\\Uncompressed\n"
                              "PresentationContext2 = EncapsulatedPDFStorage\\Uncompressed\n"
                              "[[Profiles]]\n[Default]\nPresentationContexts = DocumentsOnly\n")
                       <= 0)
                return fail(QStringLiteral("cannot write storescp's profile"));
            file.close();
            arguments << QStringLiteral("-xf") << profile << QStringLiteral("Default");
        }
        if (options.sleepAfterStore > 0)
            arguments << QStringLiteral("--sleep-after") << QString::number(options.sleepAfterStore);
        arguments << options.extra << QString::number(m_port);

        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setStandardOutputFile(logPath(), QIODevice::Append);
        // Never outlive the test, however it ends.
        m_process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process->start(QStringLiteral("storescp"), arguments);
        if (!m_process->waitForStarted(10000)) {
            m_process.reset();
            return fail(QStringLiteral("storescp did not start (is the package dcmtk installed?)"));
        }
        for (int waited = 0; waited < 10000; waited += 50) {
            if (m_process->state() != QProcess::Running) {
                m_process.reset();
                return fail(QStringLiteral("storescp ended at once on port %1:\n%2").arg(m_port).arg(log().right(2000)));
            }
            if (acceptsConnections(m_port))
                return true;
            QThread::msleep(50);
        }
        stop();
        return fail(QStringLiteral("storescp did not accept connections on port %1 within 10 s").arg(m_port));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
};

} // namespace wolan::test
