// The record search on a department database goes through the search index
// on the server and answers exactly as on a ".edb" file holding the same
// examinations: the same results, and the same rows from the index itself,
// before and after deletions and a save, whether the index grew row by row
// or was built by a copy, on a few hundred examinations and on twenty
// thousand. db-check names a damaged index on the server.
#include "department_fixture.h"

#include "records/exam_table.h"
#include "records/search_index.h"
#include "search/record_search.h"
#include "search/index_query.h"
#include "search/search_rules.h"

#include <QHash>

#include <algorithm>

#include <optional>

using namespace wolan;
using namespace wolan::test;

namespace {

// The five boxes of a search, and whether the ".edb" file finds any row.
struct Search {
    const char* name = "";
    const char* keyword = "";
    const char* exclusion = "";
    const char* scope = "关键字";
    const char* referrer = "";
    const char* examiner = "";
    bool found = true;
};

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QStringList toolArguments(const Search& s)
{
    QStringList args;
    const std::pair<const char*, const char*> boxes[] = {
        {"--name", s.name}, {"--keyword", s.keyword}, {"--exclude", s.exclusion},
        {"--referrer", s.referrer}, {"--examiner", s.examiner},
    };
    for (const auto& [flag, value] : boxes) {
        if (*value)
            args << QLatin1String(flag) << text(value);
    }
    return args << QStringLiteral("--scope") << text(s.scope);
}

search::SearchInput inputOf(const Search& s)
{
    return search::searchInputFromBoxes(text(s.name), text(s.referrer), text(s.examiner), text(s.keyword),
                                        text(s.exclusion), search::scopeFromCaption(text(s.scope)));
}

// Texts longer than what the server keeps of a token's positions.
const QString kLongEcho = QStringLiteral("回声").repeated(9000) + QStringLiteral("特殊结节");
const QString kManyLivers = QStringLiteral("肝").repeated(300) + QStringLiteral("，胆囊壁毛糙");

// Examinations the generator does not write: other years and months,
// letters in both cases, the date down to the second, two items past the
// server's positions, and 殊 and 特 apart.
const QList<QStringList> kExtraSaves = {
    {QStringLiteral("姓名=Ada Lovelace"), QStringLiteral("性别=女"), QStringLiteral("时间=2019-01-05T09:10:00"),
     QStringLiteral("描述=Liver CDFI normal"), QStringLiteral("诊断=肝囊肿")},
    {QStringLiteral("姓名=王特"), QStringLiteral("性别=男"), QStringLiteral("时间=2019-02-07T10:00:00"),
     QStringLiteral("描述=") + kLongEcho, QStringLiteral("诊断=甲状腺结节")},
    {QStringLiteral("姓名=李殊"), QStringLiteral("性别=女"), QStringLiteral("时间=2019-02-08T11:30:05"),
     QStringLiteral("描述=") + kManyLivers, QStringLiteral("诊断=胆囊炎")},
    {QStringLiteral("姓名=周末"), QStringLiteral("性别=男"), QStringLiteral("时间=2019-03-03T07:00:00"),
     QStringLiteral("诊断=特殊肝囊肿")},
    {QStringLiteral("姓名=赵六"), QStringLiteral("性别=男"), QStringLiteral("时间=2020-06-01T08:00:00"),
     QStringLiteral("描述=殊。。。特"), QStringLiteral("诊断=肝囊肿")},
};

const QList<Search> kSearches = {
    {.name = "张"},
    {.name = "Ada"},
    {.name = "ada", .found = false},
    {.keyword = "肝"},
    {.keyword = "囊肿"},
    {.keyword = "肝", .exclusion = "囊肿"},
    {.keyword = "肝", .exclusion = "囊肿", .scope = "诊断"},
    {.keyword = "回声", .exclusion = "光滑", .scope = "描述"},
    {.keyword = "cdfi"},
    {.keyword = "LIVER"},
    {.keyword = "Mmx"},
    {.keyword = "年3月1日"},
    {.keyword = "2019年2月8日11时30分5秒"},
    {.keyword = "男"},
    {.keyword = "女", .exclusion = "肝"},
    {.keyword = "肝", .exclusion = "男"},
    {.exclusion = "女"},
    {.keyword = "特殊"},
    {.keyword = "声特"},
    {.keyword = "殊特", .found = false},
    {.keyword = "结节", .exclusion = "特殊"},
    {.keyword = "肝，胆"},
    {.keyword = "肝，胆", .exclusion = "毛糙", .found = false},
    {.keyword = "无此字样", .found = false},
    {.keyword = "囊肿", .referrer = "林"},
    {.name = "李", .keyword = "囊肿", .found = false},
    {.examiner = "刘佳"},
};

class DepartmentSearchTest : public DepartmentTest {
protected:
    // The same examinations in a new file and a new department database:
    // generated, then kExtraSaves saved into both.
    void makeBoth(int exams, int seed)
    {
        m_file = file(QStringLiteral("科室.edb"));
        m_server = freshDatabase();
        for (const QString& target : {m_file, m_server}) {
            const ToolRun run = tool({QStringLiteral("db-gen"), target, QStringLiteral("--exams"), QString::number(exams),
                                      QStringLiteral("--seed"), QString::number(seed)});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            for (const QStringList& save : kExtraSaves)
                ASSERT_EQ(tool(QStringList {QStringLiteral("save"), target} + save).exitCode, 0);
        }
    }

    // The tool's search on both, for every search of kSearches.
    void expectSameResults(const QString& server)
    {
        for (const Search& s : kSearches) {
            const QStringList args = QStringList {QStringLiteral("search")};
            const ToolRun onFile = tool(args + QStringList {m_file} + toolArguments(s));
            const ToolRun onServer = tool(args + QStringList {server} + toolArguments(s));
            const std::string what = toolArguments(s).join(' ').toStdString();
            EXPECT_EQ(onFile.exitCode, 0) << what << onFile.err.toStdString();
            EXPECT_EQ(onServer.exitCode, 0) << what << onServer.err.toStdString();
            EXPECT_EQ(!onFile.out.isEmpty(), s.found) << what;
            EXPECT_EQ(onServer.out.toStdString(), onFile.out.toStdString()) << what;
        }
    }

    // The 项目索引 of the rows the index gives for each query; nullopt
    // where the index refuses it. Fails the test when the database has no
    // index.
    static QList<std::optional<QList<int>>> indexAnswers(const QString& path, const QList<searchindex::Query>& expressions)
    {
        QList<std::optional<QList<int>>> answers;
        QString error;
        const auto table = ExamTable::open(path, &error);
        EXPECT_TRUE(table) << error.toStdString();
        if (!table)
            return answers;
        EXPECT_TRUE(table->hasSearchIndex()) << path.toStdString();
        QHash<qint64, int> itemIndexOf;
        EXPECT_TRUE(table->forEachRow(RowFields::Tree, [&](const TableRow& row) { itemIndexOf.insert(row.key, row.itemIndex); }));
        for (const searchindex::Query& expression : expressions) {
            QList<qint64> keys;
            if (!table->indexedKeys(expression, &keys)) {
                answers << std::nullopt;
                continue;
            }
            QList<int> indexes;
            for (qint64 key : keys)
                indexes << itemIndexOf.value(key, -1);
            answers << indexes;
        }
        return answers;
    }

    // The index asked on both with the query of every search of kSearches
    // that goes to the index, which both answer, and with `raw`, which both
    // answer alike or both refuse: the same rows.
    void expectSameIndexRows(const QString& server, const QList<searchindex::Query>& raw)
    {
        QList<searchindex::Query> expressions;
        for (const Search& s : kSearches) {
            const search::SearchInput input = inputOf(s);
            ASSERT_EQ(search::checkInput(input), search::Refusal::None) << s.keyword;
            const search::IndexQuery query = search::indexQueryFor(input);
            if (query.use == search::IndexQuery::Use::Index)
                expressions << query.expression;
        }
        const qsizetype searches = expressions.size();
        expressions += raw;
        const auto onFile = indexAnswers(m_file, expressions);
        const auto onServer = indexAnswers(server, expressions);
        ASSERT_EQ(onFile.size(), expressions.size());
        ASSERT_EQ(onServer.size(), expressions.size());
        for (qsizetype i = 0; i < expressions.size(); ++i) {
            if (i < searches)
                EXPECT_TRUE(onServer[i].has_value()) << expressions[i].describe().toStdString();
            EXPECT_EQ(onServer[i], onFile[i]) << expressions[i].describe().toStdString();
        }
    }

    void expectSameCheck(const QString& server)
    {
        const ToolRun onFile = tool({QStringLiteral("db-check"), m_file});
        const ToolRun onServer = tool({QStringLiteral("db-check"), server});
        EXPECT_EQ(onFile.exitCode, 0) << onFile.err.toStdString();
        EXPECT_EQ(onServer.exitCode, 0) << onServer.err.toStdString();
        EXPECT_EQ(onServer.out.toStdString(), onFile.out.toStdString());
    }

    // The 项目索引 of the row at `path` in the tree ("2019年\2月"), the
    // same on both.
    int itemIndexOf(const QString& path)
    {
        const QStringList lines = tool({QStringLiteral("tree"), m_file}).out.split(QLatin1Char('\n'));
        return int(lines.indexOf(path));
    }

    void deleteOnBoth(int index)
    {
        ASSERT_GE(index, 0);
        for (const QString& target : {m_file, m_server}) {
            const ToolRun run = tool({QStringLiteral("delete"), target, QString::number(index)});
            ASSERT_EQ(run.exitCode, 0) << index << run.err.toStdString();
        }
    }

    // The result lines of a search run in this process: number, 项目索引,
    // text, 性别, path and picture of each.
    static QStringList resultLines(ExamTable& table, const search::SearchInput& input, bool fullScan)
    {
        QStringList lines;
        search::RecordSearch searching([&table] { return &table; }, {});
        const auto take = [&](const search::SearchResult& r) {
            lines << QStringLiteral("%1|%2|%3|%4|%5|%6").arg(r.number).arg(r.itemIndex).arg(r.text, r.sexText, r.path).arg(r.picture);
        };
        const search::ScanOutcome outcome = fullScan ? searching.runFullScan(input, take) : searching.run(input, take);
        EXPECT_FALSE(outcome.failed);
        return lines;
    }

    // Every search of kSearches on both open tables gives the same lines,
    // most of them some; on the server those of `scanned` also without the
    // index.
    static void expectSameLines(ExamTable& onFile, ExamTable& onServer, const QList<int>& scanned)
    {
        int finding = 0;
        for (int i = 0; i < kSearches.size(); ++i) {
            const Search& s = kSearches[i];
            const search::SearchInput input = inputOf(s);
            const std::string what = toolArguments(s).join(' ').toStdString();
            const QStringList fileLines = resultLines(onFile, input, false);
            const QStringList serverLines = resultLines(onServer, input, false);
            finding += fileLines.isEmpty() ? 0 : 1;
            EXPECT_EQ(serverLines, fileLines) << what;
            if (scanned.contains(i))
                EXPECT_EQ(resultLines(onServer, input, true), serverLines) << what;
        }
        EXPECT_GT(finding, kSearches.size() / 2);
    }

    QString m_file;
    QString m_server;
};

// Query trees beyond those the search writes: every entry, sexes joined
// by OR, two phrases side by side, a NOT inside a NOT, a NOT standing
// alone and under an OR, a double NOT, phrases in either order, an
// empty phrase (no entry) alone and negated, and NOTs over an item that
// keeps no positions.
using searchindex::Query;
const QList<Query> kRawQueries = {
    Query::everyEntry(),
    Query::either(Query::sexEntries(1), Query::sexEntries(0)),
    Query::both(Query::phrase(QStringLiteral("肝")), Query::phrase(QStringLiteral("囊肿"))),
    Query::butNot(Query::phraseIn(searchindex::Conclusion, QStringLiteral("肝")),
                  Query::butNot(Query::phraseIn(searchindex::Findings, QStringLiteral("肝")),
                                Query::phraseIn(searchindex::Name, QStringLiteral("张")))),
    Query::both(Query::sexEntries(2), Query::either(Query::phrase(QStringLiteral("殊")), Query::phrase(QStringLiteral("特")))),
    Query::negated(Query::phrase(QStringLiteral("肝囊肿"))),
    Query::either(Query::negated(Query::phraseIn(searchindex::Findings, QStringLiteral("肝"))), Query::sexEntries(1)),
    Query::negated(Query::negated(Query::phraseIn(searchindex::Findings, QStringLiteral("肝肝")))),
    Query::either(Query::phraseIn(searchindex::Findings, QStringLiteral("殊特")),
                  Query::phraseIn(searchindex::Findings, QStringLiteral("特殊"))),
    Query::phraseIn(searchindex::Findings, QString()),
    Query::negated(Query::phraseIn(searchindex::Findings, QString())),
    // Over an item past the vector's limits (kManyLivers): tokens it holds,
    // but not side by side, negated once through NOT and through AND NOT,
    // and twice.
    Query::negated(Query::phraseIn(searchindex::Findings, QStringLiteral("毛胆"))),
    Query::butNot(Query::sexEntries(1), Query::phraseIn(searchindex::Findings, QStringLiteral("毛胆"))),
    Query::butNot(Query::everyEntry(), Query::phrase(QStringLiteral("糙肝"))),
    Query::negated(Query::negated(Query::phraseIn(searchindex::Findings, QStringLiteral("毛胆")))),
};

TEST_F(DepartmentSearchTest, SearchesAnswerOnTheServerAsOnTheFileThroughChanges)
{
    makeBoth(600, 11);
    expectSameCheck(m_server);
    expectSameResults(m_server);
    expectSameIndexRows(m_server, kRawQueries);

    // A patient, a month and a whole year deleted, then a save into a year
    // that is there and one that is new.
    deleteOnBoth(5); // a patient of 2018年\3月
    deleteOnBoth(itemIndexOf(QStringLiteral("2019年\\3月")));
    deleteOnBoth(itemIndexOf(QStringLiteral("2020年")));
    for (const QString& target : {m_file, m_server}) {
        for (const QStringList& save : {QStringList {QStringLiteral("姓名=孙特殊"), QStringLiteral("时间=2019-02-09T08:00:00"),
                                                     QStringLiteral("诊断=特殊肝囊肿")},
                                        QStringList {QStringLiteral("姓名=钱殊"), QStringLiteral("时间=2021-01-02T08:00:00"),
                                                     QStringLiteral("描述=") + kManyLivers}}) {
            const ToolRun run = tool(QStringList {QStringLiteral("save"), target} + save);
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        }
    }
    expectSameCheck(m_server);
    expectSameResults(m_server);
    expectSameIndexRows(m_server, kRawQueries);
}

// Twenty thousand examinations copied into the server (the index built at
// once over all of them): the same results as on the file, also without
// the index, before and after a patient, a month and the first year go.
TEST_F(DepartmentSearchTest, TwentyThousandExaminationsAnswerAsOnTheFileBeforeAndAfterDeletions)
{
    m_file = file(QStringLiteral("科室.edb"));
    m_server = freshDatabase(QStringLiteral("large"));
    const ToolRun made = tool({QStringLiteral("db-gen"), m_file, QStringLiteral("--exams"), QStringLiteral("20000"),
                               QStringLiteral("--seed"), QStringLiteral("3")});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    for (const QStringList& save : kExtraSaves)
        ASSERT_EQ(tool(QStringList {QStringLiteral("save"), m_file} + save).exitCode, 0);
    const ToolRun copy = tool({QStringLiteral("copy"), m_file, m_server});
    ASSERT_EQ(copy.exitCode, 0) << copy.err.toStdString();
    expectSameIndexRows(m_server, kRawQueries);

    // 肝 over all items, 女 without 肝, a name, a phrase in one item.
    const QList<int> scanned = {3, 14, 0, 7};
    {
        QString error;
        const auto onFile = ExamTable::open(m_file, &error);
        ASSERT_TRUE(onFile) << error.toStdString();
        const auto onServer = ExamTable::open(m_server, &error);
        ASSERT_TRUE(onServer) << error.toStdString();
        expectSameLines(*onFile, *onServer, scanned);

        // A patient, a month of the second year, then the first year.
        int month = -1;
        int years = 0;
        ASSERT_TRUE(onFile->readFolderRows(RowFields::Tree, [&](const TableRow& row) {
            years += row.parentIndex == -1 ? 1 : 0;
            if (years == 2 && row.parentIndex >= 0 && month < 0)
                month = row.itemIndex;
        }));
        ASSERT_GT(month, 0);
        for (const int index : {month, 5, 0}) {
            for (ExamTable* table : {onFile.get(), onServer.get()}) {
                const SubtreeDeletion deleted = table->deleteSubtree(index);
                ASSERT_TRUE(deleted.ok) << index << table->lastError().toStdString();
            }
        }
        expectSameLines(*onFile, *onServer, scanned);
    }
    expectSameCheck(m_server);
    expectSameIndexRows(m_server, kRawQueries);
}

// The copy streams the rows as text: a backslash, a tab, CR LF and quotes
// in an examination's texts arrive as they are, and are found.
TEST_F(DepartmentSearchTest, ACopyBuildsTheIndexOnTheServer)
{
    makeBoth(200, 5);
    const QString awkward = QStringLiteral("反斜杠\\路径\t制表\r\n换行'单引号\"双引号\\N");
    const ToolRun saved = tool({QStringLiteral("save"), m_file, QStringLiteral("姓名=钱\\三"),
                                QStringLiteral("时间=2019-04-01T08:00:00"), QStringLiteral("描述=") + awkward,
                                QStringLiteral("备注=\t")});
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    const QString copied = freshDatabase(QStringLiteral("copy"));
    const ToolRun copy = tool({QStringLiteral("copy"), m_file, copied});
    ASSERT_EQ(copy.exitCode, 0) << copy.err.toStdString();
    expectSameCheck(copied);
    expectSameResults(copied);
    expectSameIndexRows(copied, kRawQueries);

    // Every row's texts, and a search for the awkward ones.
    QList<QStringList> texts[2];
    QStringList found[2];
    const QString paths[2] = {m_file, copied};
    for (int i = 0; i < 2; ++i) {
        QString error;
        const auto table = ExamTable::open(paths[i], &error);
        ASSERT_TRUE(table) << error.toStdString();
        ASSERT_TRUE(table->forEachRow(RowFields::Texts, [&](const TableRow& row) {
            texts[i] << QStringList {row.itemName} + searchindex::itemTexts(row);
        }));
        found[i] = resultLines(*table, search::SearchInput {{}, {}, {}, QStringLiteral("\\路径\t"), {}, search::Scope::AllItems},
                               false);
    }
    EXPECT_EQ(texts[1], texts[0]);
    EXPECT_TRUE(std::any_of(texts[1].begin(), texts[1].end(), [&](const QStringList& row) { return row.contains(awkward); }));
    EXPECT_EQ(found[1], found[0]);
    EXPECT_EQ(found[1].size(), 1);
}

TEST_F(DepartmentSearchTest, DbCheckNamesADamagedIndexOnTheServer)
{
    struct Damage {
        const char* sql;
        const char* says;
    };
    const Damage damages[] = {
        {"DELETE FROM search_entries WHERE key = (SELECT max(key) FROM search_entries)", "is missing from the search index"},
        {"INSERT INTO search_entries SELECT min(id), 0, 'mr'::tsvector FROM records", "the search index holds key"},
        {"UPDATE search_entries SET year_key = year_key + 1 WHERE key = (SELECT max(key) FROM search_entries)",
         "under year row key"},
        {"DROP INDEX search_entries_doc", "lacks its index search_entries_doc"},
    };
    for (const Damage& damage : damages) {
        const QString address = freshDatabase();
        ASSERT_EQ(tool({QStringLiteral("db-gen"), address, QStringLiteral("--exams"), QStringLiteral("40")}).exitCode, 0);
        ASSERT_EQ(tool({QStringLiteral("db-check"), address}).exitCode, 0);
        const auto done = cluster().superuserSql(QString::fromUtf8(damage.sql), address.section(QLatin1Char('/'), -1));
        ASSERT_TRUE(done) << done.error.toStdString();
        const ToolRun check = tool({QStringLiteral("db-check"), address});
        EXPECT_NE(check.exitCode, 0) << damage.sql;
        EXPECT_TRUE(check.err.contains(QLatin1String(damage.says))) << damage.sql << " " << check.err.toStdString();
    }
}

} // namespace
