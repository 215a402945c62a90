// The search through the index gives what the full scan gives: a generated
// database with years of examinations and rows of unusual texts (letters
// with case in Latin, Greek and beyond the basic plane, blanks, sexes other
// than 1 and 2), and several hundred random searches run both ways, their
// result listings compared line by line. Also the index query itself, and
// the stop and a closed database on the indexed path.
#include "search/index_query.h"
#include "search/record_search.h"
#include "search/search_fixture.h"

#include "records/sample_generator.h"
#include "records/search_index.h"

#include <QMap>

#include <optional>
#include <random>

using namespace wolan;
using namespace wolan::search;
using namespace wolan::test;

namespace {

// A code point above U+FFFF becomes two UTF-16 units: 0x10400 gives D801 DC00. Texts cut by units
// can therefore end in the middle of such a character.
QString fromUcs4(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// The chain stops at the first failure, so a build that fails is not committed. Callers have to
// add their rows first if they go in past ExamTable.
bool buildIndex(RecordStore& store)
{
    RecordStore::Transaction transaction(store);
    return transaction.active() && searchindex::build(store) && transaction.commit();
}

// Texts whose letters have case partners of every kind, blanks inside the
// long texts, and the characters of the 男/女 rules inside texts.
const QStringList& oddTexts()
{
    static const QStringList texts = {
        QStringLiteral("B超：CDFI 示 Σίσυφος ΣΑΣ σς；") + fromUcs4(0x10400) + fromUcs4(0x10428) + QStringLiteral("。"),
        QStringLiteral("Straße STRASSE ") + fromUcs4(0x1E9E) + QStringLiteral(" ſ K k İ i ı"),
        QStringLiteral("Graf Ⅰ型，BI-RADS 3类，ⓐⒶ ǅǆǄ"),
        QStringLiteral("肝　内\t回声\r\n男性乳腺发育，女性化"),
        fromUcs4(0x20000) + QStringLiteral("𠀁 ") + fromUcs4(0x1E900) + fromUcs4(0x1E922) + QStringLiteral(" Ꭰꭰ"),
        QStringLiteral("mmX mm MM µm μm ＡＢＣａｂｃ"),
    };
    return texts;
}

// Everything follows from the serial, so the same serial gives the same texts. The different
// moduli mix the fields: serial 5 has texts 5 and 0 as findings, text 1 as conclusion and text 2
// as remark.
Examination oddExamination(int serial, const QDateTime& time)
{
    const QStringList& odd = oddTexts();
    Examination e;
    e.time = time;
    const QString names[] = {QStringLiteral("李男"), QStringLiteral("女娲"), QStringLiteral("ΣΟΦΙΑ"),
                             fromUcs4(0x10400) + QStringLiteral("文"), QStringLiteral("Li Ming"), QStringLiteral("li ming")};
    e.name = names[serial % 6];
    e.sex = serial % 2 == 0 ? schema::Male : schema::Female;
    e.age = QStringLiteral("3") + QString::number(serial);
    e.ageUnit = serial % 3;
    e.addressKind = serial % 5;
    // left(6) counts UTF-16 units. For serial 4 the text starts with two pairs and a blank, five
    // units, so the sixth is the first half of a pair and the address ends in a broken character.
    e.address = serial % 2 ? QStringLiteral("Room ") + QString::number(serial) : odd[serial % odd.size()].left(6);
    e.department = serial % 2 ? QStringLiteral("Ｂ超室") : QStringLiteral("b超室");
    e.findings = odd[serial % odd.size()] + QStringLiteral("\r\n") + odd[(serial + 1) % odd.size()];
    e.conclusion = odd[(serial + 2) % odd.size()];
    // Every third serial has no remark, so empty items are among the rows as well.
    e.remark = serial % 3 ? odd[(serial + 3) % odd.size()] : QString();
    // Referrer and examiner alternate between spellings that differ in case alone, the Greek one
    // with a final sigma too. A search that ignored case would find twice the rows.
    e.referrer = serial % 2 ? QStringLiteral("Dr.Wang") : QStringLiteral("dr.wang");
    e.examiner = serial % 2 ? QStringLiteral("ΣΑΣ") : QStringLiteral("σας");
    return e;
}

// The listing of a search, one line per result.
struct Listing {
    // Kept in the order the results arrive, so two listings are equal only if their order is equal
    // too.
    QStringList lines;
    ScanOutcome outcome;
};

// Both ways go through the same RecordSearch and the same callback, so a difference between two
// listings comes from the search path and not from how they were written down.
Listing listingOf(RecordSearch& search, const SearchInput& input, bool fullScan)
{
    Listing listing;
    const auto found = [&](const SearchResult& r) {
        // The three texts are filled in with one call, so a "%4" inside a result text is not taken
        // for the place of the sex.
        listing.lines << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                             .arg(r.number).arg(r.itemIndex).arg(r.text, r.sexText, r.path).arg(r.picture);
    };
    listing.outcome = fullScan ? search.runFullScan(input, found) : search.run(input, found);
    return listing;
}

QString describe(const SearchInput& in)
{
    const auto shown = [](const QString& text) {
        QString out;
        for (QChar c : text)
            out += c.unicode() < 0x20 || c.isSurrogate() ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')) : QString(c);
        return out;
    };
    return QStringLiteral("name [%1] referrer [%2] examiner [%3] keyword [%4] exclusion [%5] scope %6")
        .arg(shown(in.name), shown(in.referrer), shown(in.examiner), shown(in.keyword), shown(in.exclusion))
        .arg(int(in.scope));
}

// The first line where two listings part, for the failure message.
QString firstDifference(const QStringList& indexed, const QStringList& full)
{
    for (qsizetype i = 0; i < std::max(indexed.size(), full.size()); ++i) {
        const QString a = indexed.value(i, QStringLiteral("(none)"));
        const QString b = full.value(i, QStringLiteral("(none)"));
        if (a != b)
            return QStringLiteral("line %1: indexed [%2], full scan [%3]").arg(i + 1).arg(a, b);
    }
    return {};
}

// Several years of generated examinations with odd rows among them, and
// the index built over them. Made once for the suite.
class IndexedSearch : public ::testing::Test {
protected:
    // The order matters: rows are appended first, then the raw records go straight to the store,
    // and the index is built last so that it covers both.
    static void SetUpTestSuite()
    {
        db = new SearchDatabase;
        ExamTable table(*db->store);
        // An ASSERT inside a lambda leaves the lambda and not the setup. A failed append here is
        // reported, but the steps after the call still run.
        const auto appendAll = [&](quint32 seed, QDate first, int count) {
            SampleGenerator generator(seed, first);
            ExamTable::Batch batch(table);
            for (int i = 0; i < count; ++i) {
                Examination exam = generator.next();
                exam.picture.clear();
                ASSERT_TRUE(table.append(exam).ok);
            }
            ASSERT_TRUE(batch.commit());
        };
        // Four rows a day, with hours 8 to 11: i = 5 falls on the second day at 9:25:01.
        const auto appendOdd = [&](int from, QDate day, int count) {
            for (int i = 0; i < count; ++i)
                ASSERT_TRUE(table.append(oddExamination(from + i, QDateTime(day.addDays(i / 4), QTime(8 + i % 4, 5 * i % 60, i % 2)))).ok);
        };
        appendAll(11, QDate(2015, 12, 22), 700);
        appendOdd(0, QDate(2016, 2, 1), 24);
        appendAll(12, QDate(2017, 12, 28), 500);
        // Starts at serial 24, so the second group carries on from the first and no serial is used
        // twice.
        appendOdd(24, QDate(2018, 3, 1), 24);
        appendAll(13, QDate(2019, 6, 1), 300);
        // Rows of sexes and codes that the append never writes, and one
        // without a date.
        using namespace schema;
        RecordStore& store = *db->store;
        // The row count is the next free item index, because the indexes count from 0; each record
        // below takes one and moves it on.
        int rows = store.recordCount();
        int month = -1;
        // Each row overwrites the value, so it ends as the parent of the last row visited, and the
        // new records are hung next to that row.
        table.forEachRow(RowFields::Tree, [&](const TableRow& row) { month = row.parentIndex; });
        // Of these five, only 1 and 2 are sexes that the 男 and 女 rules name. The others must give
        // the same answer both ways although no rule speaks of them.
        const int sexes[] = {0, 3, 1, 2, -1};
        for (int i = 0; i < 5; ++i) {
            // Written past ExamTable::append() to get values it would not store: age units run
            // from 7 down to 3, address kinds from 0 down to -4, and the fifth record has an empty
            // time. The ages and names hold 男 or 女 as plain text, apart from the sex field.
            ASSERT_TRUE(store.addRecord({{kItemNumber, 100000 + i}, {kItemIndex, rows++}, {kParentIndex, month},
                                         {kImageIndex, i % 2 ? 2 : 0}, {kSelectedImageIndex, i % 2 ? 3 : 1},
                                         {kItemName, QStringLiteral("9—男女") + QString::number(i)},
                                         {kName, QStringLiteral("男女") + QString::number(i)}, {kSex, sexes[i]},
                                         {kAgeUnit, 7 - i}, {kAddressKind, -i}, {kAge, QStringLiteral("女")},
                                         {kFindings, oddTexts()[i]},
                                         {kTime, i == 4 ? QDateTime() : QDateTime(QDate(2019, 7, 1), QTime(0, 0, 0))}}));
        }
        ASSERT_TRUE(buildIndex(store));
        // An empty text means that no problem was found. Without this check a faulty index would
        // show up later as hundreds of differing searches.
        ASSERT_EQ(searchindex::problem(store), QString());
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }

    // Shared by the tests of the suite, which only search and read it. A test that added or
    // deleted rows would change what the ones after it see, so such tests make their own database.
    static SearchDatabase* db;
};

SearchDatabase* IndexedSearch::db = nullptr;

TEST_F(IndexedSearch, TheIndexSpellsTheItemsTheRulesRead)
{
    ExamTable table(*db->store);
    int rows = 0;
    ASSERT_TRUE(table.forEachRow(RowFields::Texts, [&](const TableRow& row) {
        ++rows;
        // The index can agree with the scan only if both take the same texts from a row. A change
        // to the items of one side has to be made on the other as well.
        EXPECT_EQ(searchindex::itemTexts(row), allItemTexts(row)) << row.key;
    }));
    // The setup appends 700 + 24 + 500 + 24 + 300 examinations and adds 5 records, 1553 in all, so
    // the loop above cannot pass by visiting few rows.
    EXPECT_GT(rows, 1500);
}

TEST_F(IndexedSearch, TheQueryOfTheRules)
{
    // The query depends on the input alone, no database is read. The braces below are filled in
    // the order name, referrer, examiner, keyword, exclusion, scope.
    const auto query = [](const SearchInput& in) { return indexQueryFor(in); };
    const QString liver = searchindex::fts5Expression(searchindex::Query::phrase(QStringLiteral("肝")));
    IndexQuery q = query({{}, {}, {}, QStringLiteral("肝"), {}, Scope::AllItems});
    EXPECT_EQ(q.use, IndexQuery::Use::Index);
    EXPECT_TRUE(q.exact);
    EXPECT_EQ(searchindex::fts5Expression(q.expression), liver);
    q = query({QStringLiteral("张"), {}, {}, {}, {}, Scope::AllItems});
    EXPECT_TRUE(q.exact);
    // A name is looked for in its own column, so the same character in the findings of another
    // patient does not count.
    EXPECT_TRUE(q.expression == searchindex::Query::phraseIn(searchindex::Name, QStringLiteral("张")));
    // 男 as the keyword: the men, and the rows whose texts hold it.
    q = query({{}, {}, {}, QStringLiteral("男"), QStringLiteral("肝"), Scope::AllItems});
    EXPECT_TRUE(q.exact);
    // Characters are indexed as their hexadecimal code points: 男 is 7537 and 肝 is 809d. The
    // keyword stands for the sex mark or the character itself, and the exclusion is taken off the
    // whole.
    EXPECT_EQ(searchindex::fts5Expression(q.expression), QStringLiteral("((mark : s1) OR (\"7537\")) NOT (\"809d\")"));
    q = query({{}, {}, {}, QStringLiteral("囊肿"), QStringLiteral("女"), Scope::AllItems});
    // Two characters form one phrase, so 56ca and 80bf have to be neighbours. The exclusion 女
    // takes off the rows with the sex mark and then those with the character in a text.
    EXPECT_EQ(searchindex::fts5Expression(q.expression), QStringLiteral("((\"56ca 80bf\") NOT (mark : s2)) NOT (\"5973\")"));
    q = query({{}, {}, {}, {}, QStringLiteral("肝"), Scope::Conclusion});
    // NOT in FTS5 needs something on its left. With an exclusion alone, the mark r supplies the
    // rows from which it is taken.
    EXPECT_EQ(searchindex::fts5Expression(q.expression), QStringLiteral("(mark : r) NOT (c9 : \"809d\")"));
    EXPECT_TRUE(q.exact);
    // Letters: the folded phrase finds a superset, each row is tested.
    q = query({{}, {}, {}, QStringLiteral("CDFI"), QStringLiteral("肝"), Scope::Findings});
    EXPECT_EQ(q.use, IndexQuery::Use::Index);
    EXPECT_FALSE(q.exact);
    // The keyword is folded to the small letters c, d, f, i, so rows with "cdfi" come back too and
    // are sorted out by the later test. The exclusion has no letters and can stay in the query.
    EXPECT_EQ(searchindex::fts5Expression(q.expression), QStringLiteral("(c8 : \"63 64 66 69\") NOT (c8 : \"809d\")"));
    // A negated part with letters is dropped.
    q = query({QStringLiteral("张"), {}, {}, QStringLiteral("肝"), QStringLiteral("a"), Scope::AllItems});
    EXPECT_FALSE(q.exact);
    // Folded, the exclusion "a" would also take out rows that hold only "A". A row too many is
    // dropped by the later test, but a row the index left out could not be brought back.
    EXPECT_EQ(searchindex::fts5Expression(q.expression), QStringLiteral("(c1 : \"5f20\") AND (\"809d\")"));
    // Nothing left to narrow: every row is read.
    EXPECT_EQ(query({{}, {}, {}, {}, QStringLiteral("a"), Scope::AllItems}).use, IndexQuery::Use::FullScan);
    // Half of a surrogate pair is no character of its own, so it is left to the scan, which
    // compares the units.
    EXPECT_EQ(query({{}, {}, {}, QString(QChar(0xDC00)), {}, Scope::AllItems}).use, IndexQuery::Use::FullScan);
    // No patient row passes a scope the rules do not know.
    EXPECT_EQ(query({{}, {}, {}, QStringLiteral("肝"), {}, Scope::Other}).use, IndexQuery::Use::NoPatient);
    // Characters that another folds to are not answered exactly.
    EXPECT_TRUE(isFoldStable(QStringLiteral("肝2015年，。")));
    // The Kelvin sign and the capital K both fold to k, so a hit on the folded letter does not
    // tell which of them the text holds. Ideographs and digits have no such partners.
    EXPECT_FALSE(isFoldStable(QStringLiteral("k")));
    EXPECT_FALSE(isFoldStable(QStringLiteral("ⅰ")));
    EXPECT_FALSE(isFoldStable(fromUcs4(0x10428)));
    EXPECT_FALSE(isFoldStable(QString(QChar(0xD800))));
    EXPECT_TRUE(isFoldStable(fromUcs4(0x20000)));
}

// Runs `count` random searches through the index and through the full
// scan of `table`, comparing their listings line by line: parts of the
// stored texts (by UTF-16 units, so now and then half of a pair), single
// characters, letters with case, blanks, 男/女, digits and texts found
// nowhere, in every box and scope. Counts the paths the searches took.
void compareRandomSearches(ExamTable& table, int count, quint32 seed, QMap<QString, int>* paths, int* matched)
{
    // Without an index both listings could come from the scan, and their agreement would say
    // nothing.
    ASSERT_TRUE(table.hasSearchIndex());
    RecordSearch search([&table] { return &table; }, {});

    // What to take parts of: every item of every row, and the people.
    QStringList texts, names, referrers, examiners;
    // Empty items are left out of the texts but not out of the three lists of people, which is why
    // partOf() has to deal with an empty entry.
    ASSERT_TRUE(table.forEachRow(RowFields::Texts, [&](const TableRow& row) {
        for (const QString& text : allItemTexts(row)) {
            if (!text.isEmpty())
                texts << text;
        }
        names << row.exam.name;
        referrers << row.exam.referrer;
        examiners << row.exam.examiner;
    }));
    const QStringList special = {
        QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("2015"), QStringLiteral("2016年"), QStringLiteral("0"),
        QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("-1"), QStringLiteral("无此词"),
        QStringLiteral("Σ"), QStringLiteral("σ"), QStringLiteral("ς"), QStringLiteral("ΣΑΣ"), QStringLiteral("ss"),
        QStringLiteral("ß"), fromUcs4(0x1E9E), fromUcs4(0x10400), fromUcs4(0x10428), QStringLiteral("k"),
        QStringLiteral("K"), fromUcs4(0x212A), QStringLiteral("cdfi"), QStringLiteral("CDFI"), QStringLiteral("mm"),
        QStringLiteral("MM"), QStringLiteral("Ⅰ"), QStringLiteral("ⅰ"), QStringLiteral("\t"), QStringLiteral("\r\n"),
        QStringLiteral("。"), QStringLiteral("肝"), QStringLiteral("囊肿"), QStringLiteral("张"), QStringLiteral("i"),
        QStringLiteral("I"), QStringLiteral("İ"), QStringLiteral("ı"), QString(QChar(0xD801)), QString(QChar(0xDC00)),
        fromUcs4(0x20000), QStringLiteral("　"), QStringLiteral(" "), QStringLiteral("ǅ"), QStringLiteral("ǆ"),
        QStringLiteral("µ"), QStringLiteral("μ"), QStringLiteral("ａ"), QStringLiteral("Ａ"), QStringLiteral("s"),
        QStringLiteral("ſ"), QStringLiteral("Ꭰ"), QStringLiteral("ꭰ"), QStringLiteral("年"), QStringLiteral("月"),
        QStringLiteral("日9时"), QStringLiteral("—"), QStringLiteral("Dr"), QStringLiteral("dr."), QStringLiteral("Li"),
    };

    // The standard fixes the numbers this generator gives for a seed, so a failing search comes up
    // again on the next run as long as the rows are the same.
    std::mt19937 random(seed);
    // n has to be above 0, so the pools must not be empty. The slight unevenness of the remainder
    // does not matter here.
    const auto below = [&](int n) { return int(random() % unsigned(n)); };
    const auto chance = [&](int percent) { return below(100) < percent; };
    // Three draws in ten take a special text, the others a piece of a stored one. An empty entry
    // falls back to a special text, because below(0) would divide by zero.
    const auto partOf = [&](const QStringList& pool) {
        if (chance(30))
            return special[below(int(special.size()))];
        const QString& text = pool[below(int(pool.size()))];
        if (text.isEmpty())
            return special[below(int(special.size()))];
        // One unit in 35 of 100 cases, otherwise 1 to 6. A piece that starts near the end comes
        // out shorter: mid() from the last unit gives one unit whatever the length.
        const int length = chance(35) ? 1 : 1 + below(6);
        return text.mid(below(int(text.size())), length);
    };
    // Repeating AllItems weights the draw: five of eight searches read all items, and the other
    // scopes get one in eight each. The draw uses the number 8, which has to follow the length of
    // this list.
    const Scope scopes[] = {Scope::AllItems, Scope::AllItems, Scope::AllItems, Scope::AllItems, Scope::AllItems,
                            Scope::Conclusion, Scope::Findings, Scope::Other};

    // The counter moves only for inputs that checkInput() accepts. Refused ones are drawn again,
    // so the function makes exactly `count` comparisons.
    for (int searches = 0; searches < count;) {
        SearchInput in;
        if (chance(25))
            in.name = partOf(names);
        if (chance(12))
            in.referrer = partOf(referrers);
        if (chance(12))
            in.examiner = partOf(examiners);
        if (chance(75))
            in.keyword = partOf(texts);
        if (chance(30))
            in.exclusion = partOf(texts);
        in.scope = scopes[below(8)];
        if (checkInput(in) != Refusal::None)
            continue;
        ++searches;
        const IndexQuery query = indexQueryFor(in);
        // The flag `exact` is looked at last, since it tells something only when the index is used
        // at all.
        const QString path = query.use == IndexQuery::Use::FullScan ? QStringLiteral("full scan")
            : query.use == IndexQuery::Use::NoPatient                ? QStringLiteral("no patient")
            : query.exact                                            ? QStringLiteral("exact")
                                                                     : QStringLiteral("superset");
        ++(*paths)[path];
        const Listing indexed = listingOf(search, in, false);
        const Listing full = listingOf(search, in, true);
        // A failed scan leaves nothing to compare with, so the run ends here. The checks after it
        // only note a difference and let the remaining searches go on.
        ASSERT_FALSE(full.outcome.failed);
        EXPECT_FALSE(indexed.outcome.failed) << describe(in).toStdString() << " " << table.lastError().toStdString();
        EXPECT_EQ(indexed.outcome.matches, full.outcome.matches) << describe(in).toStdString();
        // Comparing the matches alone would miss a wrong row that makes up for a lost one; the
        // lines show it, and the message names the first that differs.
        EXPECT_EQ(indexed.lines, full.lines) << describe(in).toStdString() << " (" << path.toStdString() << ") "
                                            << firstDifference(indexed.lines, full.lines).toStdString();
        *matched += full.lines.isEmpty() ? 0 : 1;
    }
}

TEST_F(IndexedSearch, RandomSearchesGiveWhatTheFullScanGives)
{
    ExamTable table(*db->store);
    QMap<QString, int> paths;
    int matched = 0;
    compareRandomSearches(table, 600, 20240611, &paths, &matched);
    // Every path was taken, and most searches found something.
    for (const char* path : {"exact", "superset", "full scan", "no patient"})
        EXPECT_GT(paths.value(QLatin1String(path)), 5) << path;
    // Two listings that are both empty agree as well, so a run with few hits would prove little.
    EXPECT_GT(matched, 300);
    std::printf("paths: exact %d, superset %d, full scan %d, no patient %d; %d of 600 found something\n",
                paths.value(QStringLiteral("exact")), paths.value(QStringLiteral("superset")),
                paths.value(QStringLiteral("full scan")), paths.value(QStringLiteral("no patient")), matched);
}

// Deletions leave gaps in the stored 项目索引 and take rows out of the
// index (a whole year only leaves the registry); the searches still agree,
// before and after the upkeep drops the dead part.
TEST(IndexedSearchAfterDeletions, GivesWhatTheFullScanGives)
{
    // A database of its own, because the deletions would spoil the shared one.
    SearchDatabase db;
    ExamTable table(*db.store);
    // 2016 (November, December), 2017 (June, July), 2018 (January).
    const struct {
        quint32 seed;
        QDate first;
        int count;
    } runs[] = {{21, QDate(2016, 11, 26), 300}, {22, QDate(2017, 6, 28), 300}, {23, QDate(2018, 1, 1), 200}};
    for (const auto& run : runs) {
        SampleGenerator generator(run.seed, run.first);
        ExamTable::Batch batch(table);
        for (int i = 0; i < run.count; ++i) {
            Examination exam = generator.next();
            exam.picture.clear();
            ASSERT_TRUE(table.append(exam).ok);
            // Every sixtieth examination is followed by an odd one in the last second of the same
            // day. That makes 5, 5 and 4 odd rows for the three runs, 814 examinations together.
            if (i % 60 == 0)
                ASSERT_TRUE(table.append(oddExamination(i, QDateTime(exam.time.date(), QTime(23, 59, 59)))).ok);
        }
        ASSERT_TRUE(batch.commit());
    }
    // Nothing calls buildIndex() in this test, so the index has to be kept up by the appends
    // themselves.
    ASSERT_EQ(searchindex::problem(*db.store), QString());
    // Gives the item index of the first row wanted, or of the last one when `last` is set, and -1
    // when there is none. The walk goes through all rows either way.
    const auto find = [&](const std::function<bool(const TableRow&)>& wanted, bool last = false) {
        int found = -1;
        table.forEachRow(RowFields::Tree, [&](const TableRow& row) {
            if ((found < 0 || last) && wanted(row))
                found = row.itemIndex;
        });
        return found;
    };
    const auto isPatient = [](const TableRow& row) { return row.image < schema::FolderImage; };
    // Each found when its turn comes: a deletion moves the later rows up.
    const std::function<int()> targets[] = {
        [&] { return find([&](const TableRow& row) { return isPatient(row) && row.itemIndex > 200; }); },
        [&] { return find([](const TableRow& row) { return row.itemName == QStringLiteral("6月"); }); },
        [&] { return find([](const TableRow& row) { return row.parentIndex == -1; }); },
        [&] { return find(isPatient, true); },
    };
    for (const auto& target : targets) {
        const int item = target();
        ASSERT_GE(item, 0);
        // Read before the deletion, since afterwards the same index may belong to another row; it
        // only serves the failure message.
        const auto shown = table.row(item, RowFields::Tree);
        const int rows = table.rowCount();
        const SubtreeDeletion deletion = table.deleteSubtree(item);
        ASSERT_TRUE(deletion.ok) << item << " " << table.lastError().toStdString();
        ASSERT_LT(table.rowCount(), rows);
        // Checked after each deletion, so the message names the one that left the index wrong and
        // not just the last.
        ASSERT_EQ(searchindex::problem(*db.store), QString()) << shown->itemName.toStdString();
    }
    ASSERT_GT(table.rowCount(), 300);
    QMap<QString, int> paths;
    int matched = 0;
    compareRandomSearches(table, 150, 7, &paths, &matched);
    // tidy() works in steps and returns true while it has to be called again. The second round
    // below then runs on the cleaned index with another seed.
    while (table.tidy()) {
    }
    ASSERT_EQ(searchindex::problem(*db.store), QString());
    compareRandomSearches(table, 150, 8, &paths, &matched);
    // The path counts and the hits add up over both rounds, so these limits apply to 300 searches.
    EXPECT_GT(paths.value(QStringLiteral("exact")), 50);
    EXPECT_GT(matched, 100);
}

TEST_F(IndexedSearch, ChosenSearchesGiveWhatTheFullScanGives)
{
    ExamTable table(*db->store);
    RecordSearch search([&table] { return &table; }, {});
    // Fixed cases that a random run may not draw: 男 and 女 on both sides of one search, an
    // exclusion without a keyword, names of year and month rows, and a word found nowhere.
    const QList<SearchInput> inputs = {
        {{}, {}, {}, QStringLiteral("肝"), {}, Scope::AllItems},
        {{}, {}, {}, QStringLiteral("囊肿"), QStringLiteral("肝"), Scope::AllItems},
        {{}, {}, {}, QStringLiteral("2015"), {}, Scope::AllItems},
        {{}, {}, {}, QStringLiteral("1月"), {}, Scope::AllItems},
        {{}, {}, {}, QStringLiteral("男"), {}, Scope::AllItems},
        {{}, {}, {}, QStringLiteral("女"), QStringLiteral("男"), Scope::AllItems},
        {{}, {}, {}, {}, QStringLiteral("女"), Scope::AllItems},
        {{}, {}, {}, {}, QStringLiteral("男"), Scope::Conclusion},
        {{}, {}, {}, QStringLiteral("0"), {}, Scope::AllItems},
        {{}, {}, {}, QStringLiteral("σ"), {}, Scope::AllItems},
        {{}, {}, {}, QStringLiteral("ss"), QStringLiteral("K"), Scope::Findings},
        {QStringLiteral("男女"), {}, {}, {}, {}, Scope::AllItems},
        {QStringLiteral("Li"), QStringLiteral("Dr"), {}, {}, {}, Scope::AllItems},
        {{}, {}, QStringLiteral("ΣΑΣ"), QStringLiteral("ς"), {}, Scope::AllItems},
        {{}, {}, {}, QStringLiteral("无此词"), {}, Scope::AllItems},
    };
    for (const SearchInput& in : inputs) {
        const Listing indexed = listingOf(search, in, false);
        const Listing full = listingOf(search, in, true);
        EXPECT_EQ(indexed.lines, full.lines) << describe(in).toStdString() << " "
                                            << firstDifference(indexed.lines, full.lines).toStdString();
    }
}

TEST(IndexedSearchRun, StopAndAClosedDatabaseOnTheIndexedPath)
{
    QList<ExamSpec> many;
    // Days 1 to 28 of one month, then days 1 to 12 again, so the 40 patients hang under one year
    // and one month row.
    for (int i = 0; i < 40; ++i)
        many << ExamSpec{at(2015, 3, 1 + i % 28), QStringLiteral("病人%1").arg(i)};
    SearchDatabase db(many);
    ASSERT_TRUE(buildIndex(*db.store));
    ExamTable table(*db.store);
    ExamTable* current = &table;
    int turns = 0;
    // The callback has to reach the search it is handed to, which does not exist yet when the
    // lambda is written. The pointer is set before run() and so before the callback can be called.
    RecordSearch* pointer = nullptr;
    RecordSearch scan([&] { return current; }, [&] {
        if (++turns == 3)
            pointer->stop();
    }, 0);
    pointer = &scan;
    QList<SearchResult> results;
    ScanOutcome outcome = scan.run({QStringLiteral("病人"), {}, {}, {}, {}, Scope::AllItems},
                                   [&](const SearchResult& r) { results << r; });
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(scan.running());
    // The stop on the third turn comes after one result, which stays with the caller. The number
    // depends on how often the search takes a turn, here with 0 as the last argument.
    ASSERT_EQ(results.size(), 1);
    // The year row is item 0 and the month row item 1, so the first patient is item 2.
    EXPECT_EQ(results[0].itemIndex, 2);
    EXPECT_EQ(results[0].path, QStringLiteral("2015年\\3月\\1—病人0"));
    // The same object can search again after a stop. The turn counter is already past 3 and the
    // test is for equality, so the callback does not stop this run.
    outcome = scan.run({QStringLiteral("病人1"), {}, {}, {}, {}, Scope::AllItems}, [](const SearchResult&) {});
    EXPECT_FALSE(outcome.stopped);
    // 病人1 itself and 病人10 to 病人19.
    EXPECT_EQ(outcome.matches, 11);

    // Logged out meanwhile: the search ends, failed.
    turns = 0;
    RecordSearch closing([&] { return current; }, [&] {
        // From here on the source hands out no table, so the search has to ask for it again after
        // each turn instead of keeping the pointer it began with.
        if (++turns == 4)
            current = nullptr;
    }, 0);
    int found = 0;
    outcome = closing.run({QStringLiteral("病人"), {}, {}, {}, {}, Scope::AllItems}, [&](const SearchResult&) { ++found; });
    EXPECT_TRUE(outcome.failed);
    // Results given before the table went away are not taken back; the outcome alone tells the
    // caller that the listing is incomplete.
    EXPECT_EQ(found, 2);
}

TEST(IndexedSearchRun, FolderRowsAndABrokenChainOnTheIndexedPath)
{
    SearchDatabase db({{at(2015, 3, 1), QStringLiteral("张三")},
                       {at(2016, 1, 5), QStringLiteral("张小")}});
    using namespace schema;
    // The two examinations and their year and month rows take items 0 to 5, so this one is item 6.
    // Its parent 9 does not exist, and the climb to the year cannot be finished.
    ASSERT_TRUE(db.store->addRecord({{kItemNumber, 10}, {kItemIndex, 6}, {kParentIndex, 9}, {kImageIndex, 0},
                                     {kItemName, QStringLiteral("1—孤")}, {kName, QStringLiteral("孤")}, {kSex, 1}}));
    ASSERT_TRUE(buildIndex(*db.store));
    ExamTable table(*db.store);
    RecordSearch search([&table] { return &table; }, {});
    QList<SearchResult> results;
    search.run({{}, {}, {}, QStringLiteral("2015年"), {}, Scope::AllItems}, [&](const SearchResult& r) { results << r; });
    // The year row itself and the patient dated in that year. Folder rows have to be in the index
    // as well, or the first would be missing.
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].path, QStringLiteral("2015年"));
    EXPECT_EQ(results[1].path, QStringLiteral("2015年\\3月\\1—张三"));
    results.clear();
    search.run({QStringLiteral("孤"), {}, {}, {}, {}, Scope::AllItems}, [&](const SearchResult& r) { results << r; });
    ASSERT_EQ(results.size(), 1);
    // With no parent to be found the path is the row's own name; the row is still reported.
    EXPECT_EQ(results[0].path, QStringLiteral("1—孤"));
}

TEST(IndexedSearchRun, AnIndexThatCannotBeReadLeavesTheSearchToTheScan)
{
    SearchDatabase db({{at(2015, 3, 1), QStringLiteral("张三")}, {at(2016, 1, 5), QStringLiteral("张小")}});
    ASSERT_TRUE(buildIndex(*db.store));
    // Takes away the table behind the index while the store still counts as indexed, so the
    // failure appears only when the query is run.
    ASSERT_TRUE(db.store->exec(QStringLiteral("DROP TABLE search_index_1")));
    ExamTable table(*db.store);
    // Makes sure that the search starts out on the index. If this were false, the test would show
    // the plain scan and no change of path.
    ASSERT_TRUE(table.hasSearchIndex());
    RecordSearch search([&table] { return &table; }, {});
    QList<SearchResult> results;
    const ScanOutcome outcome =
        search.run({QStringLiteral("张"), {}, {}, {}, {}, Scope::AllItems}, [&](const SearchResult& r) { results << r; });
    EXPECT_FALSE(outcome.failed);
    // Exactly two: the scan that takes over has to give every match and must not repeat one
    // already reported.
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[1].path, QStringLiteral("2016年\\1月\\5—张小"));
}

} // namespace
