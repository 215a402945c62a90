#pragma once
// dicom3tools' checkers run on a file the workstation made: dciodvfy reads
// it against the IOD of its SOP class (every attribute a module needs, no
// attribute the IOD does not hold, each value's VR, VM and enumerated
// values), dcentvfy checks that the files of one study agree on what they
// share. Their findings are split into errors and warnings, so a test asks
// for no error and lists the warnings.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace wolan::test {

struct Verdict {
    bool ran = false;     // the checker ran to its end within the time
    QStringList errors;   // "Error - ..." lines
    QStringList warnings; // "Warning - ..." lines
    QString output;       // all it printed

    QString errorText() const { return errors.join(QLatin1Char('\n')); }
};

inline Verdict runChecker(const QString& program, const QStringList& files)
{
    Verdict verdict;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, files);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        verdict.output = QStringLiteral("%1 did not finish (is dicom3tools installed?)").arg(program);
        return verdict;
    }
    verdict.ran = process.exitStatus() == QProcess::NormalExit;
    verdict.output = QString::fromLocal8Bit(process.readAll());
    for (const QString& line : verdict.output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Error")))
            verdict.errors << line;
        else if (line.startsWith(QLatin1String("Warning")))
            verdict.warnings << line;
    }
    return verdict;
}

// dciodvfy on one file.
inline Verdict verifyIod(const QString& file) { return runChecker(QStringLiteral("dciodvfy"), {file}); }
// dcentvfy on the files of one study.
inline Verdict verifyEntities(const QStringList& files) { return runChecker(QStringLiteral("dcentvfy"), files); }

} // namespace wolan::test
