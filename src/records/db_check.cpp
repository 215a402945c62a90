// The check of an examination table: the fields (as the field table has
// them) and the schema version, then every row in one
// pass against the invariants of the date tree kept inside the table.
#include "records/exam_table.h"
#include "records/item_gaps.h"
#include "records/migrations.h"
#include "records/search_index.h"

#include "platform/record_store.h"
#include "records/schema.h"

#include <QByteArray>

namespace wolan {

namespace {

const char* kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer: return "integer";
    case FieldKind::Boolean: return "boolean";
    case FieldKind::Text: return "text";
    case FieldKind::Memo: return "memo";
    case FieldKind::DateTime: return "date-time";
    case FieldKind::Bytes: return "bytes";
    }
    return "?";
}

// The stored fields against the field table, in order.
QString checkFields(const QList<FieldDef>& actual)
{
    const QList<FieldDef>& expected = schema::fields();
    for (int i = 0; i < expected.size(); ++i) {
        if (i >= actual.size())
            return QStringLiteral("field %1 (%2) is missing").arg(i + 1).arg(expected[i].name);
        if (actual[i].name != expected[i].name)
            return QStringLiteral("field %1 is %2, expected %3").arg(i + 1).arg(actual[i].name, expected[i].name);
        if (actual[i].kind != expected[i].kind)
            return QStringLiteral("field %1 (%2) is of kind %3, expected %4")
                .arg(i + 1).arg(actual[i].name, QLatin1String(kindName(actual[i].kind)),
                                QLatin1String(kindName(expected[i].kind)));
    }
    // Reached only when every expected field matched, so the first surplus field sits at index
    // expected.size(), one higher when counted from 1.
    if (actual.size() > expected.size())
        return QStringLiteral("field %1 (%2) is not part of the schema")
            .arg(expected.size() + 1).arg(actual[expected.size()].name);
    return {};
}

// One character each, so that RowChecker can keep the kind of every row as one byte of a
// QByteArray.
enum Kind : char { Year = 'Y', Month = 'M', Patient = 'P' };

QString kindWord(char kind)
{
    switch (kind) {
    case Year: return QStringLiteral("a year row");
    case Month: return QStringLiteral("a month row");
    default: return QStringLiteral("a patient row");
    }
}

// Walks the rows in record order, keeping the nearest year and month row
// still open, which is all pre-order needs.
class RowChecker {
public:
    // Empty when the row keeps every rule, else the rule it breaks.
    QString check(const QVariantList& row)
    {
        // Counts the rows accepted so far. A rejected row is not appended, so positions would be
        // off for later rows: the caller must stop checking after the first problem.
        const int position = int(m_kinds.size());
        // Types are tested before the conversions below, because toLongLong() turns a null or
        // unreadable text into 0, which could pass as a valid image or index.
        for (int c = 0; c < 5; ++c) {
            if (row.value(c).typeId() != QMetaType::LongLong)
                return QStringLiteral("%1 is not an integer").arg(columnName(c));
        }
        const qint64 number = row[0].toLongLong();
        const qint64 index = row[1].toLongLong();
        const qint64 parent = row[2].toLongLong();
        const qint64 image = row[3].toLongLong();
        const qint64 selected = row[4].toLongLong();

        if (index != position)
            return QStringLiteral("项目索引 should be %1, its position counted from 0").arg(position);
        // The selected image is the plain one plus 1: 4 with 5 passes, 4 with 7 does not.
        if (!(image == 0 || image == 2 || image == 4 || image == 6) || selected != image + 1)
            return QStringLiteral("图片索引 %1 with 选中图片索引 %2 is none of the node images 0/1, 2/3, 4/5, 6/7")
                .arg(image).arg(selected);

        char kind;
        // The kind is derived, not stored: images 0 and 2 mark a patient, 4 and 6 a folder. A
        // folder with parent -1 is taken as a year, one with any other parent as a month.
        if (image < 4) {
            kind = Patient;
            if (QString problem = checkParent(parent, position, Month, m_lastMonth); !problem.isEmpty())
                return problem;
        } else if (parent == -1) {
            kind = Year;
        } else {
            kind = Month;
            if (QString problem = checkParent(parent, position, Year, m_lastYear); !problem.isEmpty())
                return problem;
        }

        if (number < 1)
            return QStringLiteral("项目编号 %1 is below 1").arg(number);
        // Strict increase also proves the numbers unique without remembering them all. Jumps are
        // allowed: 3 followed by 7 passes.
        if (m_haveNumber && number <= m_lastNumber)
            return QStringLiteral("项目编号 %1 is not greater than %2 of the row before it").arg(number).arg(m_lastNumber);

        // State changes only from here on, after every rule has passed, so a rejected row leaves
        // no trace.
        m_lastNumber = number;
        m_haveNumber = true;
        m_kinds.append(kind);
        if (kind == Year) {
            m_lastYear = position;
            // A new year closes the month before it. With rows year 0, month 1, patient 2, year 3,
            // a patient at 4 naming parent 1 is refused, although row 1 is a month.
            m_lastMonth = -1;
        } else if (kind == Month) {
            m_lastMonth = position;
        } else {
            ++m_patients;
        }
        return {};
    }

    int rows() const { return int(m_kinds.size()); }
    int patients() const { return m_patients; }

private:
    static QString columnName(int column)
    {
        // Same order as the columns of the SELECT in ExamTable::check(); the two must change
        // together.
        static const QString names[] = {schema::kItemNumber, schema::kItemIndex, schema::kParentIndex,
                                        schema::kImageIndex, schema::kSelectedImageIndex};
        return names[column];
    }

    // A child's parent must be the nearest open row of the parent kind.
    QString checkParent(qint64 parent, int position, char parentKind, int open) const
    {
        const QString child = parentKind == Year ? QStringLiteral("a month row") : QStringLiteral("a patient row");
        if (parent == -1)
            return QStringLiteral("父项索引 -1 on %1; only year rows have -1").arg(child);
        // Bounds the value before it is narrowed to int and used to index m_kinds, which holds
        // positions 0 to position - 1.
        if (parent < -1 || parent >= position)
            return QStringLiteral("父项索引 %1 does not name a row before it").arg(parent);
        const char actual = m_kinds.at(int(parent));
        if (actual != parentKind)
            return QStringLiteral("父项索引 %1 names %2, but the parent of %3 must be %4")
                .arg(parent).arg(kindWord(actual), child, kindWord(parentKind));
        // The right kind is not enough: a row filed under an earlier folder of that kind would
        // break pre-order. `open` is -1 when no such folder is open.
        if (parent != open)
            return QStringLiteral("父项索引 %1 breaks the tree order: the parent must be the last %2 before it (%3)")
                .arg(parent)
                .arg(parentKind == Year ? QStringLiteral("year row") : QStringLiteral("month row"))
                .arg(open < 0 ? QStringLiteral("there is none in this year") : QStringLiteral("项目索引 %1").arg(open));
        return {};
    }

    QByteArray m_kinds; // the kind of every row so far, by position
    // Positions of the open year and month rows, -1 for none.
    int m_lastYear = -1;
    int m_lastMonth = -1;
    qint64 m_lastNumber = 0;
    bool m_haveNumber = false;
    int m_patients = 0;
};

} // namespace

CheckResult ExamTable::check() const
{
    const SqlStore& store = m_store;
    using namespace schema;
    CheckResult result;
    result.problem = checkFields(store.fields());
    if (!result.problem.isEmpty())
        return result;
    // The fields are today's, so the version must be too (none stored: a
    // file from before versions were kept, given one at its next login).
    int stored = 0;
    if (!migrations::storedVersion(store, &stored)) {
        result.problem = QStringLiteral("cannot read the schema version: %1").arg(store.lastError());
        return result;
    }
    result.schemaVersion = stored > 0 ? stored : migrations::probedVersion(store);
    if (result.schemaVersion != migrations::kCurrentVersion) {
        result.problem = QStringLiteral("schema version %1 with the fields of version %2")
                             .arg(result.schemaVersion).arg(migrations::kCurrentVersion);
        return result;
    }

    // On a shared table no change may come between reading the gaps and
    // the rows: the check holds the change lock while it reads.
    SqlStore::Transaction stable(m_store);
    if (!stable.active() || !m_store.lockChanges()) {
        result.problem = QStringLiteral("cannot read the table: %1").arg(store.lastError());
        return result;
    }
    // The rows are checked as every reader sees them: 项目索引 and 父项索引
    // with the gaps of deletions taken out.
    const auto gaps = itemgaps::GapMap::load(store);
    if (!gaps) {
        result.problem = QStringLiteral("cannot read the gaps of deletions: %1").arg(store.lastError());
        return result;
    }
    RowChecker checker;
    const QString sql = QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 ORDER BY id")
        .arg(quoteField(kItemNumber), quoteField(kItemIndex), quoteField(kParentIndex),
             quoteField(kImageIndex), quoteField(kSelectedImageIndex), QLatin1String(RecordStore::kMainTable));
    int recordNumber = 0;
    const bool ran = store.exec(sql, {}, [&](const QVariantList& row) {
        ++recordNumber;
        if (!result.problem.isEmpty())
            return;
        QVariantList shown = row;
        for (int c : {1, 2}) {
            if (row.value(c).typeId() == QMetaType::LongLong)
                shown[c] = qlonglong(gaps->shown(int(row[c].toLongLong())));
        }
        const QString problem = checker.check(shown);
        if (!problem.isEmpty())
            result.problem = QStringLiteral("row %1 (项目索引 %2): %3")
                                 .arg(recordNumber).arg(shown.value(1).toString(), problem);
    });
    if (!ran && result.problem.isEmpty())
        result.problem = QStringLiteral("cannot read the rows: %1").arg(store.lastError());
    result.rows = recordNumber;
    result.patients = checker.patients();
    // The search index must agree with the rows it indexes.
    if (ran && result.problem.isEmpty()) {
        if (!searchindex::exists(store))
            result.problem = QStringLiteral("no search index");
        else if (const QString problem = searchindex::problem(store); !problem.isEmpty())
            result.problem = QStringLiteral("search index: %1").arg(problem);
    }
    result.ok = ran && result.problem.isEmpty();
    return result;
}

} // namespace wolan
