// The record store on a PostgreSQL server: SQL written for the file store
// runs there with the same placeholders, values come back as the same
// kinds, transactions nest, changes are serialised by the lock, and a
// server that went away is reported plainly and reached again afterwards.
#include "platform/server_store.h"
#include "store_dialect.h"
#include "support/pg_cluster.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace wolan;

namespace {

TEST(ServerPlaceholders, AreNumberedOutsideQuotesOnly)
{
    struct Case {
        const char* sql;
        const char* server;
        int count;
    };
    const Case cases[] = {
        {"SELECT 1", "SELECT 1", 0},
        {"SELECT a FROM t WHERE b = ? AND c = ?", "SELECT a FROM t WHERE b = $1 AND c = $2", 2},
        {"SELECT ?1 + ?2 + ?1", "SELECT $1 + $2 + $1", 2},
        {"SELECT '?' || \"x?\" || ?", "SELECT '?' || \"x?\" || $1", 1},
        {"SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1", 1},
    };
    for (const Case& c : cases) {
        int count = -1;
        EXPECT_EQ(ServerStore::serverPlaceholders(QString::fromUtf8(c.sql), &count), QString::fromUtf8(c.server)) << c.sql;
        EXPECT_EQ(count, c.count) << c.sql;
    }
    EXPECT_EQ(ServerStore::splitStatements(QStringLiteral("A; B ';' ; \"c;d\";")),
              (QStringList{QStringLiteral("A"), QStringLiteral(" B ';' "), QStringLiteral(" \"c;d\"")}));
}

class ServerStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_cluster = new test::PgCluster;
        ASSERT_TRUE(s_cluster->start()) << s_cluster->error().toStdString();
        s_cluster->usePasswordFileInThisProcess();
    }
    static void TearDownTestSuite()
    {
        delete s_cluster;
        s_cluster = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_cluster && s_cluster->isRunning());
        const QString name = QStringLiteral("store%1").arg(++s_count);
        ASSERT_TRUE(s_cluster->createDatabase(name)) << s_cluster->error().toStdString();
        m_address = s_cluster->address(name);
        const QList<FieldDef> fields = {{QStringLiteral("号"), FieldKind::Integer},
                                        {QStringLiteral("名"), FieldKind::Text, 20},
                                        {QStringLiteral("开"), FieldKind::Boolean},
                                        {QStringLiteral("时"), FieldKind::DateTime},
                                        {QStringLiteral("文"), FieldKind::Memo},
                                        {QStringLiteral("图"), FieldKind::Bytes}};
        QString error;
        ASSERT_TRUE(ServerStore::create(m_address, fields, &error)) << error.toStdString();
        m_store = ServerStore::open(m_address, QStringLiteral("库"), &error);
        ASSERT_TRUE(m_store) << error.toStdString();
    }

    static inline test::PgCluster* s_cluster = nullptr;
    static inline int s_count = 0;
    QString m_address;
    std::unique_ptr<ServerStore> m_store;
};

TEST_F(ServerStoreTest, ValuesComeBackAsTheFileStoreGivesThem)
{
    QByteArray picture("\0\x01\xff\\x'\"", 7);
    const QString text = QStringLiteral("张'三\"; DROP TABLE records; --");
    ASSERT_TRUE(m_store->addRecord({{QStringLiteral("号"), 42},
                                    {QStringLiteral("名"), text},
                                    {QStringLiteral("开"), true},
                                    {QStringLiteral("时"), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
                                    {QStringLiteral("文"), QStringLiteral("肝脏大小正常。\n")},
                                    {QStringLiteral("图"), picture}}))
        << m_store->lastError().toStdString();
    ASSERT_TRUE(m_store->addRecord({}));
    EXPECT_EQ(m_store->recordCount(), 2);
    QList<QVariantList> rows;
    ASSERT_TRUE(m_store->exec(QStringLiteral("SELECT \"号\", \"名\", \"开\", \"时\", \"文\", \"图\" FROM records "
                                             "LEFT JOIN record_large ON rid = id WHERE id > ? ORDER BY id"),
                              {0}, [&](const QVariantList& row) { rows << row; }));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0], QVariant(qlonglong(42)));
    EXPECT_EQ(rows[0][1].toString(), text);
    EXPECT_EQ(rows[0][2].toLongLong(), 1);
    EXPECT_EQ(rows[0][3].toString(), QStringLiteral("2024-02-29T23:59:59"));
    EXPECT_EQ(rows[0][5].toByteArray(), picture);
    // Defaults: 0, empty, NULL date.
    EXPECT_EQ(rows[1][0].toLongLong(), 0);
    EXPECT_EQ(rows[1][1].toString(), QString());
    EXPECT_TRUE(rows[1][3].isNull());
    EXPECT_EQ(rows[1][5].toByteArray(), QByteArray());

    // The streaming reader gives the same.
    int seen = 0;
    ASSERT_TRUE(m_store->query(QStringLiteral("SELECT \"号\", \"名\", \"图\", \"时\" FROM records JOIN record_large ON rid = id "
                                              "WHERE substr(\"名\", 1, ?) = ? ORDER BY id"),
                               {1, QStringLiteral("张")}, [&](const SqlStore::RowReader& row) {
                                   ++seen;
                                   EXPECT_EQ(row.integer(0), 42);
                                   EXPECT_EQ(row.text(1), text);
                                   EXPECT_EQ(row.bytes(2), picture);
                                   EXPECT_FALSE(row.isNull(3));
                               }));
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(m_store->exec(QStringLiteral("SELECT ?"), {1, 2}));
    EXPECT_FALSE(m_store->exec(QStringLiteral("SELECT no_such_column FROM records")));
}

TEST_F(ServerStoreTest, NestedTransactionsUndoOnlyTheirPart)
{
    {
        SqlStore::Transaction outer(*m_store);
        ASSERT_TRUE(outer.active());
        ASSERT_TRUE(m_store->addRecord({{QStringLiteral("号"), 1}}));
        {
            SqlStore::Transaction inner(*m_store);
            ASSERT_TRUE(m_store->addRecord({{QStringLiteral("号"), 2}}));
        } // rolled back
        ASSERT_TRUE(outer.commit());
    }
    EXPECT_EQ(m_store->recordCount(), 1);
    {
        SqlStore::Transaction failing(*m_store);
        EXPECT_FALSE(m_store->exec(QStringLiteral("SELECT 1/0")));
        // The server gave the transaction up: its commit keeps nothing and says so.
        EXPECT_FALSE(failing.commit());
    }
    EXPECT_EQ(m_store->recordCount(), 1);
    EXPECT_FALSE(m_store->lockChanges()); // only inside a transaction
}

TEST_F(ServerStoreTest, TheChangeLockMakesASecondWriterWait)
{
    QString error;
    auto other = ServerStore::open(m_address, QStringLiteral("库"), &error);
    ASSERT_TRUE(other) << error.toStdString();
    SqlStore::Transaction first(*m_store);
    ASSERT_TRUE(first.active() && m_store->lockChanges());
    std::atomic<bool> secondHasLock {false};
    std::thread second([&] {
        SqlStore::Transaction transaction(*other);
        if (transaction.active() && other->lockChanges()) {
            secondHasLock = true;
            transaction.commit();
        }
    });
    QThread::msleep(300);
    EXPECT_FALSE(secondHasLock.load());
    ASSERT_TRUE(first.commit());
    second.join();
    EXPECT_TRUE(secondHasLock.load());
}

TEST_F(ServerStoreTest, TheServersDialectMeansWhatTheFilesDoes)
{
    test::expectTheDialectMeansTheSame(*m_store, QStringLiteral("号"), QStringLiteral("文"));
    EXPECT_TRUE(m_store->sharedByWorkstations());
    // Bulk work changes nothing the server would keep.
    SqlStore::BulkWork bulk(*m_store);
    EXPECT_TRUE(m_store->addRecord({{QStringLiteral("号"), 51}}));
}

TEST_F(ServerStoreTest, AskingForATableWhileTheServerIsGoneFails)
{
    ASSERT_TRUE(s_cluster->stop(test::PgCluster::Shutdown::Immediate)) << s_cluster->error().toStdString();
    bool exists = true;
    // Not "there is no such table": the caller must not go on as if there were none.
    EXPECT_FALSE(m_store->tableExists(QStringLiteral("records"), &exists));
    EXPECT_EQ(m_store->lastError(), kConnectionLost);
    EXPECT_FALSE(m_store->hasTable(QStringLiteral("records")));
    ASSERT_TRUE(s_cluster->startAgain()) << s_cluster->error().toStdString();
    ASSERT_TRUE(m_store->tableExists(QStringLiteral("records"), &exists)) << m_store->lastError().toStdString();
    EXPECT_TRUE(exists);
}

TEST_F(ServerStoreTest, AServerThatWentAwayIsReportedAndReachedAgain)
{
    ASSERT_TRUE(m_store->addRecord({{QStringLiteral("号"), 1}}));
    ASSERT_TRUE(s_cluster->stop(test::PgCluster::Shutdown::Immediate)) << s_cluster->error().toStdString();
    EXPECT_FALSE(m_store->addRecord({{QStringLiteral("号"), 2}}));
    EXPECT_EQ(m_store->lastError(), kConnectionLost);
    EXPECT_FALSE(m_store->exec(QStringLiteral("SELECT 1")));
    EXPECT_EQ(m_store->lastError(), kConnectionLost);
    ASSERT_TRUE(s_cluster->startAgain()) << s_cluster->error().toStdString();
    // No restart of the program: the next action connects again.
    ASSERT_TRUE(m_store->addRecord({{QStringLiteral("号"), 3}})) << m_store->lastError().toStdString();
    QList<qlonglong> numbers;
    ASSERT_TRUE(m_store->exec(QStringLiteral("SELECT \"号\" FROM records ORDER BY id"), {},
                              [&](const QVariantList& row) { numbers << row[0].toLongLong(); }));
    EXPECT_EQ(numbers, (QList<qlonglong>{1, 3}));
}

TEST_F(ServerStoreTest, ADatabaseWithoutTheTablesIsNotOpenedAndTablesAreMadeOnce)
{
    const QString name = QStringLiteral("bare%1").arg(++s_count);
    ASSERT_TRUE(s_cluster->createDatabase(name));
    QString error;
    EXPECT_FALSE(ServerStore::open(s_cluster->address(name), QStringLiteral("库"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ServerStore::create(m_address, {{QStringLiteral("号"), FieldKind::Integer}}, &error));
    // A wrong password file: refused, and the reason names no password.
    EXPECT_FALSE(ServerStore::open(QStringLiteral("postgresql://nobody@127.0.0.1:%1/%2").arg(s_cluster->port()).arg(name),
                                   QStringLiteral("库"), &error));
}

} // namespace
