#pragma once
// One throwaway PostgreSQL server for a test program, with the tool's
// environment pointed at its password file, and a fresh empty department
// database per test.
#include "support/pg_cluster.h"
#include "support/tool_run.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace wolan::test {

class DepartmentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_cluster = new PgCluster;
        if (!s_cluster->start()) {
            s_failure = new QString(s_cluster->error());
            return;
        }
        s_cluster->usePasswordFileInThisProcess();
    }

    static void TearDownTestSuite()
    {
        delete s_cluster;
        s_cluster = nullptr;
        delete s_failure;
        s_failure = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(s_failure) << s_failure->toStdString();
        ASSERT_TRUE(m_runtime.isValid() && m_work.isValid());
    }

    // A new empty database on the server, named after the test.
    QString freshDatabase(const QString& suffix = QString())
    {
        const QString name = QStringLiteral("db%1%2").arg(++s_databases).arg(suffix);
        EXPECT_TRUE(s_cluster->createDatabase(name)) << s_cluster->error().toStdString();
        return s_cluster->address(name);
    }

    QProcessEnvironment environment() const { return s_cluster->environment(toolEnvironment(m_runtime.path())); }
    ToolRun tool(const QStringList& arguments) const { return runTool(arguments, environment()); }
    QString file(const QString& name) const { return m_work.filePath(name); }

    static PgCluster& cluster() { return *s_cluster; }

    QTemporaryDir m_runtime;
    QTemporaryDir m_work;

private:
    static inline PgCluster* s_cluster = nullptr;
    static inline QString* s_failure = nullptr;
    static inline int s_databases = 0;
};

} // namespace wolan::test
