// The search scan over a real database: results in table order with their
// numbers, list texts, pictures and tree paths; year and month rows that
// match; the stop; a database closed during the scan.
#include "records/search_index.h"
#include "search/record_search.h"
#include "search/search_fixture.h"

#include <optional>

using namespace wolan;
using namespace wolan::search;
using namespace wolan::test;

namespace {

// Rows: 0 2015年, 1 3月, 2 1—张三, 3 1—张三丰, 4 10—李四, 5 2016年, 6 1月, 7 5—张小
QList<ExamSpec> exams()
{
    return {
        {at(2015, 3, 1), QStringLiteral("张三")},
        {at(2015, 3, 1, 10), QStringLiteral("张三丰"), QStringLiteral("女")},
        {at(2015, 3, 10), QStringLiteral("李四"), QStringLiteral("女"), QStringLiteral("外科"), QStringLiteral("胆囊结石")},
        {at(2016, 1, 5), QStringLiteral("张小")},
    };
}

QList<SearchResult> runSearch(RecordStore* store, const SearchInput& input, ScanOutcome* outcome = nullptr)
{
    std::optional<ExamTable> table;
    if (store)
        table.emplace(*store);
    RecordSearch scan([&table] { return table ? &*table : nullptr; }, {});
    QList<SearchResult> results;
    const ScanOutcome o = scan.run(input, [&](const SearchResult& r) { results << r; });
    if (outcome)
        *outcome = o;
    return results;
}

SearchInput keyword(const QString& k, Scope scope = Scope::AllItems)
{
    return {{}, {}, {}, k, {}, scope};
}

TEST(RecordSearch, NameResultsInTableOrder)
{
    SearchDatabase db(exams());
    ScanOutcome outcome;
    const QList<SearchResult> results = runSearch(db.store.get(), {QStringLiteral("张"), {}, {}, {}, {}, Scope::AllItems}, &outcome);
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(outcome.matches, 3);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_FALSE(outcome.failed);
    const struct {
        int number, item;
        QString text, sex, path;
        int picture;
    } expected[] = {
        {1, 2, QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("2015年\\3月\\1—张三"), 0},
        {2, 3, QStringLiteral("张三丰"), QStringLiteral("女"), QStringLiteral("2015年\\3月\\1—张三丰"), 2},
        {3, 7, QStringLiteral("张小"), QStringLiteral("男"), QStringLiteral("2016年\\1月\\5—张小"), 0},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(results[i].number, expected[i].number);
        EXPECT_EQ(results[i].itemIndex, expected[i].item);
        EXPECT_EQ(results[i].text, expected[i].text);
        EXPECT_EQ(results[i].sexText, expected[i].sex);
        EXPECT_EQ(results[i].path, expected[i].path);
        EXPECT_EQ(results[i].picture, expected[i].picture);
    }
}

TEST(RecordSearch, FolderRowsMatchByTheirTexts)
{
    SearchDatabase db(exams());
    const QList<SearchResult> years = runSearch(db.store.get(), keyword(QStringLiteral("2015年")));
    // The year row by its name, and every 2015 patient by the date text.
    ASSERT_EQ(years.size(), 4);
    EXPECT_EQ(years[0].itemIndex, 0);
    EXPECT_EQ(years[0].text, QStringLiteral("2015年"));
    EXPECT_EQ(years[0].sexText, QString());
    EXPECT_EQ(years[0].path, QStringLiteral("2015年"));
    EXPECT_EQ(years[0].picture, 4);
    const QList<SearchResult> months = runSearch(db.store.get(), keyword(QStringLiteral("1月")));
    ASSERT_FALSE(months.isEmpty());
    EXPECT_EQ(months[0].itemIndex, 6);
    EXPECT_EQ(months[0].path, QStringLiteral("2016年\\1月"));
}

TEST(RecordSearch, ScopesAndSex)
{
    SearchDatabase db(exams());
    const auto items = [](const QList<SearchResult>& results) {
        QList<int> list;
        for (const SearchResult& r : results)
            list << r.itemIndex;
        return list;
    };
    EXPECT_EQ(items(runSearch(db.store.get(), keyword(QStringLiteral("结石"), Scope::Conclusion))), QList<int>{4});
    EXPECT_EQ(items(runSearch(db.store.get(), keyword(QStringLiteral("结石"), Scope::Findings))), QList<int>{});
    EXPECT_EQ(items(runSearch(db.store.get(), keyword(QStringLiteral("男")))), (QList<int>{2, 7}));
    EXPECT_EQ(items(runSearch(db.store.get(), {{}, {}, {}, QStringLiteral("女"), QStringLiteral("结石"), Scope::AllItems})),
              QList<int>{3});
    // Year and month rows have sex 0: the exclusion "女" alone lists them.
    EXPECT_EQ(items(runSearch(db.store.get(), {{}, {}, {}, {}, QStringLiteral("女"), Scope::AllItems})),
              (QList<int>{0, 1, 2, 5, 6, 7}));
}

TEST(RecordSearch, StopKeepsWhatWasFound)
{
    QList<ExamSpec> many;
    for (int i = 0; i < 40; ++i)
        many << ExamSpec{at(2015, 3, 1 + i % 28), QStringLiteral("病人%1").arg(i)};
    SearchDatabase db(many);
    ExamTable table(*db.store);
    ExamTable* store = &table;
    int turns = 0;
    RecordSearch* scanPointer = nullptr;
    // Events after every row; the third turn presses "停止搜索".
    RecordSearch scan([store] { return store; }, [&] {
        if (++turns == 3)
            scanPointer->stop();
    }, 0);
    scanPointer = &scan;
    QList<SearchResult> results;
    const ScanOutcome outcome = scan.run({QStringLiteral("病人"), {}, {}, {}, {}, Scope::AllItems},
                                         [&](const SearchResult& r) { results << r; });
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(scan.running());
    // Rows 0 and 1 are the year and the month; the stop came after row 2,
    // the first patient.
    EXPECT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].itemIndex, 2);
    // The next scan starts afresh.
    const ScanOutcome again = scan.run({QStringLiteral("病人1"), {}, {}, {}, {}, Scope::AllItems}, [](const SearchResult&) {});
    EXPECT_FALSE(again.stopped);
    EXPECT_EQ(again.matches, 11); // 病人1, 病人10..19
}

TEST(RecordSearch, ADatabaseClosedDuringTheScanEndsIt)
{
    QList<ExamSpec> many;
    for (int i = 0; i < 10; ++i)
        many << ExamSpec{at(2015, 3, 1), QStringLiteral("病人%1").arg(i)};
    SearchDatabase db(many);
    ExamTable table(*db.store);
    ExamTable* current = &table;
    int turns = 0;
    RecordSearch scan([&] { return current; }, [&] {
        if (++turns == 4)
            current = nullptr; // logged out meanwhile
    }, 0);
    int found = 0;
    const ScanOutcome outcome = scan.run({QStringLiteral("病人"), {}, {}, {}, {}, Scope::AllItems}, [&](const SearchResult&) { ++found; });
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(found, 2);
    EXPECT_FALSE(runSearch(nullptr, keyword(QStringLiteral("x"))).size());
}

TEST(RecordSearch, BrokenParentChainStillGivesAPath)
{
    SearchDatabase db;
    using namespace schema;
    // A patient whose parent index points nowhere: the path is what the
    // chain gives.
    ASSERT_TRUE(db.store->addRecord({{kItemIndex, 0}, {kParentIndex, -1}, {kImageIndex, 4}, {kItemName, QStringLiteral("2015年")}}));
    ASSERT_TRUE(db.store->addRecord({{kItemIndex, 1}, {kParentIndex, 7}, {kImageIndex, 0}, {kItemName, QStringLiteral("1—孤")},
                                     {kName, QStringLiteral("孤")}, {kSex, 1}}));
    // Rows written past the table are indexed as an upgrade would index them.
    {
        RecordStore::Transaction transaction(*db.store);
        ASSERT_TRUE(searchindex::build(*db.store));
        ASSERT_TRUE(transaction.commit());
    }
    const QList<SearchResult> results = runSearch(db.store.get(), {QStringLiteral("孤"), {}, {}, {}, {}, Scope::AllItems});
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].path, QStringLiteral("1—孤"));
}

} // namespace
