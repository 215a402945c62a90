#pragma once
// Running wolanws-tool and killing it (SIGKILL) a chosen time after it
// announced the start of its work on stdout, for the crash tests; and a
// digest of a database's whole content to tell the old table from the new.
#include "platform/record_store.h"
#include "support/tool_run.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <chrono>

namespace wolan::test {

struct KilledRun {
    bool sawMarker = false; // the tool said it was starting the work
    bool killed = false;    // SIGKILL ended it; false when it had already exited
    int exitCode = -1;      // when it exited by itself
    qint64 markerToEndUs = 0; // from the marker to the end of the process
    QString err;
};

// Starts the tool with `arguments` in `environment`, waits for `marker` on
// its stdout, waits `delayUs` more and kills it. A negative delay kills it
// that many microseconds after the start instead, marker or not.
inline KilledRun runAndKill(const QStringList& arguments, const QProcessEnvironment& environment,
                            const QByteArray& marker, qint64 delayUs)
{
    KilledRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(WOLANWS_TOOL_PATH), arguments);
    if (!process.waitForStarted())
        return run;
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer sinceMarker;
    QByteArray out;
    if (delayUs < 0) {
        QThread::usleep(static_cast<unsigned long>(-delayUs));
    } else {
        while (process.state() == QProcess::Running && !out.contains(marker) && clock.elapsed() < 60000) {
            process.waitForReadyRead(5);
            out += process.readAllStandardOutput();
        }
        run.sawMarker = out.contains(marker);
        sinceMarker.start();
        if (run.sawMarker && delayUs > 0)
            QThread::usleep(static_cast<unsigned long>(delayUs));
    }
    process.kill();
    process.waitForFinished(60000);
    if (run.sawMarker)
        run.markerToEndUs = sinceMarker.nsecsElapsed() / 1000;
    out += process.readAllStandardOutput();
    run.sawMarker = out.contains(marker);
    run.killed = process.exitStatus() == QProcess::CrashExit;
    run.exitCode = run.killed ? -1 : process.exitCode();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Runs the tool to its end and returns how long it took from the marker.
inline qint64 markerToExitUs(const QStringList& arguments, const QProcessEnvironment& environment,
                             const QByteArray& marker)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(WOLANWS_TOOL_PATH), arguments);
    QByteArray out;
    QElapsedTimer sinceMarker;
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(1);
        out += process.readAllStandardOutput();
        if (!sinceMarker.isValid() && out.contains(marker))
            sinceMarker.start();
    }
    return sinceMarker.isValid() ? sinceMarker.nsecsElapsed() / 1000 : -1;
}

// Field names and every value of every row in record order.
inline QByteArray contentDigest(const RecordStore& store)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const FieldDef& field : store.fields())
        hash.addData(field.name.toUtf8() + '\x1e');
    store.exec(QStringLiteral("SELECT * FROM record_view ORDER BY id"), {}, [&](const QVariantList& row) {
        for (const QVariant& value : row) {
            hash.addData(value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8());
            hash.addData(QByteArrayView("\x1f", 1));
        }
    });
    return hash.result();
}

inline QByteArray contentDigest(const QString& file)
{
    auto store = RecordStore::open(file, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
    return store ? contentDigest(*store) : QByteArray();
}

} // namespace wolan::test
