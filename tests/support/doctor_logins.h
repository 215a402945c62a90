#pragma once
// The doctors the window and search tests log in as on a department
// database of the test server: two doctors and a reviewer, each
// with a display name, made on a test's database and reached by an address
// that holds no password (the server's password file has theirs).
#include "support/pg_cluster.h"

#include <QList>
#include <QString>

namespace wolan::test {

struct TestDoctor {
    QString role;
    QString display;
    bool reviewer = false;
};

// The doctors of `database`: login roles are the server's, not the
// database's, so each database's doctors have names of their own
// ("wangfang_<database>"), the display names the same everywhere.
inline QList<TestDoctor> testDoctors(const QString& database)
{
    QList<TestDoctor> doctors = {
        {QStringLiteral("wangfang"), QStringLiteral("王芳"), false},
        {QStringLiteral("liming"), QStringLiteral("李明"), false},
        {QStringLiteral("chenjing"), QStringLiteral("陈静"), true},
    };
    for (TestDoctor& doctor : doctors)
        doctor.role += QLatin1Char('_') + database;
    return doctors;
}

// The doctors' logins on `database` (its schema made). False with the
// cluster's error when one could not be made.
inline bool addTestDoctors(PgCluster& cluster, const QString& database)
{
    for (const TestDoctor& doctor : testDoctors(database)) {
        if (!cluster.addDoctor(database, doctor.role, doctor.display, doctor.reviewer))
            return false;
    }
    return true;
}

// The address a doctor types in for `database`.
inline QString testDoctorAddress(const PgCluster& cluster, const QString& database, const TestDoctor& doctor)
{
    return cluster.doctorAddress(database, doctor.role);
}

} // namespace wolan::test
