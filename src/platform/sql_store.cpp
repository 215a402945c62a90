// What every store shares by default: a store nobody else changes has no
// changes to watch; bulk appends go one row at a time.
#include "platform/sql_store.h"

#include "platform/change_watch.h"

#include <QStringList>

namespace wolan {

std::unique_ptr<ChangeWatch> SqlStore::watchChanges() const
{
    return nullptr;
}

QString SqlStore::keyRunCondition(const QString& column) const
{
    // The set is bound all the same, so that the values do not depend on the engine.
    return QStringLiteral("%1 BETWEEN ? AND ? AND ? IS NOT NULL").arg(column);
}

bool SqlStore::addRecords(const std::function<bool(QVariantList& values)>& next)
{
    QVariantList values;
    QList<QPair<QString, QVariant>> named;
    while (next(values)) {
        if (values.size() != m_fields.size())
            return fail(QStringLiteral("a record of %1 values for %2 fields").arg(values.size()).arg(m_fields.size()));
        named.clear();
        for (qsizetype i = 0; i < values.size(); ++i)
            named.append({m_fields[i].name, values[i]});
        if (!addRecord(named))
            return false;
    }
    return true;
}

bool SqlStore::appendRows(const QString& table, const QStringList& quotedColumns,
                          const std::function<bool(QVariantList& values)>& next)
{
    const QString sql = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                            .arg(table, quotedColumns.join(QLatin1String(", ")),
                                 QStringList(quotedColumns.size(), QStringLiteral("?")).join(QLatin1String(", ")));
    QVariantList values;
    while (next(values)) {
        if (!exec(sql, values))
            return false;
    }
    return true;
}

} // namespace wolan
