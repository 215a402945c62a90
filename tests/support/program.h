#pragma once
// Runs the real workstation program from a copy in a fresh run directory,
// with its own temp folder and home, so that the instance lock, the
// launcher and the working files stay inside the test's folder.
#include "support/run_dir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

namespace wolan::test {

inline QProcessEnvironment isolatedEnvironment(const RunDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("temp"), dir.root());
    env.insert(QStringLiteral("HOME"), dir.root() + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.root() + QStringLiteral("/home/.config"));
    env.insert(QStringLiteral("XDG_DESKTOP_DIR"), dir.desktop());
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Copies the program into the run directory and returns its path there.
inline QString installProgram(const RunDir& dir, const QString& programPath)
{
    QDir().mkpath(dir.run());
    const QString target = dir.inRun(QStringLiteral("wolanws"));
    QFile::remove(target);
    QFile::copy(programPath, target);
    QFile::setPermissions(target, QFile::permissions(programPath));
    return target;
}

// Waits up to `ms` for `condition`.
template <typename F>
bool waitFor(F condition, int ms = 15000)
{
    for (int waited = 0; waited < ms; waited += 50) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

} // namespace wolan::test
