// The search index: one contentless FTS5 table per year row, the registry
// that names them, the spelling of rows and queries, and the upkeep the
// table's changes call inside their transactions. A department database
// keeps its index on the server (search_index_server.cpp).
#include "records/search_index.h"

#include "platform/record_store.h"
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

// Rows read at a time by the build.
constexpr int kBuildBatch = 2000;

// A department database keeps its own kind of index.
bool onServer(const SqlStore& store)
{
    return store.engine() == SqlStore::Engine::Server;
}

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
    return store.query(QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?").arg(table), {everyEntry()},
                       [&](const RecordStore::RowReader& row) { keys->append(row.integer(0)); });
}

void appendHex(QString& out, char32_t c)
{
    static const char digits[] = "0123456789abcdef";
    char buffer[8];
    int n = 0;
    do {
        buffer[n++] = digits[c & 0xF];
        c >>= 4;
    } while (c != 0);
    while (n > 0)
        out.append(QLatin1Char(buffer[--n]));
}

} // namespace

QStringList statements()
{
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS %1(part INTEGER PRIMARY KEY, year_key INTEGER UNIQUE NOT NULL)")
                .arg(kRegistry)};
}

bool exists(const SqlStore& store)
{
    if (onServer(store))
        return server::exists(store);
    return tablesql::hasTable(store, kRegistry);
}

bool addRow(SqlStore& store, const TableRow& row, qint64 yearKey)
{
    if (onServer(store))
        return server::addRow(store, row, yearKey);
    if (!exists(store))
        return true;
    qint64 part = 0;
    return partOfYear(store, yearKey, true, &part) && store.exec(insertSql(part), entryValues(row));
}

bool removeRows(SqlStore& store, const QList<TableRow>& rows, qint64 yearKey)
{
    if (onServer(store))
        return server::removeRows(store, rows);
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

bool forgetYear(SqlStore& store, qint64 yearKey)
{
    if (onServer(store))
        return server::forgetYear(store, yearKey);
    if (!exists(store))
        return true;
    return store.exec(QStringLiteral("DELETE FROM %1 WHERE year_key = ?").arg(kRegistry), {yearKey});
}

bool build(SqlStore& store, const std::function<void(int done, int total)>& progress)
{
    if (onServer(store))
        return server::build(store, progress);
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

bool dropOneDeadPart(SqlStore& store, bool* dropped)
{
    *dropped = false;
    // The server's entries leave with their rows: nothing is left behind.
    if (onServer(store))
        return true;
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

QString problem(const SqlStore& store)
{
    if (onServer(store))
        return server::problem(store);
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

bool matchingKeys(const SqlStore& store, const QString& expression, QList<qint64>* keys)
{
    keys->clear();
    if (onServer(store))
        return server::matchingKeys(store, expression, keys);
    if (!exists(store))
        return false;
    QList<Part> parts;
    if (!registeredParts(store, &parts))
        return false;
    for (const Part& part : parts) {
        const QString table = partTable(part.part);
        if (!store.query(QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?").arg(table), {expression},
                         [&](const RecordStore::RowReader& row) { keys->append(row.integer(0)); }))
            return false;
    }
    // The parts follow the years, and the years the keys; a table whose
    // years stand out of order is sorted here.
    if (!std::is_sorted(keys->begin(), keys->end()))
        std::sort(keys->begin(), keys->end());
    return true;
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

QString phrase(const QString& text)
{
    return QLatin1Char('"') + spelling(text) + QLatin1Char('"');
}

QString phraseIn(Item item, const QString& text)
{
    return QStringLiteral("c%1 : ").arg(int(item)) + phrase(text);
}

QString everyEntry()
{
    return QStringLiteral("mark : r");
}

QString sexEntries(int sex)
{
    return sex == Male ? QStringLiteral("mark : s1") : sex == Female ? QStringLiteral("mark : s2")
                                                                     : QStringLiteral("mark : sx");
}

} // namespace wolan::searchindex
