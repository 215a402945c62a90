// The backup copy on the file level: a file in each state the workstation
// may find it in is copied whole while held or not: a new file still in
// the rollback-journal form, the same file once held (write-ahead log,
// shared log index), and a file an earlier version (exclusive locking, log
// index in private memory) left with committed changes only in its log
// when it was killed. The copy stands alone, and the held file goes on
// taking changes while a reader has it.
#include "platform/database_backup.h"
#include "platform/record_store.h"
#include "support/files.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wolan;

namespace {

const QList<FieldDef> kFields {
    {QStringLiteral("Number"), FieldKind::Integer, 0},
    {QStringLiteral("说明"), FieldKind::Memo, 0},
};

// The journal form in a database header: 1 rollback, 2 write-ahead log.
int headerJournalForm(const QString& path)
{
    const QByteArray bytes = test::readFile(path).left(20);
    return bytes.size() == 20 ? int(quint8(bytes[18])) : -1;
}

QList<qlonglong> numbers(const QString& path)
{
    QList<qlonglong> found;
    auto store = RecordStore::open(path, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
    if (!store)
        return {-1};
    store->exec(QStringLiteral("SELECT \"Number\" FROM records ORDER BY id"), {},
                [&](const QVariantList& row) { found << row[0].toLongLong(); });
    return found;
}

class DatabaseBackupTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(DatabaseBackupTest, EveryStateOfTheFileIsCopiedWhole)
{
    const QString file = path(QStringLiteral("库.edb"));
    ASSERT_TRUE(RecordStore::create(file, kFields));
    // Never opened: still the rollback form, copied as it is.
    EXPECT_EQ(headerJournalForm(file), 1);
    QString error;
    ASSERT_TRUE(backupDatabaseFile(file, path(QStringLiteral("new.edb")), &error)) << error.toStdString();
    EXPECT_EQ(numbers(path(QStringLiteral("new.edb"))), QList<qlonglong> {});

    // Held: the first open moved it to the log; a reader copies it while
    // the holder writes before and after.
    auto store = RecordStore::open(file, QStringLiteral("库"), RecordStore::Sharing::Exclusive, &error);
    ASSERT_TRUE(store) << error.toStdString();
    EXPECT_EQ(headerJournalForm(file), 2);
    for (int n : {1, 2, 3})
        ASSERT_TRUE(store->addRecord({{QStringLiteral("Number"), n}, {QStringLiteral("说明"), QString(5000, QChar(u'长'))}}));
    ASSERT_TRUE(backupDatabaseFile(file, path(QStringLiteral("held.edb")), &error)) << error.toStdString();
    ASSERT_TRUE(store->addRecord({{QStringLiteral("Number"), 4}}));
    // The copy stands alone: the rollback form and no companion.
    EXPECT_EQ(headerJournalForm(path(QStringLiteral("held.edb"))), 1);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("held.edb")) + QLatin1String(suffix))) << suffix;
    EXPECT_EQ(numbers(path(QStringLiteral("held.edb"))), (QList<qlonglong> {1, 2, 3}));
    // A copy over an older copy replaces it whole.
    ASSERT_TRUE(backupDatabaseFile(file, path(QStringLiteral("held.edb")), &error)) << error.toStdString();
    EXPECT_EQ(numbers(path(QStringLiteral("held.edb"))), (QList<qlonglong> {1, 2, 3, 4}));
    // A copy refuses to go over a file this program holds.
    EXPECT_FALSE(backupDatabaseFile(path(QStringLiteral("held.edb")), file, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("open in this program"))) << error.toStdString();
    store.reset();
    EXPECT_EQ(numbers(file), (QList<qlonglong> {1, 2, 3, 4}));
}

TEST_F(DatabaseBackupTest, AFileAnEarlierVersionLeftWithItsChangesInTheLogOpensAndCopiesWhole)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "sqlite3 command not available";
    const QString file = path(QStringLiteral("旧.edb"));
    ASSERT_TRUE(RecordStore::create(file, kFields));
    {
        // As the earlier version held it: exclusive locking, the log index
        // in private memory, killed after a commit that is only in the log.
        QProcess writer;
        writer.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("sqlite3"), file});
        ASSERT_TRUE(writer.waitForStarted());
        writer.write("PRAGMA locking_mode=EXCLUSIVE;\nPRAGMA journal_mode=WAL;\nPRAGMA wal_autocheckpoint=0;\n"
                     "INSERT INTO records(\"Number\") VALUES (7), (8);\n"
                     "INSERT INTO record_large(rid, \"说明\") SELECT id, 'x' FROM records;\n.print written\n");
        QByteArray out;
        for (int waited = 0; !out.contains("written") && waited < 10000; waited += 50) {
            writer.waitForReadyRead(50);
            out += writer.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("written"));
        writer.kill();
        writer.waitForFinished();
    }
    ASSERT_TRUE(QFile::exists(file + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-shm")));

    QString error;
    auto store = RecordStore::open(file, QStringLiteral("库"), RecordStore::Sharing::Exclusive, &error);
    ASSERT_TRUE(store) << error.toStdString();
    EXPECT_EQ(store->recordCount(), 2);
    ASSERT_TRUE(backupDatabaseFile(file, path(QStringLiteral("copy.edb")), &error)) << error.toStdString();
    store.reset();
    EXPECT_EQ(numbers(path(QStringLiteral("copy.edb"))), (QList<qlonglong> {7, 8}));
    EXPECT_EQ(numbers(file), (QList<qlonglong> {7, 8}));
}

TEST_F(DatabaseBackupTest, AProgramThatLetsNoReaderInMakesTheBackupFailCleanly)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "sqlite3 command not available";
    const QString file = path(QStringLiteral("库.edb"));
    ASSERT_TRUE(RecordStore::create(file, kFields));
    // An earlier version holding the file: SQLite's exclusive locking.
    QProcess holder;
    holder.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("sqlite3"), file});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("PRAGMA locking_mode=EXCLUSIVE;\nBEGIN EXCLUSIVE;\n.print locked\n");
    QByteArray out;
    for (int waited = 0; !out.contains("locked") && waited < 10000; waited += 50) {
        holder.waitForReadyRead(50);
        out += holder.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("locked"));
    QString error;
    EXPECT_FALSE(backupDatabaseFile(file, path(QStringLiteral("copy.edb")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("lets no reader in"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("copy.edb"))));
    holder.kill();
    holder.waitForFinished();
    // Let go, it copies.
    EXPECT_TRUE(backupDatabaseFile(file, path(QStringLiteral("copy.edb")), &error)) << error.toStdString();
}

} // namespace
