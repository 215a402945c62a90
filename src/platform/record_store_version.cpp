// The schema version of an ".edb": SQLite's user_version in the file's
// header, written inside the caller's transaction like any other change.
#include "platform/record_store.h"

namespace wolan {

bool RecordStore::storedSchemaVersion(int* version) const
{
    *version = 0;
    return exec(QStringLiteral("PRAGMA user_version"), {},
                [&](const QVariantList& row) { *version = row.value(0).toInt(); });
}

bool RecordStore::writeSchemaVersion(int version)
{
    return exec(schemaVersionStatements(version).constFirst());
}

QStringList RecordStore::schemaVersionStatements(int version)
{
    // The number is this program's own, never outside input.
    return {QStringLiteral("PRAGMA user_version = %1").arg(version)};
}

} // namespace wolan
