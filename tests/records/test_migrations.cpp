// The schema version and the list of migrations: an older database of
// every version is brought to the current one (whether its version is
// stored or probed), an unversioned current one is given its version
// without a question, a newer one is refused and left as it is, and new
// databases start at the current version.
#include "records/migrations.h"

#include "older_schema.h"
#include "records/database_open.h"
#include "records/exam_table.h"
#include "records/field_table.h"
#include "support/files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::migrations;

namespace {

int storedOf(const SqlStore& store)
{
    int version = -1;
    EXPECT_TRUE(storedVersion(store, &version)) << store.lastError().toStdString();
    return version;
}

bool setStoredVersion(const QString& file, int version)
{
    auto store = RecordStore::open(file, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
    return store && store->exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

void fill(RecordStore& store)
{
    ExamTable table(store);
    for (int day = 1; day <= 3; ++day) {
        Examination exam;
        exam.name = QStringLiteral("病人%1").arg(day);
        exam.sex = day % 2 ? schema::Male : schema::Female;
        exam.time = QDateTime(QDate(2021, 6, day), QTime(9, 0));
        exam.department = QStringLiteral("内科");
        exam.address = QStringLiteral("东街%1号").arg(day);
        exam.findings = QStringLiteral("所见");
        ASSERT_TRUE(table.append(exam).ok);
    }
}

class MigrationsTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString sortPath() const { return m_work.filePath(QStringLiteral("排序库.edb")); }
    QString writeOlder(const test::OlderSchema& older)
    {
        const QString file = path(QStringLiteral("旧库.edb"));
        QFile::remove(file);
        EXPECT_TRUE(test::writeOlderDatabase(file, m_work.filePath(QStringLiteral("scratch.edb")), older, fill));
        return file;
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_work;
};

TEST_F(MigrationsTest, OneStepFromEachVersionToTheNextAndOnlyTheFirstRebuilds)
{
    const QList<Migration>& steps = all();
    ASSERT_EQ(steps.size(), kCurrentVersion - kFirstVersion);
    for (int i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].from, kFirstVersion + i);
        EXPECT_EQ(from(steps[i].from), &steps[i]);
        EXPECT_EQ(steps[i].rebuild, i == 0) << steps[i].what.toStdString();
        EXPECT_TRUE(steps[i].run) << steps[i].what.toStdString();
    }
    EXPECT_EQ(from(kCurrentVersion), nullptr);
    // Every field a later version brought is added by the step to it, so
    // the field table and the steps agree on what each version holds.
    for (const fieldtable::Field& field : fieldtable::fields()) {
        EXPECT_GE(field.since, kFirstVersion) << field.name.toStdString();
        EXPECT_LE(field.since, kCurrentVersion) << field.name.toStdString();
    }
    EXPECT_EQ(fieldtable::definitions(kCurrentVersion).size(), schema::fields().size());
}

// Each older version, as it was written before versions were kept and as
// it would be with its version stored: the probing finds the version, the
// upgrade asks once, brings it to the current version and stores that.
TEST_F(MigrationsTest, EveryOlderVersionIsUpgradedToTheCurrentOneStoredOrProbed)
{
    struct Case {
        const char* what; // a row of kOlderSchemas
        int version;
    };
    const Case cases[] = {
        {"oldest", kFirstVersion},
        {"no address kind", kFirstVersion},
        {"old department name", kAddressKindVersion},
        {"old address name", kAddressKindVersion},
        {"both old names with address kind", kAddressKindVersion},
        {"fields before the search index", kNamesVersion},
        {"fields before the identifiers", kCompanionsVersion},
        {"fields before the identity", kRoomRightsVersion},
        {"fields before the instances", kExamIdVersion},
        {"fields before the revisions", kInstancesVersion},
    };
    ASSERT_EQ(std::size(cases), std::size(test::kOlderSchemas));
    QList<int> versionsSeen;
    for (const test::OlderSchema& older : test::kOlderSchemas) {
        const auto found = std::find_if(std::begin(cases), std::end(cases),
                                        [&](const Case& c) { return QByteArray(c.what) == older.what; });
        ASSERT_NE(found, std::end(cases)) << older.what;
        versionsSeen << found->version;
        QStringList upgradedRows;
        for (const bool stored : {false, true}) {
            SCOPED_TRACE(std::string(older.what) + (stored ? ", version stored" : ", unversioned"));
            const QString file = writeOlder(older);
            {
                auto store = RecordStore::open(file, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
                ASSERT_TRUE(store);
                EXPECT_EQ(storedOf(*store), 0);
                EXPECT_EQ(probedVersion(*store), found->version);
            }
            if (stored)
                ASSERT_TRUE(setStoredVersion(file, found->version));
            int asked = 0;
            QList<bool> notices;
            OpenCallbacks callbacks;
            callbacks.confirmUpgrade = [&] { ++asked; return true; };
            callbacks.upgrading = [&](bool on) { notices << on; };
            OpenOutcome outcome = openExaminationDatabase(file, sortPath(), callbacks);
            ASSERT_EQ(outcome.status, OpenOutcome::Opened) << outcome.error.toStdString();
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(notices, (QList<bool>{true, false}));
            EXPECT_EQ(storedOf(outcome.table->store()), kCurrentVersion);
            const CheckResult check = outcome.table->check();
            EXPECT_TRUE(check.ok) << check.problem.toStdString();
            EXPECT_EQ(check.schemaVersion, kCurrentVersion);
            const QStringList rows = test::rowDump(*outcome.table->fileStore());
            if (stored)
                EXPECT_EQ(rows, upgradedRows); // the same upgrade either way
            upgradedRows = rows;
            EXPECT_FALSE(QFile::exists(sortPath()));
        }
    }
    // Every version before the current one that a file can have is among
    // the cases (after a step that changes nothing in a file, a file is of
    // the version after it).
    for (int version = kFirstVersion; version < kCurrentVersion; ++version) {
        if (from(version)->serverOnly)
            continue;
        EXPECT_TRUE(versionsSeen.contains(version)) << version;
    }
}

TEST_F(MigrationsTest, NewDatabasesStartAtTheCurrentVersion)
{
    const QString file = path(QStringLiteral("新库.edb"));
    ASSERT_TRUE(createExaminationDatabase(file));
    auto store = RecordStore::open(file, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
    ASSERT_TRUE(store);
    EXPECT_EQ(storedOf(*store), kCurrentVersion);
    EXPECT_EQ(version(*store), kCurrentVersion);
}

// A current file from before versions were kept is given its version at
// the first open, with no question and nothing else changed.
TEST_F(MigrationsTest, AnUnversionedCurrentFileIsGivenItsVersionWithoutAQuestion)
{
    const QString file = path(QStringLiteral("库.edb"));
    ASSERT_TRUE(createExaminationDatabase(file));
    QStringList rows;
    {
        auto store = RecordStore::open(file, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        fill(*store);
        ASSERT_TRUE(store->exec(QStringLiteral("PRAGMA user_version = 0")));
        rows = test::rowDump(*store);
    }
    int asked = 0;
    OpenCallbacks callbacks;
    callbacks.confirmUpgrade = [&] { ++asked; return false; };
    OpenOutcome outcome = openExaminationDatabase(file, sortPath(), callbacks);
    ASSERT_EQ(outcome.status, OpenOutcome::Opened) << outcome.error.toStdString();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(storedOf(outcome.table->store()), kCurrentVersion);
    EXPECT_EQ(test::rowDump(*outcome.table->fileStore()), rows);
}

// A file of a newer version is refused with the reason, before any
// question, and not a byte of it changes.
TEST_F(MigrationsTest, ANewerFileIsRefusedAndLeftAsItIs)
{
    const QString file = path(QStringLiteral("新版库.edb"));
    ASSERT_TRUE(createExaminationDatabase(file));
    {
        auto store = RecordStore::open(file, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        fill(*store);
    }
    ASSERT_TRUE(setStoredVersion(file, kCurrentVersion + 1));
    const QByteArray before = test::readFile(file);
    int asked = 0;
    QList<bool> notices;
    OpenCallbacks callbacks;
    callbacks.confirmUpgrade = [&] { ++asked; return true; };
    callbacks.upgrading = [&](bool on) { notices << on; };
    const OpenOutcome outcome = openExaminationDatabase(file, sortPath(), callbacks);
    EXPECT_EQ(outcome.status, OpenOutcome::Failed);
    EXPECT_TRUE(outcome.newer);
    EXPECT_FALSE(outcome.table);
    EXPECT_EQ(outcome.error, newerRefusal(kCurrentVersion + 1));
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("较新版本"))) << outcome.error.toStdString();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(test::readFile(file), before);
    EXPECT_FALSE(QFile::exists(sortPath()));
}

// The identity's step on a file: the field is added in place with its
// unique index; the older rows keep it empty, and a second save of one
// identity adds nothing.
TEST_F(MigrationsTest, TheIdentityStepAddsTheFieldAndItsUniqueIndexInPlace)
{
    const auto older = std::find_if(std::begin(test::kOlderSchemas), std::end(test::kOlderSchemas),
                                    [](const test::OlderSchema& o) { return QByteArray(o.what) == "fields before the identity"; });
    ASSERT_NE(older, std::end(test::kOlderSchemas));
    const QString file = writeOlder(*older);
    ASSERT_TRUE(setStoredVersion(file, kIdentifiersVersion));
    OpenCallbacks callbacks;
    callbacks.confirmUpgrade = [] { return true; };
    OpenOutcome outcome = openExaminationDatabase(file, sortPath(), callbacks);
    ASSERT_EQ(outcome.status, OpenOutcome::Opened) << outcome.error.toStdString();
    ExamTable& table = *outcome.table;
    EXPECT_EQ(storedOf(table.store()), kCurrentVersion);
    QString indexSql;
    EXPECT_TRUE(table.store().exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'records_exam_id'"), {},
                                   [&](const QVariantList& row) { indexSql = row.value(0).toString(); }));
    EXPECT_TRUE(indexSql.startsWith(QStringLiteral("CREATE UNIQUE INDEX"))) << indexSql.toStdString();
    EXPECT_EQ(table.fileStore()->count({QStringLiteral("\"检查标识\" = ''"), {}}), table.rowCount());

    Examination exam;
    exam.name = QStringLiteral("病人9");
    exam.time = QDateTime(QDate(2021, 6, 9), QTime(9, 0));
    exam.examId = QStringLiteral("9a9a9a9a9a9a9a9a9a9a9a9a9a9a9a9a");
    const int rows = table.rowCount();
    const AppendedRows first = table.append(exam);
    ASSERT_TRUE(first.ok) << table.lastError().toStdString();
    EXPECT_FALSE(first.existing);
    const AppendedRows again = table.append(exam);
    ASSERT_TRUE(again.ok);
    EXPECT_TRUE(again.existing);
    EXPECT_EQ(again.patientKey, first.patientKey);
    EXPECT_EQ(again.patientIndex, first.patientIndex);
    EXPECT_EQ(table.rowCount(), rows + 1);
    EXPECT_TRUE(table.check().ok);
}

} // namespace
