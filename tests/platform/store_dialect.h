#pragma once
// Checks of what each store spells in its own dialect (table existence,
// key sets, the long-field join), run on the file store and on the server
// store alike, so that SQL written with them means the same on both.
#include "platform/sql_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace wolan::test {

// `store` holds no records yet; `number` names an integer field and
// `memo` a memo field.
inline void expectTheDialectMeansTheSame(SqlStore& store, const QString& number, const QString& memo)
{
    bool exists = false;
    ASSERT_TRUE(store.tableExists(QLatin1String(SqlStore::kMainTable), &exists)) << store.lastError().toStdString();
    EXPECT_TRUE(exists);
    EXPECT_TRUE(store.hasTable(QLatin1String(SqlStore::kLargeTable)));
    exists = true;
    ASSERT_TRUE(store.tableExists(QStringLiteral("no_such_table"), &exists));
    EXPECT_FALSE(exists);
    EXPECT_FALSE(store.hasTable(QStringLiteral("no_such_table")));
    // A name is bound, never pasted.
    EXPECT_FALSE(store.hasTable(QStringLiteral("records' OR '1'='1")));

    // Records 1..50, every third with a memo.
    for (int n = 1; n <= 50; ++n) {
        QList<QPair<QString, QVariant>> values {{number, n}};
        if (n % 3 == 0)
            values << qMakePair(memo, QVariant(QStringLiteral("第%1条").arg(n)));
        ASSERT_TRUE(store.addRecord(values)) << store.lastError().toStdString();
    }
    std::vector<qint64> ids;
    ASSERT_TRUE(store.exec(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(QLatin1String(SqlStore::kMainTable)), {},
                           [&](const QVariantList& row) { ids.push_back(row[0].toLongLong()); }));
    ASSERT_EQ(ids.size(), 50u);

    // A key set picks exactly its keys: none, one, several out of order,
    // and keys of no record.
    const std::vector<std::vector<qint64>> sets = {
        {}, {ids[0]}, {ids[40], ids[2], ids[17]}, {ids[5], ids.back() + 1000, -7},
    };
    for (const std::vector<qint64>& set : sets) {
        QList<int> numbers;
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY id")
                                .arg(quoteField(number), QLatin1String(SqlStore::kMainTable), store.keySetCondition(QStringLiteral("id")));
        ASSERT_TRUE(store.exec(sql, {store.keySetValue(set.data(), set.data() + set.size())},
                               [&](const QVariantList& row) { numbers << row[0].toInt(); }))
            << store.lastError().toStdString();
        QList<int> want;
        for (qint64 id : ids) {
            if (std::find(set.begin(), set.end(), id) != set.end())
                want << int(id - ids[0] + 1);
        }
        EXPECT_EQ(numbers, want) << set.size();
    }
    // Thousands of keys go in one value.
    std::vector<qint64> many;
    for (qint64 k = 0; k < 20000; ++k)
        many.push_back(ids[0] + 2 * k);
    int count = 0;
    ASSERT_TRUE(store.exec(QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                               .arg(QLatin1String(SqlStore::kMainTable), store.keySetCondition(QStringLiteral("id"))),
                           {store.keySetValue(many.data(), many.data() + many.size())},
                           [&](const QVariantList& row) { count = row[0].toInt(); }));
    EXPECT_EQ(count, 25);

    // The long-field join keeps every record, memo or not.
    QList<QString> memos;
    ASSERT_TRUE(store.exec(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY id").arg(quoteField(number), quoteField(memo), store.withLongFields()),
                           {}, [&](const QVariantList& row) {
                               memos << (row[1].isNull() ? QString() : row[1].toString());
                           }))
        << store.lastError().toStdString();
    ASSERT_EQ(memos.size(), 50);
    EXPECT_EQ(memos[2], QStringLiteral("第3条"));
    EXPECT_EQ(memos[3], QString());
    EXPECT_EQ(memos[47], QStringLiteral("第48条"));
}

} // namespace wolan::test
