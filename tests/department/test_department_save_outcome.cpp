// A department save whose connection fails at the worst moments tells the
// truth and never stores an examination twice: an answer to COMMIT lost
// on the way (the row is found by its 检查标识 and reported stored), a
// connection cut before the commit reached the server (not stored, the
// next save stores it once), the same through wolanws-tool save; and a
// room whose network stalls while it holds the change lock keeps the
// others waiting ten seconds at most, its transaction ended by the server.
#include "department_fixture.h"
#include "platform/server_store.h"
#include "records/exam_table.h"
#include "records/field_table.h"
#include "records/migrations.h"
#include "records/record_saving.h"
#include "records/schema.h"
#include "support/tcp_proxy.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <chrono>
#include <iostream>
#include <thread>

using namespace wolan;
using namespace wolan::test;

namespace {

// Each test has two ways into one fresh database: `direct` goes straight to the server, `proxied`
// through a TcpProxy that can cut or stall the traffic. A room under test opens `proxied`; what
// the table really holds is read over `direct`, which the proxy's faults don't touch.
class DepartmentSaveOutcome : public DepartmentTest {
protected:
    void SetUp() override
    {
        DepartmentTest::SetUp();
        direct = freshDatabase();
        QString why;
        other = ExamTable::createAndOpen(direct, QStringLiteral("超声库"), &why);
        ASSERT_TRUE(other) << why.toStdString();
        proxy = std::make_unique<TcpProxy>(cluster().port());
        ASSERT_TRUE(proxy->start());
        // The password file names the server's port; the proxy's is added.
        QFile passwords(cluster().passwordFile());
        // Append mode puts the new lines at the end whatever the read position, so the server's
        // own entries stay; the seek to 0 is for reading them first.
        ASSERT_TRUE(passwords.open(QIODevice::ReadWrite | QIODevice::Append));
        passwords.seek(0);
        QByteArray lines;
        const QByteArray serverPrefix = "127.0.0.1:" + QByteArray::number(cluster().port()) + ':';
        for (const QByteArray& line : passwords.readAll().split('\n')) {
            if (line.startsWith(serverPrefix))
                lines += "127.0.0.1:" + QByteArray::number(proxy->port()) + ':' + line.mid(serverPrefix.size()) + '\n';
        }
        passwords.seek(passwords.size());
        passwords.write(lines);
        // The colon and slash around the number keep the replacement to the port and off the same
        // digits elsewhere in the address. It works on a copy, as `direct` is still needed.
        proxied = QString(direct).replace(QStringLiteral(":%1/").arg(cluster().port()),
                                          QStringLiteral(":%1/").arg(proxy->port()));
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the proxy may not have
        // been made yet.
        if (proxy) {
            proxy->setStalled(false);
            proxy->stop();
        }
    }

    std::unique_ptr<ExamTable> room(const QString& address)
    {
        // A function that returns a value can't use ASSERT, so a failed open is recorded here and
        // null is returned; callers must check before using the table.
        QString why;
        std::unique_ptr<ExamTable> table = ExamTable::open(address, &why);
        EXPECT_TRUE(table) << why.toStdString();
        return table;
    }

    static Examination examination(const QString& name)
    {
        Examination exam;
        exam.name = name;
        exam.sex = schema::Female;
        exam.age = QStringLiteral("40");
        exam.ageUnit = schema::Years;
        exam.addressKind = 0;
        exam.findings = name + QStringLiteral("：肝脏大小正常");
        exam.time = QDateTime(QDate(2024, 2, 3), QTime(9, 30));
        // The identity is made anew at each call, so two calls with one name are two examinations.
        // A test that repeats a save has to pass the same object again.
        exam.examId = newExaminationId();
        return exam;
    }

    // The patient rows of that name, read through a connection of its own.
    int storedNamed(const QString& name)
    {
        int count = 0;
        const std::unique_ptr<ExamTable> fresh = room(direct);
        // If the open or the read fails, the count may stay 0, but the failed expectation is
        // recorded, so a test that expects 0 can't pass by it.
        if (fresh)
            EXPECT_TRUE(fresh->forEachRow(RowFields::TreeAndName, [&](const TableRow& row) {
                count += schema::isPatientImage(row.image) && row.exam.name == name ? 1 : 0;
            }));
        return count;
    }

    QString direct;
    QString proxied;
    std::unique_ptr<ExamTable> other;
    std::unique_ptr<TcpProxy> proxy;
};

TEST_F(DepartmentSaveOutcome, ALostAnswerToCommitIsFoundStoredAndASecondSaveStoresNothing)
{
    const std::unique_ptr<ExamTable> a = room(proxied);
    ASSERT_TRUE(a);
    const Examination exam = examination(QStringLiteral("吴十"));
    // Set only after the room has connected, so the cut falls in the save. The server gets the
    // COMMIT and carries it out, but its answer doesn't come back.
    proxy->cutAfterClientSends("COMMIT");
    const SaveOutcome first = saveExamination(*a, exam, QImage(), {});
    EXPECT_TRUE(proxy->cutDone());
    ASSERT_TRUE(first.rows.ok) << a->lastError().toStdString();
    EXPECT_TRUE(first.rows.recovered);
    EXPECT_EQ(storedNamed(exam.name), 1);
    // The index and key given back after the recovery must be those of the real row, so they are
    // compared with what the uncut connection reads.
    const std::optional<TableRow> row = other->row(first.rows.patientIndex);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->exam.examId, exam.examId);
    EXPECT_EQ(row->key, first.rows.patientKey);

    const int rows = other->rowCount();
    // The same object, and so the same identity, goes through the room whose connection was cut:
    // the save has to connect again and then find the row instead of adding one.
    const SaveOutcome again = saveExamination(*a, exam, QImage(), {});
    ASSERT_TRUE(again.rows.ok) << a->lastError().toStdString();
    // `existing` without `recovered` tells this case from the first: the row was already there,
    // and no answer to a commit was lost.
    EXPECT_TRUE(again.rows.existing);
    EXPECT_FALSE(again.rows.recovered);
    EXPECT_EQ(again.rows.patientKey, first.rows.patientKey);
    EXPECT_EQ(again.rows.patientIndex, first.rows.patientIndex);
    EXPECT_EQ(other->rowCount(), rows);
    EXPECT_EQ(storedNamed(exam.name), 1);
    const CheckResult check = other->check();
    EXPECT_TRUE(check.ok) << check.problem.toStdString();
}

TEST_F(DepartmentSaveOutcome, ACutBeforeTheCommitReachedTheServerIsNotStoredAndTheNextSaveStoresOnce)
{
    const std::unique_ptr<ExamTable> a = room(proxied);
    ASSERT_TRUE(a);
    const Examination exam = examination(QStringLiteral("郑十一"));
    // The patient row's statement carries its identity.
    proxy->cutAfterClientSends(exam.examId.toLatin1());
    // The cut comes inside the transaction, after the patient row's statement and before any
    // COMMIT, so the server rolls everything back.
    const SaveOutcome first = saveExamination(*a, exam, QImage(), {});
    EXPECT_TRUE(proxy->cutDone());
    EXPECT_FALSE(first.rows.ok);
    EXPECT_EQ(a->lastError(), kConnectionLost);
    EXPECT_EQ(storedNamed(exam.name), 0);
    // No rows at all, not just no patient: the year and month rows made for this save must go with
    // it.
    EXPECT_EQ(other->rowCount(), 0);

    const SaveOutcome again = saveExamination(*a, exam, QImage(), {});
    ASSERT_TRUE(again.rows.ok) << a->lastError().toStdString();
    EXPECT_FALSE(again.rows.existing);
    EXPECT_EQ(storedNamed(exam.name), 1);
    // Year 2024, its month and the patient make three rows; leftovers of the failed try would make
    // more.
    EXPECT_EQ(other->rowCount(), 3);
}

TEST_F(DepartmentSaveOutcome, TheToolsSaveFindsItsRowAfterALostCommitAndOneIdentityIsOneRow)
{
    proxy->cutAfterClientSends("COMMIT");
    const ToolRun cut = tool({QStringLiteral("save"), proxied, QStringLiteral("姓名=王十二"),
                              QStringLiteral("时间=2024-02-03T10:00:00")});
    EXPECT_TRUE(proxy->cutDone());
    EXPECT_EQ(cut.exitCode, 0) << cut.err.toStdString();
    EXPECT_EQ(storedNamed(QStringLiteral("王十二")), 1);

    // Given the same identity twice, one row; each call without one is an
    // examination of its own.
    const QString id = newExaminationId();
    QStringList printed;
    for (int call = 0; call < 2; ++call) {
        const ToolRun run = tool({QStringLiteral("save"), direct, QStringLiteral("姓名=冯十三"),
                                  QStringLiteral("时间=2024-02-03T11:00:00"), QStringLiteral("检查标识=") + id});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        printed << run.out;
    }
    // The second names the row the first stored.
    EXPECT_EQ(printed.value(0), QStringLiteral("saving\n3\n"));
    EXPECT_EQ(printed.value(1), printed.value(0));
    EXPECT_EQ(storedNamed(QStringLiteral("冯十三")), 1);
    for (int call = 0; call < 2; ++call)
        EXPECT_EQ(tool({QStringLiteral("save"), direct, QStringLiteral("姓名=陈十四"),
                        QStringLiteral("时间=2024-02-03T12:00:00")}).exitCode, 0);
    EXPECT_EQ(storedNamed(QStringLiteral("陈十四")), 2);
}

TEST_F(DepartmentSaveOutcome, ARoomStalledHoldingTheLockKeepsAnotherWaitingTenSecondsAtMost)
{
    const std::unique_ptr<ExamTable> a = room(proxied);
    ASSERT_TRUE(a);
    // Taken before the stall, while the connection still answers; the number is how the server's
    // list of connections is searched further down.
    const int stalledPid = static_cast<ServerStore&>(a->store()).backendPid();
    ASSERT_GT(stalledPid, 0);
    // An optional lets the test end the batch at a chosen point, after the stall is lifted,
    // instead of at the end of the scope.
    std::optional<ExamTable::Batch> held;
    held.emplace(*a);
    ASSERT_TRUE(held->active());
    // Within the open batch this append is not committed, so its transaction goes on holding the
    // change lock.
    ASSERT_TRUE(a->append(examination(QStringLiteral("褚十五"))).ok) << a->lastError().toStdString();
    proxy->setStalled(true);

    // Another room gives up with the message, or stores once the lock is
    // free; either way it answers.
    const std::unique_ptr<ExamTable> b = room(direct);
    ASSERT_TRUE(b);
    QElapsedTimer answered;
    answered.start();
    const AppendedRows waited = b->append(examination(QStringLiteral("卫十六")));
    // The ten seconds allowed for the lock plus two for the rest of the call.
    EXPECT_LT(answered.elapsed(), 12000);
    if (!waited.ok)
        EXPECT_EQ(b->lastError(), kChangesBusy);

    // The server ends the stalled transaction by itself.
    bool gone = false;
    // At most 70 polls half a second apart, about 35 seconds. `count` starts at -1, so a query
    // that brings no row is not taken for a connection that is gone.
    for (int poll = 0; poll < 70 && !gone; ++poll) {
        int count = -1;
        EXPECT_TRUE(b->store().exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"),
                                    {stalledPid}, [&](const QVariantList& row) { count = row.value(0).toInt(); }));
        gone = count == 0;
        if (!gone)
            QThread::msleep(500);
    }
    EXPECT_TRUE(gone);
    // The second append runs only if the first gave up, so either way exactly one row of 卫十六 is
    // expected below.
    EXPECT_TRUE(waited.ok || b->append(examination(QStringLiteral("卫十六"))).ok) << b->lastError().toStdString();
    EXPECT_EQ(storedNamed(QStringLiteral("卫十六")), 1);
    // The stalled room's append was answered ok inside its batch, yet it must vanish with the
    // transaction the server ended.
    EXPECT_EQ(storedNamed(QStringLiteral("褚十五")), 0);

    // Traffic is let through first, so that nothing the batch sends as it ends hangs in the proxy.
    proxy->setStalled(false);
    held.reset();
}

TEST_F(DepartmentSaveOutcome, AnOlderDepartmentDatabaseGainsTheIdentityAndItsIndexByTheUpgrade)
{
    for (const QString& name : {QStringLiteral("蒋十七"), QStringLiteral("沈十八")})
        ASSERT_TRUE(other->append(examination(name)).ok) << other->lastError().toStdString();
    // As the version before wrote it: no 检查标识 and no index on it, nor
    // any field that came after it.
    const QList<FieldDef> older = fieldtable::definitions(migrations::kIdentifiersVersion);
    // The view is redone for the older fields first, because PostgreSQL refuses to drop a column
    // that a view still uses.
    QStringList statements = schema::viewStatements(older);
    // This relies on newer fields standing after the older ones in the list; dropping a column
    // also drops the indexes on it.
    for (const FieldDef& field : schema::fields().mid(older.size()))
        statements << QStringLiteral("ALTER TABLE records DROP COLUMN %1").arg(quoteField(field.name));
    statements << QStringLiteral("DELETE FROM field_list WHERE pos > %1").arg(older.size())
               << QStringLiteral("UPDATE schema_version SET version = %1").arg(migrations::kIdentifiersVersion);
    for (const QString& sql : statements)
        ASSERT_TRUE(other->store().exec(sql)) << sql.toStdString() << other->lastError().toStdString();
    // The table is next read through connections opened after the change, not one that knew the
    // newer columns.
    other.reset();
    const ToolRun checkBefore = tool({QStringLiteral("db-check"), direct});
    EXPECT_NE(checkBefore.exitCode, 0);

    const ToolRun upgraded = tool({QStringLiteral("upgrade"), direct});
    ASSERT_EQ(upgraded.exitCode, 0) << upgraded.err.toStdString();
    const ToolRun check = tool({QStringLiteral("db-check"), direct});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    EXPECT_TRUE(check.out.endsWith(QStringLiteral("\nschema %1\n").arg(migrations::kCurrentVersion))) << check.out.toStdString();

    const std::unique_ptr<ExamTable> table = room(direct);
    ASSERT_TRUE(table);
    // Stays empty if there is no such index, so the check on its beginning also proves that the
    // index exists.
    QString indexDefinition;
    EXPECT_TRUE(table->store().exec(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname = 'records_exam_id'"), {},
                                    [&](const QVariantList& row) { indexDefinition = row.value(0).toString(); }));
    EXPECT_TRUE(indexDefinition.startsWith(QStringLiteral("CREATE UNIQUE INDEX"))) << indexDefinition.toStdString();
    // The older rows keep an empty identity, which the index leaves alone.
    int empty = -1;
    EXPECT_TRUE(table->store().exec(QStringLiteral("SELECT count(*) FROM records WHERE %1 = ''").arg(quoteField(schema::kExamId)),
                                    {}, [&](const QVariantList& row) { empty = row.value(0).toInt(); }));
    // Folder rows count too: one year, one month and two patients make four, all without an
    // identity.
    EXPECT_EQ(empty, table->rowCount());

    // Saves go on, one row per identity.
    const Examination exam = examination(QStringLiteral("韩十九"));
    ASSERT_TRUE(saveExamination(*table, exam, QImage(), {}).rows.ok) << table->lastError().toStdString();
    const SaveOutcome again = saveExamination(*table, exam, QImage(), {});
    EXPECT_TRUE(again.rows.ok && again.rows.existing);
    EXPECT_EQ(storedNamed(exam.name), 1);
    // The index itself refuses a second row of the same identity.
    EXPECT_FALSE(table->store().exec(QStringLiteral("UPDATE records SET %1 = ? WHERE %2 = ?")
                                         .arg(quoteField(schema::kExamId), quoteField(schema::kName)),
                                     {exam.examId, QStringLiteral("蒋十七")}));
}

TEST_F(DepartmentSaveOutcome, AnImmediateStopDuringSavesLeavesEachExaminationOnceAfterTheRetries)
{
    const std::unique_ptr<ExamTable> a = room(direct);
    ASSERT_TRUE(a);
    constexpr int kExams = 80;
    std::vector<Examination> exams;
    for (int i = 0; i < kExams; ++i) {
        // The identities are fixed here, before the first try, so each retry below carries the one
        // its first try had.
        exams.push_back(examination(QStringLiteral("病人%1").arg(i)));
        // One minute apart, from 08:00 to 09:19 on one day, so all 80 fall in the same month.
        exams.back().time = QDateTime(QDate(2024, 3, 1), QTime(8, 0)).addSecs(60 * i);
    }
    // An immediate stop ends the server without a clean shutdown, and it recovers from its log at
    // the next start. The delay aims it into the loop of saves below.
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        cluster().stop(PgCluster::Shutdown::Immediate);
    });
    std::vector<bool> reported(kExams, false);
    for (int i = 0; i < kExams; ++i)
        reported[size_t(i)] = a->append(exams[size_t(i)]).ok;
    // The join makes sure the stop is over before the start, even if the saves finished before the
    // 120 milliseconds were up.
    stopper.join();
    ASSERT_TRUE(cluster().startAgain()) << cluster().error().toStdString();

    // Each save the room was told failed is made again, as the doctor
    // clicks again; the first try may meet the connection the stop broke.
    int told = 0;
    for (int i = 0; i < kExams; ++i) {
        if (reported[size_t(i)])
            continue;
        // A save told failed may still have been committed just before the stop. Its retry must
        // then find that row by the identity, or the table would end with more than 80.
        ++told;
        bool ok = false;
        for (int attempt = 0; attempt < 3 && !ok; ++attempt)
            ok = a->append(exams[size_t(i)]).ok;
        EXPECT_TRUE(ok) << i << ": " << a->lastError().toStdString();
    }
    // Printed and not asserted, since how many saves the stop hits depends on the machine's speed.
    std::cout << "  " << told << " of " << kExams << " saves were told failed and made again\n";
    const std::unique_ptr<ExamTable> fresh = room(direct);
    ASSERT_TRUE(fresh);
    int rows = -1, identities = -1;
    // Folder rows have no identity and are left out. One examination stored twice would give 81
    // rows and 80 identities, one lost 79 of both.
    EXPECT_TRUE(fresh->store().exec(QStringLiteral("SELECT count(*), count(DISTINCT %1) FROM records WHERE %1 <> ''")
                                        .arg(quoteField(schema::kExamId)),
                                    {}, [&](const QVariantList& row) {
                                        rows = row.value(0).toInt();
                                        identities = row.value(1).toInt();
                                    }));
    EXPECT_EQ(rows, kExams);
    EXPECT_EQ(identities, kExams);
    const CheckResult check = fresh->check();
    EXPECT_TRUE(check.ok) << check.problem.toStdString();
    EXPECT_EQ(check.patients, kExams);
}

} // namespace
