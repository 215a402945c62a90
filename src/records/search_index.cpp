// The file's search index: one contentless FTS5 table per year row, the
// registry that names them, the upkeep the table's changes call inside
// their transactions, and the translation of query trees into FTS5
// expressions; the spelling of rows both kinds of index share; and the
// choice of the kind for a store. A department database keeps its index on
// the server (search_index_server.cpp).
#include "records/search_index.h"

#include "platform/sql_store.h"
#include "records/exam_table_sql.h"
#include "records/schema.h"
#include "records/search_index_server.h"

#include <QHash>
#include <QMap>

#include <algorithm>

namespace wolan::searchindex {

using namespace schema;

namespace {

const QString kRegistry = QStringLiteral("search_index_parts");
const QString kPartPrefix = QStringLiteral("search_index_");
// Every entry's mark holds "r".
const QString kEveryEntry = QStringLiteral("mark : r");

// Rows read at a time by the build.
constexpr int kBuildBatch = 2000;

QString partTable(qint64 part)
{
    return kPartPrefix + QString::number(part);
}

// The part number in a table name "search_index_<n>", else 0 (the
// registry, the FTS5 shadow tables "search_index_<n>_data" and any other).
qint64 partOfTableName(const QString& name)
{
    if (!name.startsWith(kPartPrefix))
        return 0;
    const QString digits = name.mid(kPartPrefix.size());
    if (digits.isEmpty() || digits.size() > 18)
        return 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    return digits.toLongLong();
}

// "c0, c1, ..., c13, mark": the columns of a part in order.
QString columnList()
{
    QStringList names;
    for (int item = 0; item < kItemCount; ++item)
        names << QStringLiteral("c%1").arg(item);
    names << QStringLiteral("mark");
    return names.join(QStringLiteral(", "));
}

QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QString createPartSql(qint64 part)
{
    // Contentless: the rows hold the texts; the part holds only the tokens.
    // No column sizes (nothing is ranked); full detail for the phrases.
    return QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='', columnsize=0, tokenize='ascii')")
        .arg(partTable(part), columnList());
}

QString insertSql(qint64 part)
{
    return QStringLiteral("INSERT INTO %1(rowid, %2) VALUES(?, %3)")
        .arg(partTable(part), columnList(), placeholders(kItemCount + 1));
}

// A contentless part forgets an entry when given the very values it was
// made from.
QString deleteSql(qint64 part)
{
    return QStringLiteral("INSERT INTO %1(%1, rowid, %2) VALUES('delete', ?, %3)")
        .arg(partTable(part), columnList(), placeholders(kItemCount + 1));
}

// The values of a row's entry: its key, the 14 spelled items, the mark.
QVariantList entryValues(const TableRow& row)
{
    QVariantList values;
    values.reserve(kItemCount + 2);
    values << row.key;
    for (const QString& text : itemTexts(row))
        values << spelling(text);
    values << markOf(row);
    return values;
}

struct Part {
    qint64 part = 0;
    qint64 yearKey = 0;
};

// The registered parts in year order.
bool registeredParts(const SqlStore& store, QList<Part>* parts)
{
    return store.exec(QStringLiteral("SELECT part, year_key FROM %1 ORDER BY year_key").arg(kRegistry), {},
                      [&](const QVariantList& row) { parts->append({row[0].toLongLong(), row[1].toLongLong()}); });
}

// The part numbers of every table named like a part, registered or not.
bool partTables(const SqlStore& store, QList<qint64>* parts)
{
    return store.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'search\\_index\\_%' ESCAPE '\\'"),
                      {}, [&](const QVariantList& row) {
                          if (const qint64 part = partOfTableName(row[0].toString()))
                              parts->append(part);
                      });
}

// The part of the year row `yearKey`: *part 0 when it has none and
// `create` is false.
bool partOfYear(SqlStore& store, qint64 yearKey, bool create, qint64* part)
{
    *part = 0;
    if (!store.exec(QStringLiteral("SELECT part FROM %1 WHERE year_key = ?").arg(kRegistry), {yearKey},
                    [&](const QVariantList& row) { *part = row[0].toLongLong(); }))
        return false;
    if (*part != 0 || !create)
        return true;
    // A new number above every part still standing, dead ones included.
    qint64 highest = 0;
    QList<qint64> tables;
    if (!partTables(store, &tables)
        || !store.exec(QStringLiteral("SELECT coalesce(max(part), 0) FROM %1").arg(kRegistry), {},
                       [&](const QVariantList& row) { highest = row[0].toLongLong(); }))
        return false;
    for (qint64 t : tables)
        highest = std::max(highest, t);
    const qint64 fresh = highest + 1;
    if (!store.exec(createPartSql(fresh))
        || !store.exec(QStringLiteral("INSERT INTO %1(part, year_key) VALUES(?, ?)").arg(kRegistry), {fresh, yearKey}))
        return false;
    *part = fresh;
    return true;
}

// The rowids of a part, ascending.
bool entriesOf(const SqlStore& store, qint64 part, QList<qint64>* keys)
{
    const QString table = partTable(part);
    return store.query(QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?").arg(table), {kEveryEntry},
                       [&](const SqlStore::RowReader& row) { keys->append(row.integer(0)); });
}

void appendHex(QString& out, char32_t c)
{
    spellToken(c, [&](char digit) { out.append(QLatin1Char(digit)); });
}

// The file's kind of index.
class FileIndex final : public SearchIndex {
public:
    QStringList statements() const override;
    bool exists(const SqlStore& store) const override;
    bool addRow(SqlStore& store, const TableRow& row, qint64 yearKey) const override;
    bool removeRows(SqlStore& store, const QList<TableRow>& rows, qint64 yearKey) const override;
    bool forgetYear(SqlStore& store, qint64 yearKey) const override;
    bool build(SqlStore& store, const std::function<void(int done, int total)>& progress) const override;
    bool dropOneDeadPart(SqlStore& store, bool* dropped) const override;
    QString problem(const SqlStore& store) const override;
    bool matchingKeys(const SqlStore& store, const Query& query, QList<qint64>* keys) const override;
};

// The spelled phrase in double quotes: only hex digits and blanks, so
// nothing inside needs quoting.
QString quotedPhrase(const QString& text)
{
    return QLatin1Char('"') + spelling(text) + QLatin1Char('"');
}

QString grouped(const QString& expression)
{
    return QLatin1Char('(') + expression + QLatin1Char(')');
}

} // namespace

QStringList FileIndex::statements() const
{
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS %1(part INTEGER PRIMARY KEY, year_key INTEGER UNIQUE NOT NULL)")
                .arg(kRegistry)};
}

bool FileIndex::exists(const SqlStore& store) const
{
    return store.hasTable(kRegistry);
}

bool FileIndex::addRow(SqlStore& store, const TableRow& row, qint64 yearKey) const
{
    if (!exists(store))
        return true;
    qint64 part = 0;
    return partOfYear(store, yearKey, true, &part) && store.exec(insertSql(part), entryValues(row));
}

bool FileIndex::removeRows(SqlStore& store, const QList<TableRow>& rows, qint64 yearKey) const
{
    if (rows.isEmpty() || !exists(store))
        return true;
    qint64 part = 0;
    if (!partOfYear(store, yearKey, false, &part))
        return false;
    // A year without a part has nothing indexed to take out.
    if (part == 0)
        return true;
    const QString sql = deleteSql(part);
    for (const TableRow& row : rows) {
        if (!store.exec(sql, entryValues(row)))
            return false;
    }
    return true;
}

bool FileIndex::forgetYear(SqlStore& store, qint64 yearKey) const
{
    if (!exists(store))
        return true;
    return store.exec(QStringLiteral("DELETE FROM %1 WHERE year_key = ?").arg(kRegistry), {yearKey});
}

bool FileIndex::build(SqlStore& store, const std::function<void(int done, int total)>& progress) const
{
    for (const QString& sql : statements()) {
        if (!store.exec(sql))
            return false;
    }
    QList<qint64> old;
    if (!partTables(store, &old))
        return false;
    for (qint64 part : old) {
        if (!store.exec(QStringLiteral("DROP TABLE %1").arg(partTable(part))))
            return false;
    }
    if (!store.exec(QStringLiteral("DELETE FROM %1").arg(kRegistry)))
        return false;

    int total = 0;
    if (!store.exec(QStringLiteral("SELECT count(*) FROM %1").arg(tablesql::mainTable()), {},
                    [&](const QVariantList& row) { total = row[0].toInt(); }))
        return false;
    if (progress)
        progress(0, total);

    // Rows are in pre-order by key: a patient row belongs to the last year
    // row before it.
    qint64 yearKey = 0;
    qint64 part = 0;
    QString insert;
    qint64 lastKey = 0;
    int done = 0;
    for (;;) {
        QList<TableRow> rows;
        rows.reserve(kBuildBatch);
        if (!tablesql::selectRows(store, RowFields::Texts, QStringLiteral("id > ?"), {lastKey}, kBuildBatch,
                                  [&](const TableRow& row) { rows.append(row); }))
            return false;
        for (const TableRow& row : rows) {
            if (row.image < FolderImage) {
                if (part == 0) {
                    if (!partOfYear(store, yearKey, true, &part))
                        return false;
                    insert = insertSql(part);
                }
                if (!store.exec(insert, entryValues(row)))
                    return false;
            }
            if (row.parentIndex == -1) {
                yearKey = row.key;
                part = 0;
            }
            lastKey = row.key;
        }
        done += int(rows.size());
        if (progress)
            progress(std::min(done, total), total);
        if (rows.size() < kBuildBatch)
            break;
    }
    return true;
}

bool FileIndex::dropOneDeadPart(SqlStore& store, bool* dropped) const
{
    *dropped = false;
    if (!exists(store))
        return true;
    QList<qint64> tables;
    QList<Part> parts;
    if (!partTables(store, &tables) || !registeredParts(store, &parts))
        return false;
    for (qint64 table : tables) {
        const bool live = std::any_of(parts.begin(), parts.end(), [&](const Part& p) { return p.part == table; });
        if (live)
            continue;
        if (!store.exec(QStringLiteral("DROP TABLE %1").arg(partTable(table))))
            return false;
        *dropped = true;
        return true;
    }
    return true;
}

QString FileIndex::problem(const SqlStore& store) const
{
    if (!exists(store))
        return QStringLiteral("no search index");
    QList<Part> parts;
    QList<qint64> tables;
    if (!registeredParts(store, &parts) || !partTables(store, &tables))
        return QStringLiteral("cannot read the search index: %1").arg(store.lastError());

    // What the index should hold: the patient keys of every year, by the
    // rows as they are.
    QMap<qint64, QList<qint64>> expected;
    QHash<qint64, bool> years;
    qint64 yearKey = 0;
    if (!tablesql::selectRows(store, RowFields::Tree, QString(), {}, -1, [&](const TableRow& row) {
            if (row.image < FolderImage)
                expected[yearKey].append(row.key);
            if (row.parentIndex == -1) {
                yearKey = row.key;
                years.insert(row.key, true);
            }
        }))
        return QStringLiteral("cannot read the rows: %1").arg(store.lastError());

    for (const Part& part : parts) {
        if (!tables.contains(part.part))
            return QStringLiteral("search index part %1 (year row key %2) has no table").arg(part.part).arg(part.yearKey);
        if (part.yearKey != 0 && !years.contains(part.yearKey))
            return QStringLiteral("search index part %1 names year row key %2, which is no year row")
                .arg(part.part).arg(part.yearKey);
        if (!store.exec(QStringLiteral("INSERT INTO %1(%1) VALUES('integrity-check')").arg(partTable(part.part))))
            return QStringLiteral("search index part %1 (year row key %2) is damaged: %3")
                .arg(part.part).arg(part.yearKey).arg(store.lastError());
        QList<qint64> keys;
        if (!entriesOf(store, part.part, &keys))
            return QStringLiteral("cannot read search index part %1: %2").arg(part.part).arg(store.lastError());
        const QList<qint64> want = expected.take(part.yearKey);
        // Both ascending: the first key where they part names the problem.
        qsizetype i = 0;
        while (i < keys.size() && i < want.size() && keys[i] == want[i])
            ++i;
        if (i < keys.size() || i < want.size()) {
            const bool missing = i < want.size() && (i >= keys.size() || want[i] < keys[i]);
            if (missing)
                return QStringLiteral("patient row key %1 is missing from search index part %2 (year row key %3)")
                    .arg(want[i]).arg(part.part).arg(part.yearKey);
            return QStringLiteral("search index part %1 (year row key %2) holds key %3, no patient row of its year")
                .arg(part.part).arg(part.yearKey).arg(keys[i]);
        }
    }
    // Patient rows of a year with no part at all.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!it.value().isEmpty())
            return QStringLiteral("the %1 patient rows of year row key %2 have no search index part (first key %3)")
                .arg(it.value().size()).arg(it.key()).arg(it.value().first());
    }
    return {};
}

bool FileIndex::matchingKeys(const SqlStore& store, const Query& query, QList<qint64>* keys) const
{
    keys->clear();
    if (!exists(store))
        return false;
    QList<Part> parts;
    if (!registeredParts(store, &parts))
        return false;
    const QString expression = fts5Expression(query);
    for (const Part& part : parts) {
        const QString table = partTable(part.part);
        if (!store.query(QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?").arg(table), {expression},
                         [&](const SqlStore::RowReader& row) { keys->append(row.integer(0)); }))
            return false;
    }
    // The parts follow the years, and the years the keys; a table whose
    // years stand out of order is sorted here.
    if (!std::is_sorted(keys->begin(), keys->end()))
        std::sort(keys->begin(), keys->end());
    return true;
}

const SearchIndex& fileIndex()
{
    static const FileIndex index;
    return index;
}

const SearchIndex& SearchIndex::of(const SqlStore& store)
{
    // The one place where the store's full-text machinery picks the kind
    // of index.
    return store.fullText() == SqlStore::FullText::TsVector ? server::index() : fileIndex();
}

QStringList statements()
{
    return fileIndex().statements();
}

bool exists(const SqlStore& store)
{
    return SearchIndex::of(store).exists(store);
}

bool addRow(SqlStore& store, const TableRow& row, qint64 yearKey)
{
    return SearchIndex::of(store).addRow(store, row, yearKey);
}

bool removeRows(SqlStore& store, const QList<TableRow>& rows, qint64 yearKey)
{
    return SearchIndex::of(store).removeRows(store, rows, yearKey);
}

bool forgetYear(SqlStore& store, qint64 yearKey)
{
    return SearchIndex::of(store).forgetYear(store, yearKey);
}

bool build(SqlStore& store, const std::function<void(int done, int total)>& progress)
{
    return SearchIndex::of(store).build(store, progress);
}

bool dropOneDeadPart(SqlStore& store, bool* dropped)
{
    return SearchIndex::of(store).dropOneDeadPart(store, dropped);
}

QString problem(const SqlStore& store)
{
    return SearchIndex::of(store).problem(store);
}

bool matchingKeys(const SqlStore& store, const Query& query, QList<qint64>* keys)
{
    return SearchIndex::of(store).matchingKeys(store, query, keys);
}

QString dateTimeText(const ExamTime& t)
{
    if (!t.valid)
        return QString();
    QString text = QString::number(t.year) + u'年' + QString::number(t.month) + u'月'
        + QString::number(t.day) + u'日';
    if (t.second != 0)
        text += QString::number(t.hour) + u'时' + QString::number(t.minute) + u'分' + QString::number(t.second) + u'秒';
    else if (t.minute != 0)
        text += QString::number(t.hour) + u'时' + QString::number(t.minute) + u'分';
    else if (t.hour != 0)
        text += QString::number(t.hour) + u'时';
    return text;
}

QStringList itemTexts(const TableRow& row)
{
    const Examination& e = row.exam;
    return {row.itemName, e.name, QString::number(e.sex), QString::number(e.ageUnit), e.age,
            QString::number(e.addressKind), e.address, e.department, e.findings, e.conclusion,
            e.remark, e.referrer, e.examiner, dateTimeText(e.time)};
}

QString spelling(const QString& text)
{
    QString out;
    out.reserve(text.size() * 5);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!out.isEmpty())
            out.append(QLatin1Char(' '));
        appendHex(out, QChar::toCaseFolded(c));
    }
    return out;
}

QString markOf(const TableRow& row)
{
    const int sex = row.exam.sex;
    return sex == Male ? QStringLiteral("r s1") : sex == Female ? QStringLiteral("r s2") : QStringLiteral("r sx");
}

QString fts5Expression(const Query& query)
{
    switch (query.kind()) {
    case Query::Kind::Phrase:
        // All items: the phrase without a column filter. The mark column
        // holds only "r", "s1", "s2" and "sx", which are not hex tokens, so
        // no phrase of a text matches there.
        return query.item() < 0 ? quotedPhrase(query.text())
                                : QStringLiteral("c%1 : ").arg(query.item()) + quotedPhrase(query.text());
    case Query::Kind::Sex:
        return query.sex() == Male ? QStringLiteral("mark : s1")
            : query.sex() == Female ? QStringLiteral("mark : s2")
                                    : QStringLiteral("mark : sx");
    case Query::Kind::Every:
        return kEveryEntry;
    case Query::Kind::And: {
        // FTS5 has only the binary NOT: "a and not b" is "a NOT b".
        const Query& a = query.operand(0);
        const Query& b = query.operand(1);
        if (b.kind() == Query::Kind::Not)
            return grouped(fts5Expression(a)) + QStringLiteral(" NOT ") + grouped(fts5Expression(b.operand(0)));
        if (a.kind() == Query::Kind::Not)
            return grouped(fts5Expression(b)) + QStringLiteral(" NOT ") + grouped(fts5Expression(a.operand(0)));
        return grouped(fts5Expression(a)) + QStringLiteral(" AND ") + grouped(fts5Expression(b));
    }
    case Query::Kind::Or:
        return grouped(fts5Expression(query.operand(0))) + QStringLiteral(" OR ")
            + grouped(fts5Expression(query.operand(1)));
    case Query::Kind::Not:
        return grouped(kEveryEntry) + QStringLiteral(" NOT ") + grouped(fts5Expression(query.operand(0)));
    }
    return kEveryEntry;
}

} // namespace wolan::searchindex
