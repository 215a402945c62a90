// The search index's spelling and upkeep: entries added and taken out in
// the caller's transaction, a year forgotten and its dead part dropped
// later, the whole index built from the rows, and the check that names a
// missing or an extra entry.
#include "records/search_index.h"

#include "exam_fixture.h"
#include "platform/record_store.h"
#include "records/exam_table.h"

#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::schema;
using test::ExamDatabase;
using test::at;
using test::examination;
using wolan::searchindex::Query;

namespace {

// Code points above U+FFFF do not fit into one QChar; fromUcs4 turns them into the surrogate pair
// that the spelling has to read as one character.
QString fromUcs4(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// Every row with its Texts fields, in table order.
QList<TableRow> textRows(ExamTable& table)
{
    QList<TableRow> rows;
    // A failed read fails the calling test but still returns the rows gathered so far, so callers
    // check the size where they depend on it.
    EXPECT_TRUE(table.forEachRow(RowFields::Texts, [&](const TableRow& row) { rows << row; }));
    return rows;
}

// The key of the year row a row belongs to (the last row with 父项索引 -1
// before it), 0 when none stands before it.
qint64 yearKeyOf(const QList<TableRow>& rows, qint64 key)
{
    // Relies on the rows being in ascending key order. The scan stops at the row asked about, so
    // for a year row the answer is the year before it: with the fixture's rows, the key of row 5
    // gives that of row 4, and the key of row 4 gives that of row 0.
    qint64 year = 0;
    for (const TableRow& row : rows) {
        if (row.key >= key)
            break;
        if (row.parentIndex == -1)
            year = row.key;
    }
    return year;
}

// The build runs in a transaction of its own. The conditions are joined by &&, so after a failed
// build the commit is never reached and the transaction is rolled back when it goes out of scope.
bool buildIndex(RecordStore& store, const std::function<void(int, int)>& progress = {})
{
    RecordStore::Transaction transaction(store);
    return transaction.active() && searchindex::build(store, progress) && transaction.commit();
}

QList<qint64> keysOf(const RecordStore& store, const Query& query)
{
    QList<qint64> keys;
    // An empty list alone would not tell a failed search from one without matches, so success is
    // checked here for every caller.
    EXPECT_TRUE(searchindex::matchingKeys(store, query, &keys)) << store.lastError().toStdString();
    return keys;
}

QStringList partTables(const RecordStore& store)
{
    QStringList names;
    // A digit has to follow the prefix, which leaves out the registry search_index_parts. The
    // second pattern drops the tables FTS5 keeps beside each part, such as search_index_1_data, as
    // their names have a third underscore.
    store.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name GLOB 'search_index_[0-9]*' "
                              "AND name NOT GLOB '*_*_*_*' ORDER BY name"),
               {}, [&](const QVariantList& row) { names << row[0].toString(); });
    return names;
}

// Rows: 0 2015年, 1 3月, 2 张三 (男), 3 李四 (女), 4 2016年, 5 1月, 6 张小 (女), 7 王五 (男)
class SearchIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ExamTable& table = db.table();
        Examination first = examination(at(2015, 3, 1), QStringLiteral("张三"), QStringLiteral("男"));
        first.findings = QStringLiteral("肝脏大小正常。\r\n胆囊壁光滑。");
        first.conclusion = QStringLiteral("肝胆未见明显异常");
        ASSERT_TRUE(table.append(first).ok);
        Examination second = examination(at(2015, 3, 2), QStringLiteral("李四"));
        second.findings = QStringLiteral("CDFI：未见异常血流信号。");
        second.conclusion = QStringLiteral("左侧卵巢囊肿。");
        ASSERT_TRUE(table.append(second).ok);
        ASSERT_TRUE(table.append(examination(at(2016, 1, 5), QStringLiteral("张小"))).ok);
        ASSERT_TRUE(table.append(examination(at(2016, 1, 6), QStringLiteral("王五"), QStringLiteral("男"))).ok);
        // Built only after all four examinations are in, so the tests start from an index made
        // from the rows as they stand.
        ASSERT_TRUE(buildIndex(*db.store));
        rows = textRows(table);
        // Four patients, two months and two years. The tests address rows by position in this
        // list, so a different count would make them all point at the wrong rows.
        ASSERT_EQ(rows.size(), 8);
    }

    ExamDatabase db;
    // A snapshot taken at the end of SetUp. It supplies keys as well as the indexed values that
    // removeRows needs; a test that adds rows has to read it again to see them.
    QList<TableRow> rows;
};

TEST(SearchIndexSpelling, OneTokenPerFoldedCodePoint)
{
    using searchindex::spelling;
    EXPECT_EQ(spelling(QString()), QString());
    // Each code point is written as lower-case hexadecimal without leading zeros, and a blank
    // separates the tokens. The full text index therefore sees one word per character, and a
    // search for part of a text becomes a search for a phrase.
    EXPECT_EQ(spelling(QStringLiteral("肝")), QStringLiteral("809d"));
    EXPECT_EQ(spelling(QStringLiteral("囊肿")), QStringLiteral("56ca 80bf"));
    // Case folded; blanks and punctuation are tokens like any character.
    EXPECT_EQ(spelling(QStringLiteral("Ab")), QStringLiteral("61 62"));
    EXPECT_EQ(spelling(QStringLiteral("a b")), QStringLiteral("61 20 62"));
    EXPECT_EQ(spelling(QStringLiteral("，。\r\n")), QStringLiteral("ff0c 3002 d a"));
    EXPECT_EQ(spelling(QString(QChar(0x3000))), QStringLiteral("3000"));
    // A zero character is a token like the others and does not end the text.
    EXPECT_EQ(spelling(QString(QChar(0))), QStringLiteral("0"));
    // Greek: both sigmas fold to σ.
    EXPECT_EQ(spelling(QStringLiteral("Σσς")), QStringLiteral("3c3 3c3 3c3"));
    // Simple folding: ẞ to ß (not "ss"), the Kelvin sign to k, ſ to s.
    EXPECT_EQ(spelling(fromUcs4(0x1E9E)), QStringLiteral("df"));
    EXPECT_EQ(spelling(fromUcs4(0x212A) + fromUcs4(0x17F)), QStringLiteral("6b 73"));
    // Beyond the basic plane: a pair is one code point (Deseret capital
    // long I folds to its small letter).
    EXPECT_EQ(spelling(fromUcs4(0x10400)), QStringLiteral("10428"));
    // U+20000 has no case variant and keeps its value; the x after it shows that reading goes on
    // behind the pair and not in the middle of it.
    EXPECT_EQ(spelling(fromUcs4(0x20000) + QStringLiteral("x")), QStringLiteral("20000 78"));
    // A surrogate without its partner is a code point of its own.
    EXPECT_EQ(spelling(QString(QChar(0xD800)) + QStringLiteral("a")), QStringLiteral("d800 61"));
    // The same holds for a low surrogate at the very end, where no partner can follow.
    EXPECT_EQ(spelling(QStringLiteral("a") + QChar(0xDC00)), QStringLiteral("61 dc00"));
}

TEST(SearchIndexSpelling, QueriesAndItems)
{
    EXPECT_EQ(searchindex::fts5Expression(Query::phrase(QStringLiteral("囊肿"))), QStringLiteral("\"56ca 80bf\""));
    // The number after c is the item's position in itemTexts, counted from 0: the conclusion is
    // number 9 in the list below. The searched text is folded like the indexed one, so A becomes
    // 61.
    EXPECT_EQ(searchindex::fts5Expression(Query::phraseIn(searchindex::Conclusion, QStringLiteral("A"))), QStringLiteral("c9 : \"61\""));
    // Besides the texts an entry has a mark column. It holds r in every entry, which gives queries
    // a way to name all of them, and one of s1, s2 or sx for the sex, where sx stands for not
    // given.
    EXPECT_EQ(searchindex::fts5Expression(Query::everyEntry()), QStringLiteral("mark : r"));
    EXPECT_EQ(searchindex::fts5Expression(Query::sexEntries(1)), QStringLiteral("mark : s1"));
    EXPECT_EQ(searchindex::fts5Expression(Query::sexEntries(2)), QStringLiteral("mark : s2"));
    EXPECT_EQ(searchindex::fts5Expression(Query::sexEntries(0)), QStringLiteral("mark : sx"));

    // Each item gets a distinct value, so two swapped items would show.
    TableRow row;
    row.itemName = QStringLiteral("10—张三");
    row.exam.name = QStringLiteral("张三");
    row.exam.sex = 1;
    row.exam.ageUnit = 0;
    row.exam.age = QStringLiteral("35");
    row.exam.addressKind = 3;
    row.exam.address = QStringLiteral("5床");
    row.exam.department = QStringLiteral("内科");
    row.exam.findings = QStringLiteral("描述");
    row.exam.conclusion = QStringLiteral("诊断");
    row.exam.remark = QStringLiteral("备注");
    row.exam.referrer = QStringLiteral("李医生");
    row.exam.examiner = QStringLiteral("王医生");
    row.exam.time = ExamTime(2015, 3, 10, 9, 5, 0);
    // Sex, age unit and address kind are indexed as their code numbers, not as captions: kind 3 is
    // the text 3. The time comes last, in its written form.
    EXPECT_EQ(searchindex::itemTexts(row),
              (QStringList {QStringLiteral("10—张三"), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("0"),
                            QStringLiteral("35"), QStringLiteral("3"), QStringLiteral("5床"), QStringLiteral("内科"),
                            QStringLiteral("描述"), QStringLiteral("诊断"), QStringLiteral("备注"),
                            QStringLiteral("李医生"), QStringLiteral("王医生"), QStringLiteral("2015年3月10日9时5分")}));
    // Only the parts that are there get written. Without a time of day the date stands alone, and
    // zero seconds are dropped, as in 9时5分 above. A zero minute stays if seconds follow, since
    // 9时7秒 would read differently.
    EXPECT_EQ(searchindex::dateTimeText(ExamTime(2015, 3, 10)), QStringLiteral("2015年3月10日"));
    EXPECT_EQ(searchindex::dateTimeText(ExamTime(2015, 3, 10, 9, 0, 7)), QStringLiteral("2015年3月10日9时0分7秒"));
    EXPECT_EQ(searchindex::dateTimeText(ExamTime()), QString());
}

TEST_F(SearchIndexTest, TheBuildIndexesEveryPatientRowInItsYearsPart)
{
    EXPECT_TRUE(searchindex::exists(*db.store));
    EXPECT_TRUE(db.table().hasSearchIndex());
    EXPECT_EQ(searchindex::problem(*db.store), QString());
    // One part per year.
    EXPECT_EQ(partTables(*db.store).size(), 2);
    // The keys are in ascending order across both parts: 2015's patients come before 2016's. The
    // comparisons below depend on that order.
    const qint64 zhangSan = rows[2].key, liSi = rows[3].key, zhangXiao = rows[6].key, wangWu = rows[7].key;
    EXPECT_EQ(keysOf(*db.store, Query::everyEntry()), (QList<qint64> {zhangSan, liSi, zhangXiao, wangWu}));
    EXPECT_EQ(keysOf(*db.store, Query::phrase(QStringLiteral("张"))), (QList<qint64> {zhangSan, zhangXiao}));
    EXPECT_EQ(keysOf(*db.store, Query::sexEntries(Male)), (QList<qint64> {zhangSan, wangWu}));
    EXPECT_EQ(keysOf(*db.store, Query::sexEntries(Female)), (QList<qint64> {liSi, zhangXiao}));
    // Every examination of the fixture has a sex, so no entry carries the mark for not given.
    EXPECT_EQ(keysOf(*db.store, Query::sexEntries(0)), QList<qint64> {});
    // Letter case folded; a match never spans two items or a line break.
    EXPECT_EQ(keysOf(*db.store, Query::phrase(QStringLiteral("cdfi"))), QList<qint64> {liSi});
    EXPECT_EQ(keysOf(*db.store, Query::phraseIn(searchindex::Findings, QStringLiteral("CDFI："))), QList<qint64> {liSi});
    // The text stands in 李四's findings only, so a search limited to the conclusion must not find
    // it.
    EXPECT_EQ(keysOf(*db.store, Query::phraseIn(searchindex::Conclusion, QStringLiteral("CDFI"))), QList<qint64> {});
    // The carriage return and the line feed are tokens as well. The phrase matches when it
    // contains them and fails in the next check, where 。 and 胆 would have to be neighbours.
    EXPECT_EQ(keysOf(*db.store, Query::phrase(QStringLiteral("。\r\n胆"))), QList<qint64> {zhangSan});
    EXPECT_EQ(keysOf(*db.store, Query::phrase(QStringLiteral("。胆"))), QList<qint64> {});
    // 张三 is the name and 1 is the code of the sex, which is the next item. Although they follow
    // each other in the list, a phrase may not run from one into the other.
    EXPECT_EQ(keysOf(*db.store, Query::phrase(QStringLiteral("张三1"))), QList<qint64> {});
    // Numbers and the date-time are items too.
    EXPECT_EQ(keysOf(*db.store, Query::phrase(QStringLiteral("2016年1月5日9时"))), QList<qint64> {zhangXiao});
    EXPECT_EQ(keysOf(*db.store, Query::butNot(Query::everyEntry(), Query::phrase(QStringLiteral("张")))),
              (QList<qint64> {liSi, wangWu}));
}

TEST_F(SearchIndexTest, EveryShapeOfTreeIsAnsweredByTheFilesIndex)
{
    const qint64 zhangSan = rows[2].key, liSi = rows[3].key, zhangXiao = rows[6].key, wangWu = rows[7].key;
    // The code point of 张 is 5f20, which is how it appears in the expected expressions below.
    const Query zhang = Query::phrase(QStringLiteral("张"));
    const Query men = Query::sexEntries(Male);
    struct Case {
        Query query;
        QString fts5;
        QList<qint64> keys;
    };
    // FTS5 knows NOT only between two operands, so a lone negation is taken from all entries, mark
    // : r. Beside an AND the other operand can serve as the left side, which is why the third case
    // puts the men first. Its result is the men, 张三 and 王五, without the 张 entries: 王五 alone.
    const Case cases[] = {
        // A NOT alone, under an OR, on the left of an AND, and twice.
        {Query::negated(zhang), QStringLiteral("(mark : r) NOT (\"5f20\")"), {liSi, wangWu}},
        {Query::either(Query::negated(zhang), men), QStringLiteral("((mark : r) NOT (\"5f20\")) OR (mark : s1)"),
         {zhangSan, liSi, wangWu}},
        {Query::both(Query::negated(zhang), men), QStringLiteral("(mark : s1) NOT (\"5f20\")"), {wangWu}},
        {Query::negated(Query::negated(zhang)), QStringLiteral("(mark : r) NOT ((mark : r) NOT (\"5f20\"))"),
         {zhangSan, zhangXiao}},
        {Query::both(zhang, men), QStringLiteral("(\"5f20\") AND (mark : s1)"), {zhangSan}},
        {Query::either(Query::sexEntries(Female), men), QStringLiteral("(mark : s2) OR (mark : s1)"),
         {zhangSan, liSi, zhangXiao, wangWu}},
    };
    for (const Case& c : cases) {
        // Both the expression and its result are checked: two expressions may find the same keys
        // in this small table and still differ in meaning.
        EXPECT_EQ(searchindex::fts5Expression(c.query), c.fts5) << c.query.describe().toStdString();
        EXPECT_EQ(keysOf(*db.store, c.query), c.keys) << c.query.describe().toStdString();
    }
}

TEST(SearchIndexQuery, TreesAreEqualByShape)
{
    const Query a = Query::phraseIn(searchindex::Findings, QStringLiteral("肝"));
    EXPECT_TRUE(a == Query::phraseIn(searchindex::Findings, QStringLiteral("肝")));
    EXPECT_FALSE(a == Query::phrase(QStringLiteral("肝")));
    EXPECT_FALSE(a == Query::phraseIn(searchindex::Conclusion, QStringLiteral("肝")));
    // butNot is shorthand and builds the same tree as both with a negated right side, so the two
    // compare equal.
    EXPECT_TRUE(Query::butNot(a, Query::sexEntries(1)) == Query::both(a, Query::negated(Query::sexEntries(1))));
    // The same operands under a different connective are a different query.
    EXPECT_FALSE(Query::both(a, Query::sexEntries(1)) == Query::either(a, Query::sexEntries(1)));
    EXPECT_FALSE(Query::sexEntries(1) == Query::sexEntries(2));
    // A default-constructed query finds everything; it is not an empty search.
    EXPECT_TRUE(Query() == Query::everyEntry());
    // The 8 is the item number of the findings.
    EXPECT_EQ(Query::butNot(a, Query::sexEntries(2)).describe(), QStringLiteral("(phrase(肝) in 8 and not sex 2)"));
}

TEST_F(SearchIndexTest, TheBuildReportsItsProgressAndReplacesEveryPart)
{
    QList<QPair<int, int>> steps;
    // The index from SetUp is still there, so this is a rebuild over existing parts. That two
    // parts remain afterwards shows that the old ones were replaced and not added to.
    ASSERT_TRUE(buildIndex(*db.store, [&](int done, int total) { steps << qMakePair(done, total); }));
    ASSERT_FALSE(steps.isEmpty());
    // The total counts all eight rows of the table, folders included, not just the four patients.
    // The first report comes before a row is done and the last when all are.
    EXPECT_EQ(steps.first(), qMakePair(0, 8));
    EXPECT_EQ(steps.last(), qMakePair(8, 8));
    EXPECT_EQ(partTables(*db.store).size(), 2);
    EXPECT_EQ(searchindex::problem(*db.store), QString());
}

TEST_F(SearchIndexTest, AddedAndRemovedRows)
{
    RecordStore& store = *db.store;
    // A row stored without its entry (as the lead's append will add it).
    ASSERT_TRUE(store.addRecord({{kItemNumber, 100}, {kItemIndex, 8}, {kParentIndex, 5}, {kImageIndex, 2},
                                 {kSelectedImageIndex, 3}, {kItemName, QStringLiteral("7—Σίσυφος")},
                                 {kName, QStringLiteral("Σίσυφος")}, {kSex, 2},
                                 {kFindings, QStringLiteral("ẞ 𐐀 K")}, {kTime, QDateTime(QDate(2016, 1, 7), QTime(8, 0))}}));
    // Read again so that the list ends with the new row, with its key and its texts as the table
    // returns them.
    rows = textRows(db.table());
    const TableRow added = rows.last();
    EXPECT_EQ(yearKeyOf(rows, added.key), rows[4].key);
    // The check names the row, the part and the year it should be in. 2016 is the second year of
    // the build and so has part 2.
    EXPECT_EQ(searchindex::problem(store),
              QStringLiteral("patient row key %1 is missing from search index part 2 (year row key %2)")
                  .arg(added.key).arg(rows[4].key));
    {
        RecordStore::Transaction transaction(store);
        // The caller supplies the key of the year row, which decides the part the entry goes into,
        // and also the transaction.
        ASSERT_TRUE(searchindex::addRow(store, added, rows[4].key));
        ASSERT_TRUE(transaction.commit());
    }
    EXPECT_EQ(searchindex::problem(store), QString());
    // Searched in capitals: the accented letter and the final ς are folded on both sides, so the
    // spellings meet.
    EXPECT_EQ(keysOf(store, Query::phrase(QStringLiteral("ΣΊΣΥΦΟΣ"))), QList<qint64> {added.key});
    EXPECT_EQ(keysOf(store, Query::phrase(QStringLiteral("ß 𐐨 k"))), QList<qint64> {added.key});

    // Taken out with the values it was indexed with: found no more, and
    // the others still are.
    {
        RecordStore::Transaction transaction(store);
        // Both rows belong to 2016. One call takes out several rows of a single year, the one
        // whose key is passed.
        ASSERT_TRUE(searchindex::removeRows(store, {added, rows[6]}, rows[4].key));
        ASSERT_TRUE(transaction.commit());
    }
    EXPECT_EQ(keysOf(store, Query::phrase(QStringLiteral("σ"))), QList<qint64> {});
    EXPECT_EQ(keysOf(store, Query::phrase(QStringLiteral("张"))), QList<qint64> {rows[2].key});
    EXPECT_EQ(keysOf(store, Query::everyEntry()), (QList<qint64> {rows[2].key, rows[3].key, rows[7].key}));
    // Two rows lack their entry now, 张小 and the added one. The check reports a single problem,
    // here the one with the lower key.
    EXPECT_EQ(searchindex::problem(store),
              QStringLiteral("patient row key %1 is missing from search index part 2 (year row key %2)")
                  .arg(rows[6].key).arg(rows[4].key));
    // The row itself goes: the index agrees again.
    ASSERT_TRUE(store.exec(QStringLiteral("DELETE FROM records WHERE id IN (?, ?)"), {rows[6].key, added.key}));
    EXPECT_EQ(searchindex::problem(store), QString());
    // Asked a second time on purpose: the check must not change what it reports on.
    EXPECT_EQ(searchindex::problem(store), QString());

    // An entry whose row is gone is an extra entry.
    ASSERT_TRUE(store.exec(QStringLiteral("DELETE FROM records WHERE id = ?"), {rows[7].key}));
    // 王五's row was deleted without removeRows, so part 2 still holds its entry. This is the
    // reverse of the missing entry above and has a message of its own.
    EXPECT_EQ(searchindex::problem(store),
              QStringLiteral("search index part 2 (year row key %1) holds key %2, no patient row of its year")
                  .arg(rows[4].key).arg(rows[7].key));
}

TEST_F(SearchIndexTest, ChangesUndoneWithTheirTransaction)
{
    RecordStore& store = *db.store;
    {
        // No commit follows, so leaving the block undoes both changes: the entry taken out of 2015
        // and the forgetting of 2016.
        RecordStore::Transaction transaction(store);
        ASSERT_TRUE(searchindex::removeRows(store, {rows[2]}, rows[0].key));
        ASSERT_TRUE(searchindex::forgetYear(store, rows[4].key));
        // Rolled back.
    }
    EXPECT_EQ(searchindex::problem(store), QString());
    EXPECT_EQ(keysOf(store, Query::everyEntry()).size(), 4);
}

TEST_F(SearchIndexTest, AForgottenYearLeavesADeadPartForTheUpkeep)
{
    RecordStore& store = *db.store;
    {
        RecordStore::Transaction transaction(store);
        // Forgetting the year and deleting its rows share one transaction, so the index and the
        // table agree whether it commits or not. The keys up to 李四's cover the year, its month and
        // its two patients.
        ASSERT_TRUE(searchindex::forgetYear(store, rows[0].key));
        ASSERT_TRUE(store.exec(QStringLiteral("DELETE FROM records WHERE id <= ?"), {rows[3].key}));
        ASSERT_TRUE(transaction.commit());
    }
    EXPECT_EQ(searchindex::problem(store), QString());
    EXPECT_EQ(keysOf(store, Query::everyEntry()), (QList<qint64> {rows[6].key, rows[7].key}));
    // The 2015 part is no longer searched, but its table still exists until dropOneDeadPart
    // removes it.
    EXPECT_EQ(partTables(store).size(), 2);

    // A new year's part takes a number above the dead one.
    ASSERT_TRUE(store.addRecord({{kItemNumber, 100}, {kItemIndex, 4}, {kParentIndex, -1}, {kImageIndex, 4},
                                 {kSelectedImageIndex, 5}, {kItemName, QStringLiteral("2017年")}}));
    ASSERT_TRUE(store.addRecord({{kItemNumber, 101}, {kItemIndex, 5}, {kParentIndex, 4}, {kImageIndex, 4},
                                 {kSelectedImageIndex, 5}, {kItemName, QStringLiteral("2月")}}));
    ASSERT_TRUE(store.addRecord({{kItemNumber, 102}, {kItemIndex, 6}, {kParentIndex, 5}, {kImageIndex, 0},
                                 {kSelectedImageIndex, 1}, {kItemName, QStringLiteral("3—赵六")}, {kName, QStringLiteral("赵六")},
                                 {kSex, 1}}));
    const QList<TableRow> now = textRows(db.table());
    {
        RecordStore::Transaction transaction(store);
        // The three rows just added stand at the end of the list, so the third from last is the
        // 2017 year row. It has no part yet; addRow creates one with the first entry.
        ASSERT_TRUE(searchindex::addRow(store, now.last(), now[now.size() - 3].key));
        ASSERT_TRUE(transaction.commit());
    }
    EXPECT_EQ(partTables(store),
              (QStringList {QStringLiteral("search_index_1"), QStringLiteral("search_index_2"),
                            QStringLiteral("search_index_3")}));
    EXPECT_EQ(searchindex::problem(store), QString());
    EXPECT_EQ(keysOf(store, Query::phrase(QStringLiteral("赵"))), QList<qint64> {now.last().key});

    bool dropped = false;
    // Each call drops at most one part and says through the flag whether it did. The return value
    // only tells success, so a caller repeats the call until the flag stays false.
    ASSERT_TRUE(searchindex::dropOneDeadPart(store, &dropped));
    EXPECT_TRUE(dropped);
    EXPECT_EQ(partTables(store), (QStringList {QStringLiteral("search_index_2"), QStringLiteral("search_index_3")}));
    ASSERT_TRUE(searchindex::dropOneDeadPart(store, &dropped));
    EXPECT_FALSE(dropped);
    EXPECT_EQ(searchindex::problem(store), QString());
    // The live parts are untouched: two entries of 2016 and the new one of 2017.
    EXPECT_EQ(keysOf(store, Query::everyEntry()), (QList<qint64> {rows[6].key, rows[7].key, now.last().key}));
}

TEST_F(SearchIndexTest, AYearWithoutItsPartIsAProblem)
{
    RecordStore& store = *db.store;
    // Here the year's rows stay in the table, unlike in the test before, so the two patients of
    // 2016 are left without a part.
    ASSERT_TRUE(searchindex::forgetYear(store, rows[4].key));
    EXPECT_EQ(searchindex::problem(store),
              QStringLiteral("the 2 patient rows of year row key %1 have no search index part (first key %2)")
                  .arg(rows[4].key).arg(rows[6].key));
    // The build makes it whole and drops the dead part.
    ASSERT_TRUE(buildIndex(store));
    EXPECT_EQ(searchindex::problem(store), QString());
    EXPECT_EQ(partTables(store).size(), 2);
    // Set to true beforehand, so that reading false afterwards proves the call wrote it.
    bool dropped = true;
    ASSERT_TRUE(searchindex::dropOneDeadPart(store, &dropped));
    EXPECT_FALSE(dropped);
}

TEST_F(SearchIndexTest, ARegistryRowWithoutAYearOrATableIsAProblem)
{
    RecordStore& store = *db.store;
    // The registry ties part numbers to year row keys. This entry names a table that does not
    // exist, and its key belongs to a patient row; the missing table is what gets reported.
    ASSERT_TRUE(store.exec(QStringLiteral("INSERT INTO search_index_parts(part, year_key) VALUES(9, ?)"), {rows[2].key}));
    EXPECT_EQ(searchindex::problem(store), QStringLiteral("search index part 9 (year row key %1) has no table").arg(rows[2].key));
    ASSERT_TRUE(store.exec(QStringLiteral("DELETE FROM search_index_parts WHERE part = 9")));
    // Part 2 keeps its table but now points at the month row 1月, which has a parent and so is no
    // year row.
    ASSERT_TRUE(store.exec(QStringLiteral("UPDATE search_index_parts SET year_key = ? WHERE year_key = ?"),
                           {rows[5].key, rows[4].key}));
    EXPECT_EQ(searchindex::problem(store),
              QStringLiteral("search index part 2 names year row key %1, which is no year row").arg(rows[5].key));
}

TEST_F(SearchIndexTest, ADamagedPartIsAProblem)
{
    RecordStore& store = *db.store;
    // Removes blocks from the table in which FTS5 stores the index data of part 1, while the
    // registry and the part's own table stay in place.
    ASSERT_TRUE(store.exec(QStringLiteral("DELETE FROM search_index_1_data WHERE id > 10")));
    const QString problem = searchindex::problem(store);
    // Only the start of the message is compared, up to the word damaged; what follows it is left
    // open.
    EXPECT_TRUE(problem.startsWith(QStringLiteral("search index part 1 (year row key %1) is damaged").arg(rows[0].key)))
        << problem.toStdString();
}

TEST_F(SearchIndexTest, WithoutTheRegistryThereIsNoIndex)
{
    RecordStore& store = *db.store;
    ASSERT_TRUE(store.exec(QStringLiteral("DROP TABLE search_index_parts")));
    EXPECT_FALSE(searchindex::exists(store));
    EXPECT_FALSE(db.table().hasSearchIndex());
    EXPECT_EQ(searchindex::problem(store), QStringLiteral("no search index"));
    QList<qint64> keys;
    // A search without an index fails instead of returning an empty list, which would look like a
    // search without matches.
    EXPECT_FALSE(db.table().indexedKeys(Query::everyEntry(), &keys));
    // The upkeep has nothing to keep; both part tables are dead now.
    EXPECT_TRUE(searchindex::addRow(store, rows[2], rows[0].key));
    // Adding, removing and forgetting all report success when there is no registry, so saving and
    // deleting work the same way in a database without an index.
    EXPECT_TRUE(searchindex::removeRows(store, {rows[2]}, rows[0].key));
    EXPECT_TRUE(searchindex::forgetYear(store, rows[0].key));
    // The statements make the registry again, empty.
    for (const QString& sql : searchindex::statements())
        ASSERT_TRUE(store.exec(sql));
    // The new registry names no part, so both tables left from the old one count as dead. It takes
    // two calls to drop them, and the third finds nothing.
    EXPECT_TRUE(searchindex::exists(store));
    bool dropped = false;
    ASSERT_TRUE(searchindex::dropOneDeadPart(store, &dropped));
    EXPECT_TRUE(dropped);
    ASSERT_TRUE(searchindex::dropOneDeadPart(store, &dropped));
    EXPECT_TRUE(dropped);
    ASSERT_TRUE(searchindex::dropOneDeadPart(store, &dropped));
    EXPECT_FALSE(dropped);
    EXPECT_TRUE(partTables(store).isEmpty());
}

TEST(SearchIndex, PatientRowsBeforeEveryYearRowHaveThePartOfYearKeyZero)
{
    ExamDatabase db;
    RecordStore& store = *db.store;
    // A patient row whose parent 7 does not exist, stored before any year row. The append after it
    // adds 2015年, 3月 and the patient, so 张三 is row 3 of the list.
    ASSERT_TRUE(store.addRecord({{kItemNumber, 1}, {kItemIndex, 0}, {kParentIndex, 7}, {kImageIndex, 0},
                                 {kSelectedImageIndex, 1}, {kItemName, QStringLiteral("1—孤")}, {kName, QStringLiteral("孤")}}));
    ASSERT_TRUE(db.table().append(examination(at(2015, 3, 1), QStringLiteral("张三"))).ok);
    ASSERT_TRUE(buildIndex(store));
    EXPECT_EQ(searchindex::problem(store), QString());
    const QList<TableRow> rows = textRows(db.table());
    EXPECT_EQ(keysOf(store, Query::everyEntry()), (QList<qint64> {rows[0].key, rows[3].key}));
    // The orphan was stored without a sex, so it is the one entry marked as not given.
    EXPECT_EQ(keysOf(store, Query::sexEntries(0)), QList<qint64> {rows[0].key});
    EXPECT_EQ(keysOf(store, Query::phrase(QStringLiteral("孤"))), QList<qint64> {rows[0].key});
}

TEST(SearchIndex, AnEmptyTableBuildsAnEmptyIndex)
{
    ExamDatabase db;
    ASSERT_TRUE(buildIndex(*db.store));
    // An index without entries is still an index: the check has no complaint, whereas a missing
    // registry would be reported as no search index.
    EXPECT_EQ(searchindex::problem(*db.store), QString());
    EXPECT_TRUE(keysOf(*db.store, Query::everyEntry()).isEmpty());
}

TEST_F(SearchIndexTest, RowsReadByKeys)
{
    ExamTable& table = db.table();
    // Collects the keys in the order in which the rows arrive, so the comparisons below also check
    // order and repetition.
    const auto read = [&](const QList<qint64>& keys, RowFields fields = RowFields::TreeAndPeople) {
        QList<qint64> got;
        EXPECT_TRUE(table.readRowsByKeys(fields, keys, [&](const TableRow& row) {
            got << row.key;
            // Only the Texts selection is checked for findings; the default one is used here for
            // its keys alone.
            if (fields == RowFields::Texts && row.key == rows[2].key)
                EXPECT_EQ(row.exam.findings, rows[2].exam.findings);
        }));
        return got;
    };
    // An empty key list is a successful read that delivers no rows.
    EXPECT_EQ(read({}), QList<qint64> {});
    // Neighbouring keys, in contrast to the widely spaced ones in the next check.
    EXPECT_EQ(read({rows[2].key, rows[3].key}), (QList<qint64> {rows[2].key, rows[3].key}));
    // Far apart (looked up one by one), out of order, gone and twice.
    EXPECT_EQ(read({rows[7].key, rows[0].key, 1000000, rows[0].key}), (QList<qint64> {rows[0].key, rows[7].key}));
    EXPECT_EQ(read({rows[2].key, rows[7].key}, RowFields::Texts), (QList<qint64> {rows[2].key, rows[7].key}));
    // Many keys, read in several statements.
    QList<qint64> many;
    // Every third key from 1 to 4999, 1667 in all, of which only a few belong to rows.
    for (qint64 k = 1; k <= 5000; k += 3)
        many << k;
    QList<qint64> expected;
    for (const TableRow& row : rows) {
        // Worked out from the table itself, so the test does not depend on which keys the rows
        // were given.
        if (many.contains(row.key))
            expected << row.key;
    }
    EXPECT_EQ(read(many), expected);
    // Adds 20000 more keys, 1000 apart and far above those of the eight rows. None of them exists,
    // so the expected result stays the same.
    for (qint64 k = 0; k < 20000; ++k)
        many << 100000 + k * 1000;
    EXPECT_EQ(read(many), expected);
}

} // namespace
