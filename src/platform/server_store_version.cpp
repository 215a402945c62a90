// The schema version of a department database: one row of its own table,
// schema_version, changed inside the caller's transaction. A database made
// before versions were kept has no such table and reads as version 0.
#include "platform/change_watch.h"
#include "platform/server_store.h"

namespace wolan {

namespace {

const QString kVersionTable = QStringLiteral("schema_version");

} // namespace

bool ServerStore::storedSchemaVersion(int* version) const
{
    *version = 0;
    bool exists = false;
    if (!tableExists(kVersionTable, &exists))
        return false;
    if (!exists)
        return true;
    return exec(QStringLiteral("SELECT version FROM %1").arg(kVersionTable), {},
                [&](const QVariantList& row) { *version = row.value(0).toInt(); });
}

bool ServerStore::writeSchemaVersion(int version)
{
    bool exists = false;
    if (!tableExists(kVersionTable, &exists))
        return false;
    if (exists)
        return exec(QStringLiteral("UPDATE %1 SET version = ?").arg(kVersionTable), {version});
    for (const QString& sql : schemaVersionStatements(version)) {
        if (!exec(sql))
            return false;
    }
    return true;
}

QStringList ServerStore::schemaVersionStatements(int version)
{
    return {QStringLiteral("CREATE TABLE %1(one BOOLEAN PRIMARY KEY DEFAULT TRUE CHECK (one), version INTEGER NOT NULL)")
                .arg(kVersionTable),
            QStringLiteral("INSERT INTO %1(version) VALUES (%2)").arg(kVersionTable).arg(version)};
}

std::unique_ptr<ChangeWatch> ServerStore::watchChanges() const
{
    return std::make_unique<ChangeWatch>(m_address, [this] { return backendPid(); });
}

} // namespace wolan
