/*
 * Turns table rows into ExamRow values. readRows() builds a SELECT whose columns depend on the
 * RowColumns asked for, binds the position, the condition's values and the limit in that order,
 * and hands each row to the callback. Dates go through parseStoredDateTime(), which reads digits
 * at fixed positions, and dateTimeText() turns the parts back into text for people.
 */
#include "search/exam_row.h"

#include "records/schema.h"

#include <sqlite3.h>

namespace wolan::search {

namespace {

// Reads `count` digits at `at`; -1 when one is not a digit.
int digits(const QString& text, int at, int count)
{
    // A text that ends too early counts as unreadable, like one with a wrong character.
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

QString columnList(RowColumns columns)
{
    using namespace schema;
    // readRows() fetches by position, so this order is a contract with it: id is 0, these four are
    // 1 to 4, the next four 5 to 8 and the last nine 9 to 17. A column added or moved here must be
    // renumbered there.
    QStringList names = {kItemIndex, kParentIndex, kImageIndex, kItemName};
    if (columns != RowColumns::Tree)
        names << kName << kSex << kReferrer << kExaminer;
    if (columns == RowColumns::All)
        names << kAgeUnit << kAge << kAddressKind << kAddress << kDepartment << kFindings << kConclusion
              << kRemark << kTime;
    QString list = QStringLiteral("id");
    for (const QString& name : names)
        list += QStringLiteral(", ") + quoteField(name);
    return list;
}

} // namespace

DateTimeParts parseStoredDateTime(const QString& text)
{
    DateTimeParts t;
    if (text.size() < 10)
        return t;
    t.year = digits(text, 0, 4);
    t.month = digits(text, 5, 2);
    t.day = digits(text, 8, 2);
    // A text of 10 to 18 characters gives just its date, with the time left at 0:00:00.
    if (text.size() >= 19) {
        t.hour = digits(text, 11, 2);
        t.minute = digits(text, 14, 2);
        t.second = digits(text, 17, 2);
    }
    // An unreadable part is -1 and fails here, as does a month or day of 0. The result is then a
    // fresh value, so no half-read numbers get out.
    t.valid = t.year >= 0 && t.month >= 1 && t.day >= 1 && t.hour >= 0 && t.minute >= 0 && t.second >= 0;
    if (!t.valid)
        return DateTimeParts();
    return t;
}

QString dateTimeText(const DateTimeParts& t)
{
    if (!t.valid)
        return QString();
    QString text = QString::number(t.year) + u'年' + QString::number(t.month) + u'月'
        + QString::number(t.day) + u'日';
    // The last part that is not 0 decides the length, and zeros before it stay: 9:00:05 gives
    // "9时0分5秒", 9:00:00 gives "9时".
    if (t.second != 0)
        text += QString::number(t.hour) + u'时' + QString::number(t.minute) + u'分' + QString::number(t.second) + u'秒';
    else if (t.minute != 0)
        text += QString::number(t.hour) + u'时' + QString::number(t.minute) + u'分';
    else if (t.hour != 0)
        text += QString::number(t.hour) + u'时';
    return text;
}

bool readRows(const RecordStore& store, RowColumns columns, qint64 afterId, int limit,
              const std::function<void(qint64 id, const ExamRow& row)>& row, const Condition& where)
{
    const QString source = columns == RowColumns::All ? QLatin1String(RecordStore::kView)
                                                      : QLatin1String(RecordStore::kMainTable);
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE id > ?").arg(columnList(columns), source);
    // The parentheses keep an OR inside the condition from escaping the id bound: "id > ? AND (a
    // OR b)".
    if (!where.sql.isEmpty())
        sql += QStringLiteral(" AND (%1)").arg(where.sql);
    // Ordering by id lets a caller go on from the last id it received. If a batch ends at id 700,
    // passing 700 as `afterId` continues with the next higher id, without rereading or skipping
    // rows.
    sql += QStringLiteral(" ORDER BY id LIMIT ?");

    // Read straight from the statement: a scan of the whole table reads a
    // hundred thousand rows, and going through variants costs more than
    // the reading.
    sqlite3* db = store.handle();
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (!db || sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
        return false;
    int at = 1;
    bool bound = sqlite3_bind_int64(statement, at++, afterId) == SQLITE_OK;
    // SQLITE_STATIC makes SQLite keep the pointer and not a copy. Growing the list moves the
    // QByteArray objects but not the bytes they point to, so earlier bindings stay valid.
    QList<QByteArray> keep; // bound texts live until the statement ends
    for (const QVariant& value : where.values) {
        // Integers are bound as numbers, since SQLite can treat the number 1 and the text "1" as
        // different values. Other types are bound as their text.
        if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
            bound = bound && sqlite3_bind_int64(statement, at++, value.toLongLong()) == SQLITE_OK;
        } else {
            keep << value.toString().toUtf8();
            bound = bound && sqlite3_bind_text(statement, at++, keep.back().constData(), int(keep.back().size()),
                                               SQLITE_STATIC) == SQLITE_OK;
        }
    }
    bound = bound && sqlite3_bind_int(statement, at++, limit) == SQLITE_OK;
    // After a successful prepare the statement has to be finalized on each way out, this one
    // included.
    if (!bound) {
        sqlite3_finalize(statement);
        return false;
    }
    const auto textAt = [statement](int column) {
        // The text is fetched before its length, because fetching may convert the value and the
        // byte count must be that of the UTF-8 form. NULL becomes a null QString; intAt gives 0
        // for it.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column)) : QString();
    };
    const auto intAt = [statement](int column) { return sqlite3_column_int(statement, column); };
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        ExamRow r;
        r.itemIndex = intAt(1);
        r.parentIndex = intAt(2);
        r.image = intAt(3);
        r.itemName = textAt(4);
        if (columns != RowColumns::Tree) {
            r.name = textAt(5);
            r.sex = intAt(6);
            r.referrer = textAt(7);
            r.examiner = textAt(8);
        }
        if (columns == RowColumns::All) {
            r.ageUnit = intAt(9);
            r.age = textAt(10);
            r.addressKind = intAt(11);
            r.address = textAt(12);
            r.department = textAt(13);
            r.findings = textAt(14);
            r.conclusion = textAt(15);
            r.remark = textAt(16);
            r.time = parseStoredDateTime(textAt(17));
        }
        // The callback runs while the statement is still open, so it should do no more than take
        // the row.
        row(sqlite3_column_int64(statement, 0), r);
    }
    sqlite3_finalize(statement);
    // Any end but SQLITE_DONE is an error. The callback may have received rows by then, so a
    // caller that gets false holds an incomplete batch.
    return step == SQLITE_DONE;
}

} // namespace wolan::search
