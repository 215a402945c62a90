#pragma once
// A department database with three doctors and one reviewer, each with a
// login of their own, for the tests of corrections, review and the trail.
#include "department_fixture.h"

#include "platform/server_store.h"
#include "records/exam_table.h"
#include "records/schema.h"

namespace wolan::test {

class SignoffTest : public DepartmentTest {
protected:
    void SetUp() override
    {
        DepartmentTest::SetUp();
        m_owner = freshDatabase();
        m_database = m_owner.section(QLatin1Char('/'), -1);
        QString error;
        ASSERT_TRUE(ExamTable::createAndOpen(m_owner, QStringLiteral("科室"), &error)) << error.toStdString();
        for (const auto& [name, display, reviewer] : {std::tuple {"zhang", "张医生", false}, std::tuple {"li", "李医生", false},
                                                      std::tuple {"wang", "王医生", false}, std::tuple {"chen", "陈主任", true}})
            ASSERT_TRUE(cluster().addDoctor(m_database, role(QString::fromLatin1(name)), QString::fromUtf8(display), reviewer))
                << cluster().error().toStdString();
    }

    // The login of a doctor of this database.
    QString role(const QString& name) const { return m_database + QLatin1Char('_') + name; }
    QString address(const QString& name) const { return cluster().doctorAddress(m_database, role(name)); }

    std::unique_ptr<ExamTable> open(const QString& name) const
    {
        QString error;
        auto table = ExamTable::open(name.isEmpty() ? m_owner : address(name), &error);
        EXPECT_TRUE(table) << error.toStdString();
        return table;
    }

    // A plain connection as the doctor, for the SQL a room might type.
    std::unique_ptr<ServerStore> sql(const QString& name) const
    {
        QString error;
        auto store = ServerStore::open(address(name), QStringLiteral("x"), &error);
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }

    static Examination exam(const QString& name, const QString& conclusion, const QString& id)
    {
        Examination e;
        e.time = QDateTime(QDate(2024, 5, 6), QTime(10, 0));
        e.name = name;
        e.sex = 2;
        e.age = QStringLiteral("40");
        e.ageUnit = 0;
        e.addressKind = 0;
        e.findings = QStringLiteral("肝脏大小正常");
        e.conclusion = conclusion;
        e.examiner = QStringLiteral("某医生");
        e.examId = id;
        e.patientId = QStringLiteral("P-") + id;
        e.picture = QByteArray("\xff\xd8 picture of ", 15) + id.toLatin1();
        return e;
    }

    // One value of the owner's view of the database.
    QString ownerValue(const QString& sql, const QVariantList& values = {}) const
    {
        auto store = ServerStore::open(m_owner, QStringLiteral("x"));
        QString value;
        EXPECT_TRUE(store && store->exec(sql, values, [&](const QVariantList& row) { value = row.value(0).toString(); }))
            << (store ? store->lastError().toStdString() : std::string());
        return value;
    }

    QString m_owner;
    QString m_database;
};

} // namespace wolan::test
