#pragma once
// A fresh run directory with its own desktop, for starting the workstation's
// start-up code (or the real program) away from the user's files.
#include "support/files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace wolan::test {

class RunDir {
public:
    RunDir() { EXPECT_TRUE(m_dir.isValid()); QDir().mkpath(desktop()); }

    QString root() const { return m_dir.path(); }
    QString run() const { return m_dir.path() + QStringLiteral("/run"); }
    QString desktop() const { return m_dir.path() + QStringLiteral("/desktop"); }
    QString attached() const { return run() + QStringLiteral("/工作站附属文件"); }
    QString inRun(const QString& name) const { return run() + QLatin1Char('/') + name; }
    QString inAttached(const QString& name) const { return attached() + QLatin1Char('/') + name; }

private:
    QTemporaryDir m_dir;
};

} // namespace wolan::test
