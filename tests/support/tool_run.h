#pragma once
// Running wolanws-tool (or another program, such as a script) from a
// test: its exit code and what it printed.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

namespace wolan::test {

struct ToolRun {
    int exitCode = -1; // -1: it did not end by itself (a signal, or no end in time)
    QString out;
    QString err;
};

// The tool's environment for tests: offscreen, with a runtime folder of its
// own so that Qt has nothing to warn about on stderr.
inline QProcessEnvironment toolEnvironment(const QString& runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Runs `program` to its end (five minutes at most), with no input: one
// that reads it finds its end at once rather than waiting. `childSetUp`
// runs in the child before the program starts (resource limits, signals).
inline ToolRun runProgram(const QString& program, const QStringList& arguments,
                          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                          const std::function<void()>& childSetUp = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    if (childSetUp)
        process.setChildProcessModifier(childSetUp);
    process.start(program, arguments);
    ToolRun run;
    const bool ended = process.waitForFinished(300000);
    EXPECT_TRUE(ended) << program.toStdString() << " did not end: " << arguments.join(QLatin1Char(' ')).toStdString();
    if (!ended) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The same for wolanws-tool.
inline ToolRun runTool(const QStringList& arguments,
                       const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                       const std::function<void()>& childSetUp = {})
{
    return runProgram(QStringLiteral(WOLANWS_TOOL_PATH), arguments, environment, childSetUp);
}

} // namespace wolan::test
