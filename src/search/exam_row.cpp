#include "search/exam_row.h"

#include "records/schema.h"

namespace wolan::search {

namespace {

// Reads `count` digits at `at`; -1 when one is not a digit.
int digits(const QString& text, int at, int count)
{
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
    if (text.size() >= 19) {
        t.hour = digits(text, 11, 2);
        t.minute = digits(text, 14, 2);
        t.second = digits(text, 17, 2);
    }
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
    if (!where.sql.isEmpty())
        sql += QStringLiteral(" AND (%1)").arg(where.sql);
    sql += QStringLiteral(" ORDER BY id LIMIT ?");
    QVariantList values = {afterId};
    values += where.values;
    values << limit;
    return store.exec(sql, values, [&](const QVariantList& v) {
        ExamRow r;
        r.itemIndex = v[1].toInt();
        r.parentIndex = v[2].toInt();
        r.image = v[3].toInt();
        r.itemName = v[4].toString();
        if (columns != RowColumns::Tree) {
            r.name = v[5].toString();
            r.sex = v[6].toInt();
            r.referrer = v[7].toString();
            r.examiner = v[8].toString();
        }
        if (columns == RowColumns::All) {
            r.ageUnit = v[9].toInt();
            r.age = v[10].toString();
            r.addressKind = v[11].toInt();
            r.address = v[12].toString();
            r.department = v[13].toString();
            r.findings = v[14].toString();
            r.conclusion = v[15].toString();
            r.remark = v[16].toString();
            r.time = parseStoredDateTime(v[17].toString());
        }
        row(v[0].toLongLong(), r);
    });
}

} // namespace wolan::search
