// The search index of a department database: the entries' vectors spelled
// like the file's index, their upkeep and check, and the translation of
// the file index's queries into the server's (a small parser over the
// query syntax the search writes).
#include "records/search_index_server.h"

#include "platform/sql_store.h"
#include "records/exam_table_sql.h"
#include "records/schema.h"
#include "records/search_index.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace wolan::searchindex::server {

using namespace schema;

namespace {

const QString kEntries = QStringLiteral("search_entries");
const QString kDocIndex = QStringLiteral("search_entries_doc");
const QString kYearIndex = QStringLiteral("search_entries_year");

// What the server keeps of a token's positions in one vector.
constexpr int kMaxPosition = 16383;
constexpr int kMaxPositionsPerToken = 256;

// The mark is the column after the 14 items.
constexpr int kMarkColumn = kItemCount;
constexpr int kColumns = kItemCount + 1;

// The lexeme of an entry one of whose items kept its tokens without
// positions.
const QString kPartial = QStringLiteral("o");

constexpr int kBuildBatch = 2000;        // rows read at a time by the build
constexpr int kEntriesPerInsert = 200;   // entries written by one statement
constexpr int kKeysPerStatement = 5000;  // keys deleted or read by one statement
// Deeper nesting than any query of the search: refused.
constexpr int kMaxDepth = 64;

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

// The vector literal of a row; *partial tells whether an item kept its
// tokens without positions.
QString entryText(const TableRow& row, bool* partial)
{
    QString text;
    *partial = false;
    const QList<QStringList> columns = columnTokens(row);
    for (int column = 0; column < kColumns; ++column) {
        const QStringList& tokens = columns[column];
        QHash<QString, QList<int>> positions;
        QStringList order; // the tokens in the order they first come
        for (int i = 0; i < tokens.size(); ++i) {
            QList<int>& at = positions[tokens[i]];
            if (at.isEmpty())
                order << tokens[i];
            at << i + 1;
        }
        bool keepsPositions = tokens.size() <= kMaxPosition;
        for (auto it = positions.cbegin(); keepsPositions && it != positions.cend(); ++it)
            keepsPositions = it.value().size() <= kMaxPositionsPerToken;
        *partial = *partial || !keepsPositions;
        const QString prefix = prefixOf(column);
        for (const QString& token : order) {
            if (!text.isEmpty())
                text += QLatin1Char(' ');
            text += quoted(prefix + token);
            if (!keepsPositions)
                continue;
            const QList<int>& at = positions[token];
            for (int i = 0; i < at.size(); ++i)
                text += (i == 0 ? QLatin1Char(':') : QLatin1Char(',')) + QString::number(at[i]);
        }
    }
    if (*partial)
        text += QLatin1Char(' ') + quoted(kPartial);
    return text;
}

// "{1,2,3}": keys as the server reads an array of them.
QString keyArray(const qint64* first, const qint64* last)
{
    QString text = QStringLiteral("{");
    for (const qint64* key = first; key != last; ++key) {
        if (key != first)
            text += QLatin1Char(',');
        text += QString::number(*key);
    }
    return text + QLatin1Char('}');
}

QString docIndexSql()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 USING gin(doc)").arg(kDocIndex, kEntries);
}

// --- The query syntax of the file's index, as the search writes it:
// phrases ("t1 t2" or a bare word), each optionally limited to a column
// ("c9 : ..."), joined by AND (or nothing), OR and the binary NOT, with
// parentheses. NOT binds tightest, then AND, then OR.

struct Node {
    enum Kind { Phrase, And, Or, Not } kind = Phrase;
    int column = -1;    // a phrase's column, -1 for every column
    QStringList tokens; // a phrase's tokens
    std::unique_ptr<Node> left, right;
};

struct Symbol {
    enum Kind { End, Open, Close, Colon, String, Word, And, Or, Not } kind = End;
    QString text;
};

bool isTokenChar(QChar c)
{
    return c.unicode() > 127 || c.isLetterOrNumber();
}

// A bare word: token characters and the underscore.
bool isWordChar(QChar c)
{
    return isTokenChar(c) || c == QLatin1Char('_');
}

// The tokens of a phrase's text as the file index's tokenizer cuts them:
// runs of ASCII letters and digits and of any other than ASCII, the ASCII
// letters in lowercase.
QStringList phraseTokens(const QString& text)
{
    QStringList tokens;
    QString current;
    for (const QChar c : text) {
        if (isTokenChar(c)) {
            current += c.unicode() < 128 ? c.toLower() : c;
        } else if (!current.isEmpty()) {
            tokens << current;
            current.clear();
        }
    }
    if (!current.isEmpty())
        tokens << current;
    return tokens;
}

bool lex(const QString& text, QList<Symbol>* out, QString* error)
{
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(':')) {
            out->append(Symbol {c == QLatin1Char('(') ? Symbol::Open : c == QLatin1Char(')') ? Symbol::Close : Symbol::Colon, {}});
            ++i;
        } else if (c == QLatin1Char('"')) {
            // A doubled quote stands for one inside the string.
            QString string;
            ++i;
            for (;;) {
                if (i >= size) {
                    *error = QStringLiteral("a string is not closed");
                    return false;
                }
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < size && text[i + 1] == QLatin1Char('"')) {
                        string += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                string += text[i++];
            }
            out->append(Symbol {Symbol::String, string});
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < size && isWordChar(text[i]))
                ++i;
            const QString word = text.mid(start, i - start);
            const Symbol::Kind kind = word == QLatin1String("AND") ? Symbol::And
                : word == QLatin1String("OR")                     ? Symbol::Or
                : word == QLatin1String("NOT")                    ? Symbol::Not
                                                                  : Symbol::Word;
            out->append(Symbol {kind, word});
        } else {
            *error = QStringLiteral("unexpected \"%1\" in the query").arg(c);
            return false;
        }
    }
    out->append(Symbol {Symbol::End, {}});
    return true;
}

// The column a filter names: c0..c13 or mark, letter case ignored; -2 for
// no column.
int columnNamed(const QString& name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("mark"))
        return kMarkColumn;
    for (int item = 0; item < kItemCount; ++item) {
        if (lower == QStringLiteral("c%1").arg(item))
            return item;
    }
    return -2;
}

class Parser {
public:
    explicit Parser(QList<Symbol> symbols) : m_symbols(std::move(symbols)) {}

    std::unique_ptr<Node> parse(QString* error)
    {
        std::unique_ptr<Node> tree = either(0);
        if (tree && peek() != Symbol::End)
            failWith(QStringLiteral("unexpected text after the query"));
        if (!m_error.isEmpty()) {
            *error = m_error;
            return nullptr;
        }
        return tree;
    }

private:
    Symbol::Kind peek() const { return m_symbols[m_next].kind; }
    const Symbol& take() { return m_symbols[m_next++]; }

    std::unique_ptr<Node> failWith(const QString& why)
    {
        if (m_error.isEmpty())
            m_error = why;
        return nullptr;
    }

    static std::unique_ptr<Node> joined(Node::Kind kind, std::unique_ptr<Node> left, std::unique_ptr<Node> right)
    {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    bool startsPrimary() const
    {
        const Symbol::Kind kind = peek();
        return kind == Symbol::Open || kind == Symbol::String || kind == Symbol::Word;
    }

    std::unique_ptr<Node> either(int depth)
    {
        std::unique_ptr<Node> left = both(depth);
        while (left && peek() == Symbol::Or) {
            take();
            std::unique_ptr<Node> right = both(depth);
            if (!right)
                return nullptr;
            left = joined(Node::Or, std::move(left), std::move(right));
        }
        return left;
    }

    // AND, written or implied by two phrases side by side.
    std::unique_ptr<Node> both(int depth)
    {
        std::unique_ptr<Node> left = butNot(depth);
        while (left && (peek() == Symbol::And || startsPrimary())) {
            if (peek() == Symbol::And)
                take();
            std::unique_ptr<Node> right = butNot(depth);
            if (!right)
                return nullptr;
            left = joined(Node::And, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Node> butNot(int depth)
    {
        std::unique_ptr<Node> left = primary(depth);
        while (left && peek() == Symbol::Not) {
            take();
            std::unique_ptr<Node> right = primary(depth);
            if (!right)
                return nullptr;
            left = joined(Node::Not, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Node> primary(int depth)
    {
        if (depth > kMaxDepth)
            return failWith(QStringLiteral("the query is nested too deeply"));
        if (peek() == Symbol::Open) {
            take();
            std::unique_ptr<Node> inner = either(depth + 1);
            if (!inner)
                return nullptr;
            if (peek() != Symbol::Close)
                return failWith(QStringLiteral("a parenthesis is not closed"));
            take();
            return inner;
        }
        int column = -1;
        if (peek() == Symbol::Word && m_symbols[m_next + 1].kind == Symbol::Colon) {
            column = columnNamed(take().text);
            if (column < -1)
                return failWith(QStringLiteral("no column \"%1\"").arg(m_symbols[m_next - 1].text));
            take();
        }
        if (peek() != Symbol::String && peek() != Symbol::Word)
            return failWith(QStringLiteral("a phrase is missing"));
        auto node = std::make_unique<Node>();
        node->column = column;
        node->tokens = phraseTokens(take().text);
        return node;
    }

    QList<Symbol> m_symbols; // ends with End
    qsizetype m_next = 0;
    QString m_error;
};

std::unique_ptr<Node> parse(const QString& expression, QString* error)
{
    QList<Symbol> symbols;
    if (!lex(expression, &symbols, error))
        return nullptr;
    return Parser(std::move(symbols)).parse(error);
}

QList<int> columnsOf(const Node& phrase)
{
    if (phrase.column >= 0)
        return {phrase.column};
    QList<int> all;
    for (int column = 0; column < kColumns; ++column)
        all << column;
    return all;
}

// The tsquery of a query; nullopt when no entry can match (an empty
// phrase). `positive` tells whether the part stands as it is (or under an
// even number of NOTs): there a phrase also lets through a partial entry
// holding its tokens; where it stands negated it never matches one, so
// that the NOT keeps the entry. Either way the result holds every entry
// the query matches, and exactly those among the entries that are not
// partial.
std::optional<QString> toTsquery(const Node& node, bool positive)
{
    switch (node.kind) {
    case Node::Phrase: {
        if (node.tokens.isEmpty())
            return std::nullopt;
        QStringList adjacent, present;
        for (int column : columnsOf(node)) {
            QStringList lexemes;
            for (const QString& token : node.tokens)
                lexemes << quoted(prefixOf(column) + token);
            adjacent << lexemes.join(QStringLiteral(" <-> "));
            present << lexemes.join(QStringLiteral(" & "));
        }
        const QString exact = QLatin1Char('(') + adjacent.join(QStringLiteral(") | (")) + QLatin1Char(')');
        // One token needs no position: its presence is exact.
        if (node.tokens.size() == 1)
            return QLatin1Char('(') + exact + QLatin1Char(')');
        if (positive)
            return QStringLiteral("(%1 | %2 & ((%3)))").arg(exact, quoted(kPartial), present.join(QStringLiteral(") | (")));
        return QStringLiteral("(%1 & !%2)").arg(exact, quoted(kPartial));
    }
    case Node::And: {
        const std::optional<QString> left = toTsquery(*node.left, positive);
        const std::optional<QString> right = toTsquery(*node.right, positive);
        if (!left || !right)
            return std::nullopt;
        return QStringLiteral("(%1 & %2)").arg(*left, *right);
    }
    case Node::Or: {
        const std::optional<QString> left = toTsquery(*node.left, positive);
        const std::optional<QString> right = toTsquery(*node.right, positive);
        if (!left || !right)
            return left ? left : right;
        return QStringLiteral("(%1 | %2)").arg(*left, *right);
    }
    case Node::Not: {
        const std::optional<QString> left = toTsquery(*node.left, positive);
        const std::optional<QString> right = toTsquery(*node.right, !positive);
        if (!left || !right)
            return left;
        return QStringLiteral("(%1 & !%2)").arg(*left, *right);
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
bool matches(const Node& node, const QList<QStringList>& columns)
{
    switch (node.kind) {
    case Node::Phrase: {
        if (node.tokens.isEmpty())
            return false;
        const QList<int> where = columnsOf(node);
        return std::any_of(where.begin(), where.end(), [&](int c) { return holdsRun(columns[c], node.tokens); });
    }
    case Node::And: return matches(*node.left, columns) && matches(*node.right, columns);
    case Node::Or: return matches(*node.left, columns) || matches(*node.right, columns);
    case Node::Not: return matches(*node.left, columns) && !matches(*node.right, columns);
    }
    return false;
}

// Drops from `keys` the partial entries the query does not match, testing
// each on its row's texts.
bool testPartial(const SqlStore& store, const Node& query, const QList<qint64>& partial, QList<qint64>* keys)
{
    QSet<qint64> failing;
    for (qsizetype first = 0; first < partial.size(); first += kKeysPerStatement) {
        const qsizetype last = std::min(partial.size(), first + kKeysPerStatement);
        const qint64* begin = partial.constData();
        if (!tablesql::selectRows(store, RowFields::Texts, QStringLiteral("id = ANY(CAST(? AS BIGINT[]))"),
                                  {keyArray(begin + first, begin + last)}, -1, [&](const TableRow& row) {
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

} // namespace

QStringList statements()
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
    };
}

bool exists(const SqlStore& store)
{
    return tablesql::hasTable(store, kEntries);
}

bool addRow(SqlStore& store, const TableRow& row, qint64 yearKey)
{
    if (!exists(store))
        return true;
    bool partial = false;
    const QString doc = entryText(row, &partial);
    return insertEntries(store, {{row.key, yearKey}}, {doc});
}

bool removeRows(SqlStore& store, const QList<TableRow>& rows)
{
    if (rows.isEmpty() || !exists(store))
        return true;
    QList<qint64> keys;
    keys.reserve(rows.size());
    for (const TableRow& row : rows)
        keys << row.key;
    for (qsizetype first = 0; first < keys.size(); first += kKeysPerStatement) {
        const qsizetype last = std::min(keys.size(), first + kKeysPerStatement);
        if (!store.exec(QStringLiteral("DELETE FROM %1 WHERE key = ANY(CAST(? AS BIGINT[]))").arg(kEntries),
                        {keyArray(keys.constData() + first, keys.constData() + last)}))
            return false;
    }
    return true;
}

bool forgetYear(SqlStore& store, qint64 yearKey)
{
    if (!exists(store))
        return true;
    return store.exec(QStringLiteral("DELETE FROM %1 WHERE year_key = ?").arg(kEntries), {yearKey});
}

bool build(SqlStore& store, const std::function<void(int done, int total)>& progress)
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
        for (const TableRow& row : rows) {
            if (row.image < FolderImage) {
                bool partial = false;
                entries.append({row.key, yearKey});
                docs.append(entryText(row, &partial));
                if (entries.size() == kEntriesPerInsert) {
                    if (!insertEntries(store, entries, docs))
                        return false;
                    entries.clear();
                    docs.clear();
                }
            }
            if (row.parentIndex == -1)
                yearKey = row.key;
            lastKey = row.key;
        }
        done += int(rows.size());
        if (progress)
            progress(std::min(done, total), total);
        if (rows.size() < kBuildBatch)
            break;
    }
    return insertEntries(store, entries, docs) && store.exec(docIndexSql())
        && store.exec(QStringLiteral("ANALYZE %1").arg(kEntries));
}

QString problem(const SqlStore& store)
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

bool matchingKeys(const SqlStore& store, const QString& expression, QList<qint64>* keys)
{
    keys->clear();
    if (!exists(store))
        return false;
    QString error;
    const std::unique_ptr<Node> query = parse(expression, &error);
    if (!query)
        return false;
    const std::optional<QString> tsquery = toTsquery(*query, true);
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
    if (!partial.isEmpty() && !testPartial(store, *query, partial, keys)) {
        keys->clear();
        return false;
    }
    return true;
}

} // namespace wolan::searchindex::server
