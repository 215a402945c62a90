// The search index of a department database: the entries' vectors spelled
// like the file's index, their upkeep and check, and the translation of
// query trees into the server's tsquery.
#include "records/search_index_server.h"

#include "platform/sql_store.h"
#include "records/exam_table_sql.h"
#include "records/schema.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>
#include <optional>

namespace wolan::searchindex::server {

using namespace schema;

namespace {

const QString kEntries = QStringLiteral("search_entries");
const QString kDocIndex = QStringLiteral("search_entries_doc");
const QString kYearIndex = QStringLiteral("search_entries_year");
const QString kResultLinesIndex = QStringLiteral("search_result_lines");
const QString kDayIndex = QStringLiteral("records_day");

// What the server keeps of a token's positions in one vector.
constexpr int kMaxPosition = 16383;
constexpr int kMaxPositionsPerToken = 256;

// The mark is the column after the 14 items.
constexpr int kMarkColumn = kItemCount;
constexpr int kColumns = kItemCount + 1;

// The lexeme of an entry one of whose items kept its tokens without
// positions.
const QString kPartial = QStringLiteral("o");

// The prefix of the lexemes that say two tokens stand side by side in
// some item: a phrase of two characters over all items (囊肿) is then one
// lexeme, answered by the GIN index alone, with no position to test and
// no list per column to merge. They carry no positions, so no item's
// length makes them inexact. (One character needs none: its lexemes of
// each column hold no positions to test either.)
const QString kAnyItem = QStringLiteral("a");
// Between the two tokens of a pair: no token holds it.
constexpr QLatin1Char kPairJoint('.');

constexpr int kBuildBatch = 8000;        // rows read at a time by the build
constexpr unsigned kBuildThreads = 4;    // threads spelling the build's vectors
constexpr int kKeysPerStatement = 5000;  // keys deleted or read by one statement

// Two digits for every item column, so that no column's prefix and token
// spell another's: "c1" + "1a" would read as "c11" + "a".
QString prefixOf(int column)
{
    return column == kMarkColumn ? QStringLiteral("m") : QStringLiteral("c%1").arg(column, 2, 10, QLatin1Char('0'));
}

// A lexeme in a vector or query literal: quoted, quotes and backslashes
// doubled.
QString quoted(const QString& lexeme)
{
    QString text = lexeme;
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The tokens of a row's columns, as the file's index holds them.
QList<QStringList> columnTokens(const TableRow& row)
{
    QList<QStringList> columns;
    columns.reserve(kColumns);
    for (const QString& text : itemTexts(row))
        columns << spelling(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    columns << markOf(row).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return columns;
}

// The code points of a text as the file's index spells its tokens (see
// spelling): a surrogate pair as one, each folded.
void foldedCodePoints(const QString& text, std::vector<char32_t>& out)
{
    out.clear();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        out.push_back(QChar::toCaseFolded(c));
    }
}

// A token's spelling: its code point in lowercase hex.
void appendToken(std::string& out, char32_t c)
{
    spellToken(c, [&](char digit) { out += digit; });
}

// A quoted lexeme of a column: 'c08809d', then its positions.
void appendLexeme(std::string& out, const std::string& prefix, char32_t token)
{
    if (!out.empty())
        out += ' ';
    out += '\'';
    out += prefix;
    appendToken(out, token);
    out += '\'';
}

// The vector literal of a row; *partial tells whether an item kept its
// tokens without positions. Spelled straight into Latin-1 bytes (every
// lexeme is letters, digits and the joint), the order of lexemes and of
// positions left to the server, which sorts them: this runs for every row
// of a copy.
QString entryText(const TableRow& row, bool* partial)
{
    *partial = false;
    std::string text;
    text.reserve(8192);
    std::vector<char32_t> tokens;
    std::vector<std::pair<char32_t, int>> byToken; // (token, position)
    std::vector<quint64> anyItem;                   // pairs of tokens side by side
    const QStringList texts = itemTexts(row);
    for (int column = 0; column < kItemCount; ++column) {
        foldedCodePoints(texts[column], tokens);
        byToken.clear();
        for (size_t i = 0; i < tokens.size(); ++i) {
            byToken.emplace_back(tokens[i], int(i) + 1);
            if (i > 0)
                anyItem.push_back(quint64(tokens[i - 1]) << 21 | tokens[i]);
        }
        std::sort(byToken.begin(), byToken.end());
        bool keepsPositions = tokens.size() <= size_t(kMaxPosition);
        for (size_t i = 0; keepsPositions && i < byToken.size();) {
            size_t j = i;
            while (j < byToken.size() && byToken[j].first == byToken[i].first)
                ++j;
            keepsPositions = j - i <= size_t(kMaxPositionsPerToken);
            i = j;
        }
        *partial = *partial || !keepsPositions;
        const std::string prefix = prefixOf(column).toStdString();
        for (size_t i = 0; i < byToken.size(); ++i) {
            const bool first = i == 0 || byToken[i - 1].first != byToken[i].first;
            if (first)
                appendLexeme(text, prefix, byToken[i].first);
            if (keepsPositions) {
                text += first ? ':' : ',';
                text += std::to_string(byToken[i].second);
            }
        }
    }
    // The mark: "r" at 1, the sex at 2.
    const QStringList mark = markOf(row).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < mark.size(); ++i) {
        if (!text.empty())
            text += ' ';
        text += '\'' + prefixOf(kMarkColumn).toStdString() + mark[i].toStdString() + "':" + std::to_string(i + 1);
    }
    std::sort(anyItem.begin(), anyItem.end());
    anyItem.erase(std::unique(anyItem.begin(), anyItem.end()), anyItem.end());
    const std::string any = kAnyItem.toStdString();
    for (const quint64 lexeme : anyItem) {
        text += " '";
        text += any;
        appendToken(text, char32_t(lexeme >> 21));
        text += kPairJoint.toLatin1();
        appendToken(text, char32_t(lexeme & 0x1FFFFF));
        text += '\'';
    }
    if (*partial)
        text += " '" + kPartial.toStdString() + '\'';
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString docIndexSql()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 USING gin(doc)").arg(kDocIndex, kEntries);
}

// The columns a phrase is looked for in: its item's, or every column.
QList<int> columnsOf(const Query& phrase)
{
    if (phrase.item() >= 0)
        return {phrase.item()};
    QList<int> all;
    for (int column = 0; column < kColumns; ++column)
        all << column;
    return all;
}

// The tokens of a phrase, as the file's index spells them.
QStringList phraseTokens(const Query& phrase)
{
    return spelling(phrase.text()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The mark token of the entries of a sex.
QString sexToken(int sex)
{
    return sex == Male ? QStringLiteral("s1") : sex == Female ? QStringLiteral("s2") : QStringLiteral("sx");
}

// Every entry's mark holds "r".
QString everyLexeme()
{
    return quoted(prefixOf(kMarkColumn) + QStringLiteral("r"));
}

// The tsquery of a query; nullopt when no entry can match (an empty
// phrase). `positive` tells whether the part stands as it is (or under an
// even number of NOTs): there a phrase also lets through a partial entry
// holding its tokens; where it stands negated it never matches one, so
// that the NOT keeps the entry. Either way the result holds every entry
// the query matches, and exactly those among the entries that are not
// partial.
std::optional<QString> toTsquery(const Query& node, bool positive)
{
    switch (node.kind()) {
    case Query::Kind::Phrase: {
        const QStringList tokens = phraseTokens(node);
        if (tokens.isEmpty())
            return std::nullopt;
        // Two tokens in any item: their pair's lexeme is exact.
        if (node.item() < 0 && tokens.size() == 2)
            return QStringLiteral("(%1)").arg(quoted(kAnyItem + tokens.join(kPairJoint)));
        QStringList adjacent, present;
        for (int column : columnsOf(node)) {
            QStringList lexemes;
            for (const QString& token : tokens)
                lexemes << quoted(prefixOf(column) + token);
            adjacent << lexemes.join(QStringLiteral(" <-> "));
            present << lexemes.join(QStringLiteral(" & "));
        }
        const QString exact = QLatin1Char('(') + adjacent.join(QStringLiteral(") | (")) + QLatin1Char(')');
        // One token needs no position: its presence is exact.
        if (tokens.size() == 1)
            return QLatin1Char('(') + exact + QLatin1Char(')');
        if (positive)
            return QStringLiteral("(%1 | %2 & ((%3)))").arg(exact, quoted(kPartial), present.join(QStringLiteral(") | (")));
        return QStringLiteral("(%1 & !%2)").arg(exact, quoted(kPartial));
    }
    case Query::Kind::Sex:
        return QStringLiteral("(%1)").arg(quoted(prefixOf(kMarkColumn) + sexToken(node.sex())));
    case Query::Kind::Every:
        return QStringLiteral("(%1)").arg(everyLexeme());
    case Query::Kind::And: {
        const Query& a = node.operand(0);
        const Query& b = node.operand(1);
        // "a and not b" as the server's "a & !b", which its index answers.
        if (b.kind() == Query::Kind::Not || a.kind() == Query::Kind::Not) {
            const Query& kept = b.kind() == Query::Kind::Not ? a : b;
            const Query& dropped = b.kind() == Query::Kind::Not ? b.operand(0) : a.operand(0);
            const std::optional<QString> left = toTsquery(kept, positive);
            const std::optional<QString> right = toTsquery(dropped, !positive);
            if (!left || !right)
                return left;
            return QStringLiteral("(%1 & !%2)").arg(*left, *right);
        }
        const std::optional<QString> left = toTsquery(a, positive);
        const std::optional<QString> right = toTsquery(b, positive);
        if (!left || !right)
            return std::nullopt;
        return QStringLiteral("(%1 & %2)").arg(*left, *right);
    }
    case Query::Kind::Or: {
        const std::optional<QString> left = toTsquery(node.operand(0), positive);
        const std::optional<QString> right = toTsquery(node.operand(1), positive);
        if (!left || !right)
            return left ? left : right;
        return QStringLiteral("(%1 | %2)").arg(*left, *right);
    }
    case Query::Kind::Not: {
        const std::optional<QString> inner = toTsquery(node.operand(0), !positive);
        if (!inner)
            return QStringLiteral("(%1)").arg(everyLexeme());
        return QStringLiteral("(%1 & !%2)").arg(everyLexeme(), *inner);
    }
    }
    return std::nullopt;
}

bool holdsRun(const QStringList& tokens, const QStringList& run)
{
    for (qsizetype start = 0; start + run.size() <= tokens.size(); ++start) {
        qsizetype i = 0;
        while (i < run.size() && tokens[start + i] == run[i])
            ++i;
        if (i == run.size())
            return true;
    }
    return false;
}

// Whether the query matches a row of these column tokens, as the file's
// index decides it.
bool matches(const Query& node, const QList<QStringList>& columns)
{
    switch (node.kind()) {
    case Query::Kind::Phrase: {
        const QStringList tokens = phraseTokens(node);
        if (tokens.isEmpty())
            return false;
        const QList<int> where = columnsOf(node);
        return std::any_of(where.begin(), where.end(), [&](int c) { return holdsRun(columns[c], tokens); });
    }
    case Query::Kind::Sex: return columns[kMarkColumn].contains(sexToken(node.sex()));
    case Query::Kind::Every: return true;
    case Query::Kind::And: return matches(node.operand(0), columns) && matches(node.operand(1), columns);
    case Query::Kind::Or: return matches(node.operand(0), columns) || matches(node.operand(1), columns);
    case Query::Kind::Not: return !matches(node.operand(0), columns);
    }
    return false;
}

// Drops from `keys` the partial entries the query does not match, testing
// each on its row's texts.
bool testPartial(const SqlStore& store, const Query& query, const QList<qint64>& partial, QList<qint64>* keys)
{
    QSet<qint64> failing;
    for (qsizetype first = 0; first < partial.size(); first += kKeysPerStatement) {
        const qsizetype last = std::min(partial.size(), first + kKeysPerStatement);
        const qint64* begin = partial.constData();
        if (!tablesql::selectRows(store, RowFields::Texts, store.keySetCondition(QStringLiteral("id")),
                                  {store.keySetValue(begin + first, begin + last)}, -1, [&](const TableRow& row) {
                                      if (!matches(query, columnTokens(row)))
                                          failing.insert(row.key);
                                  }))
            return false;
    }
    if (!failing.isEmpty())
        keys->removeIf([&](qint64 key) { return failing.contains(key); });
    return true;
}

struct Entry {
    qint64 key = 0;
    qint64 yearKey = 0;
};

// The entries there should be, in key order: every patient row, under the
// last year row before it (0 before every year row).
bool expectedEntries(const SqlStore& store, QList<Entry>* entries)
{
    qint64 yearKey = 0;
    return tablesql::selectRows(store, RowFields::Tree, QString(), {}, -1, [&](const TableRow& row) {
        if (row.image < FolderImage)
            entries->append({row.key, yearKey});
        if (row.parentIndex == -1)
            yearKey = row.key;
    });
}

// The vectors of the rows, spelled on a few threads: spelling is most of
// the build's own work.
QStringList spelledInParallel(const QList<const TableRow*>& rows)
{
    QStringList docs(rows.size());
    QString* const out = docs.data(); // detached once, before the threads write
    const int threads = int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, kBuildThreads));
    const qsizetype each = (rows.size() + threads - 1) / threads;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads && t * each < rows.size(); ++t) {
        workers.emplace_back([&, t] {
            const qsizetype end = std::min(rows.size(), (t + 1) * each);
            for (qsizetype i = t * each; i < end; ++i) {
                bool partial = false;
                out[i] = entryText(*rows[i], &partial);
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    return docs;
}

bool insertEntries(SqlStore& store, const QList<Entry>& entries, const QStringList& docs)
{
    if (entries.isEmpty())
        return true;
    QStringList rows;
    QVariantList values;
    values.reserve(entries.size() * 3);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        rows << QStringLiteral("(?, ?, ?::tsvector)");
        values << entries[i].key << entries[i].yearKey << docs[i];
    }
    return store.exec(QStringLiteral("INSERT INTO %1(key, year_key, doc) VALUES %2").arg(kEntries, rows.join(QStringLiteral(", "))),
                      values);
}

// The server's kind of index.
class ServerIndex final : public SearchIndex {
public:
    QStringList statements() const override;
    bool exists(const SqlStore& store) const override;
    bool addRow(SqlStore& store, const TableRow& row, qint64 yearKey) const override;
    bool removeRows(SqlStore& store, const QList<TableRow>& rows, qint64 yearKey) const override;
    // Takes out the entries of the year row: a cost per entry, where the
    // file's index drops a whole part later.
    bool forgetYear(SqlStore& store, qint64 yearKey) const override;
    bool build(SqlStore& store, const std::function<void(int done, int total)>& progress) const override;
    bool dropOneDeadPart(SqlStore& store, bool* dropped) const override;
    QString problem(const SqlStore& store) const override;
    bool matchingKeys(const SqlStore& store, const Query& query, QList<qint64>* keys) const override;
};

} // namespace

QStringList ServerIndex::statements() const
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1(key BIGINT PRIMARY KEY, year_key BIGINT NOT NULL, "
                       "doc TSVECTOR NOT NULL)").arg(kEntries),
        docIndexSql(),
        QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(year_key)").arg(kYearIndex, kEntries),
        // Told how many entries hold a common token, the planner reads the
        // whole table and tests every vector, about twice as slow as going
        // through the index; without statistics on the vectors it always
        // takes the index.
        QStringLiteral("ALTER TABLE %1 ALTER COLUMN doc SET STATISTICS 0").arg(kEntries),
        // The vectors out of line: a search reads only the entries' keys,
        // from a heap of small tuples, and tests no vector unless its
        // query needs positions.
        QStringLiteral("ALTER TABLE %1 SET (toast_tuple_target = 128)").arg(kEntries),
        // Compressed by lz4, several times faster to write and read than
        // the server's default, for a little more room.
        QStringLiteral("ALTER TABLE %1 ALTER COLUMN doc SET COMPRESSION lz4").arg(kEntries),
        // What a line of results shows, read by key from the index alone:
        // a search of a quarter of a million rows reads no table row.
        QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(id) INCLUDE (%3)")
            .arg(kResultLinesIndex, tablesql::mainTable(),
                 QStringList {quoteField(kItemIndex), quoteField(kParentIndex), quoteField(kImageIndex),
                              quoteField(kSelectedImageIndex), quoteField(kItemName), quoteField(kName),
                              quoteField(kSex)}
                     .join(QLatin1String(", "))),
        // The day of 时间 as a range of days is asked (the export): without
        // it, the last batch of a range walks every row after the range.
        QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2((substr(%3, 1, 10)))")
            .arg(kDayIndex, tablesql::mainTable(), quoteField(kTime)),
    };
}

bool ServerIndex::exists(const SqlStore& store) const
{
    return store.hasTable(kEntries);
}

bool ServerIndex::addRow(SqlStore& store, const TableRow& row, qint64 yearKey) const
{
    if (!exists(store))
        return true;
    bool partial = false;
    const QString doc = entryText(row, &partial);
    return insertEntries(store, {{row.key, yearKey}}, {doc});
}

bool ServerIndex::removeRows(SqlStore& store, const QList<TableRow>& rows, qint64) const
{
    if (rows.isEmpty() || !exists(store))
        return true;
    QList<qint64> keys;
    keys.reserve(rows.size());
    for (const TableRow& row : rows)
        keys << row.key;
    for (qsizetype first = 0; first < keys.size(); first += kKeysPerStatement) {
        const qsizetype last = std::min(keys.size(), first + kKeysPerStatement);
        if (!store.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(kEntries, store.keySetCondition(QStringLiteral("key"))),
                        {store.keySetValue(keys.constData() + first, keys.constData() + last)}))
            return false;
    }
    return true;
}

bool ServerIndex::forgetYear(SqlStore& store, qint64 yearKey) const
{
    if (!exists(store))
        return true;
    return store.exec(QStringLiteral("DELETE FROM %1 WHERE year_key = ?").arg(kEntries), {yearKey});
}

bool ServerIndex::build(SqlStore& store, const std::function<void(int done, int total)>& progress) const
{
    for (const QString& sql : statements()) {
        if (!store.exec(sql))
            return false;
    }
    // The vectors go in first and the GIN index is made over all of them at
    // the end, many times faster than growing it entry by entry.
    if (!store.exec(QStringLiteral("TRUNCATE %1").arg(kEntries))
        || !store.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(kDocIndex)))
        return false;

    int total = 0;
    if (!store.exec(QStringLiteral("SELECT count(*) FROM %1").arg(tablesql::mainTable()), {},
                    [&](const QVariantList& row) { total = row[0].toInt(); }))
        return false;
    if (progress)
        progress(0, total);

    // A large index is built faster with more memory to sort in; building
    // it for a million rows takes longer than the limit a workstation's
    // statements keep to.
    if (!store.exec(QStringLiteral("SET LOCAL maintenance_work_mem = '1GB'"))
        || !store.exec(QStringLiteral("SET LOCAL statement_timeout = 0")))
        return false;
    qint64 yearKey = 0;
    qint64 lastKey = 0;
    int done = 0;
    QList<Entry> entries;
    QStringList docs;
    for (;;) {
        QList<TableRow> rows;
        rows.reserve(kBuildBatch);
        if (!tablesql::selectRows(store, RowFields::Texts, QStringLiteral("id > ?"), {lastKey}, kBuildBatch,
                                  [&](const TableRow& row) { rows.append(row); }))
            return false;
        entries.clear();
        docs.clear();
        QList<const TableRow*> patients;
        for (const TableRow& row : rows) {
            if (row.image < FolderImage) {
                entries.append({row.key, yearKey});
                patients.append(&row);
            }
            if (row.parentIndex == -1)
                yearKey = row.key;
            lastKey = row.key;
        }
        docs = spelledInParallel(patients);
        qsizetype at = 0;
        if (!store.appendRows(kEntries, {QStringLiteral("key"), QStringLiteral("year_key"), QStringLiteral("doc")},
                              [&](QVariantList& values) {
                                  if (at == entries.size())
                                      return false;
                                  values = {entries[at].key, entries[at].yearKey, docs[at]};
                                  ++at;
                                  return true;
                              }))
            return false;
        done += int(rows.size());
        if (progress)
            progress(std::min(done, total), total);
        if (rows.size() < kBuildBatch)
            break;
    }
    return store.exec(docIndexSql()) && store.exec(QStringLiteral("ANALYZE %1").arg(kEntries))
        && store.exec(QStringLiteral("ANALYZE %1").arg(tablesql::mainTable()));
}

QString ServerIndex::problem(const SqlStore& store) const
{
    if (!exists(store))
        return QStringLiteral("no search index");
    QSet<QString> indexes;
    if (!store.exec(QStringLiteral("SELECT indexname FROM pg_catalog.pg_indexes WHERE schemaname = current_schema() "
                                   "AND tablename = ?"),
                    {kEntries}, [&](const QVariantList& row) { indexes.insert(row[0].toString()); }))
        return QStringLiteral("cannot read the search index: %1").arg(store.lastError());
    for (const QString& index : {kDocIndex, kYearIndex}) {
        if (!indexes.contains(index))
            return QStringLiteral("the search index lacks its index %1").arg(index);
    }

    QList<Entry> held;
    if (!store.query(QStringLiteral("SELECT key, year_key FROM %1 ORDER BY key").arg(kEntries), {},
                     [&](const SqlStore::RowReader& row) { held.append({row.integer(0), row.integer(1)}); }))
        return QStringLiteral("cannot read the search index: %1").arg(store.lastError());
    QList<Entry> want;
    if (!expectedEntries(store, &want))
        return QStringLiteral("cannot read the rows: %1").arg(store.lastError());

    // Both in key order: the first key where they part names the problem.
    qsizetype i = 0;
    while (i < held.size() && i < want.size() && held[i].key == want[i].key) {
        if (held[i].yearKey != want[i].yearKey)
            return QStringLiteral("the search index holds patient row key %1 under year row key %2, not %3")
                .arg(held[i].key).arg(held[i].yearKey).arg(want[i].yearKey);
        ++i;
    }
    if (i < want.size() && (i >= held.size() || want[i].key < held[i].key))
        return QStringLiteral("patient row key %1 is missing from the search index (year row key %2)")
            .arg(want[i].key).arg(want[i].yearKey);
    if (i < held.size())
        return QStringLiteral("the search index holds key %1, no patient row").arg(held[i].key);
    return {};
}

bool ServerIndex::matchingKeys(const SqlStore& store, const Query& query, QList<qint64>* keys) const
{
    keys->clear();
    if (!exists(store))
        return false;
    const std::optional<QString> tsquery = toTsquery(query, true);
    if (!tsquery)
        return true;
    // One statement, so both halves see the same entries: the matches, and
    // among them the partial entries, which are tested here.
    QList<qint64> partial;
    const QString sql = QStringLiteral("SELECT key, 0 FROM %1 WHERE doc @@ ?::tsquery "
                                       "UNION ALL SELECT key, 1 FROM %1 WHERE doc @@ ?::tsquery")
                            .arg(kEntries);
    const QString partialQuery = QStringLiteral("(%1) & %2").arg(*tsquery, quoted(kPartial));
    if (!store.query(sql, {*tsquery, partialQuery}, [&](const SqlStore::RowReader& row) {
            (row.integer(1) == 0 ? *keys : partial).append(row.integer(0));
        }))
        return false;
    if (!std::is_sorted(keys->begin(), keys->end()))
        std::sort(keys->begin(), keys->end());
    if (!partial.isEmpty() && !testPartial(store, query, partial, keys)) {
        keys->clear();
        return false;
    }
    return true;
}

// The server's entries leave with their rows: nothing is left behind.
bool ServerIndex::dropOneDeadPart(SqlStore&, bool* dropped) const
{
    *dropped = false;
    return true;
}

const SearchIndex& index()
{
    static const ServerIndex index;
    return index;
}

QStringList statements()
{
    return index().statements();
}

std::optional<QString> tsqueryOf(const Query& query)
{
    return toTsquery(query, true);
}

} // namespace wolan::searchindex::server
