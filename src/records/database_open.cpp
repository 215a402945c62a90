#include "records/database_open.h"

#include "platform/server_address.h"
#include "platform/server_store.h"
#include "records/schema.h"

#include <QFile>

#include <algorithm>

namespace wolan {

namespace {

const QString kOldDepartmentName = QStringLiteral("科别");
const QString kOldAddressName = QStringLiteral("住址");

bool isIdentifier(const QString& name)
{
    const auto& identifiers = schema::identifierFields();
    return std::any_of(identifiers.begin(), identifiers.end(), [&](const FieldDef& f) { return f.name == name; });
}

// The schema's fields that the store lacks or holds with another kind,
// reading the older names as the newer ones and leaving out 地址标识 when
// `addressKindOptional`, and the identifiers an upgrade adds. Empty when the
// table is an examination table.
QString missingField(const SqlStore& store, bool addressKindOptional)
{
    for (const FieldDef& wanted : schema::fields()) {
        if (addressKindOptional && wanted.name == schema::kAddressKind)
            continue;
        if (isIdentifier(wanted.name) && store.fieldName(wanted.name).isEmpty())
            continue;
        QString stored = store.fieldName(wanted.name);
        if (stored.isEmpty() && wanted.name == schema::kDepartment)
            stored = store.fieldName(kOldDepartmentName);
        if (stored.isEmpty() && wanted.name == schema::kAddress)
            stored = store.fieldName(kOldAddressName);
        if (stored.isEmpty())
            return wanted.name;
        for (const FieldDef& field : store.fields()) {
            if (field.name == stored && field.kind != wanted.kind)
                return wanted.name;
        }
    }
    return {};
}

// Renames the older fields in the open store. Inside the caller's
// transaction, so nothing reaches the file until it commits.
bool renameOldFields(RecordStore& store, const SchemaAge& age)
{
    if (age.hasDepartmentOldName && !store.renameField(kOldDepartmentName, schema::kDepartment))
        return false;
    if (age.hasAddressOldName && !store.renameField(kOldAddressName, schema::kAddress))
        return false;
    return true;
}

OpenOutcome failed(const QString& error)
{
    OpenOutcome outcome;
    outcome.status = OpenOutcome::Failed;
    outcome.error = error;
    return outcome;
}

// A department database is shared: nothing is upgraded from a
// workstation, so one whose schema is not today's is refused (the
// administrator makes it with the tool).
OpenOutcome openDepartmentDatabase(const QString& address, const OpenCallbacks& callbacks)
{
    QString error;
    std::unique_ptr<SqlStore> store = ServerStore::open(address, kExaminationDatabaseName, &error);
    if (!store)
        return failed(error);
    if (const QString missing = missingField(*store, false); !missing.isEmpty())
        return failed(QStringLiteral("not an examination database (no field %1)").arg(missing));
    SchemaAge age = schemaAge(*store);
    if (age.hasCompanions && !age.hasIdentifiers && callbacks.upgradeDepartment) {
        // Only columns are added: workstations of the version before go on
        // working beside it, and the rows stay as they are.
        if (callbacks.upgrading)
            callbacks.upgrading(true);
        bool upgraded = false;
        {
            SqlStore::Transaction transaction(*store);
            upgraded = transaction.active() && store->lockChanges() && schema::addIdentifierFields(*store)
                && transaction.commit();
        }
        if (callbacks.upgrading)
            callbacks.upgrading(false);
        if (!upgraded)
            return failed(QStringLiteral("upgrade failed, the database is as it was: %1").arg(store->lastError()));
        age = schemaAge(*store);
    }
    if (!age.hasCompanions)
        return failed(QStringLiteral("the department database lacks tables of this version"));
    if (!age.hasIdentifiers)
        return failed(QStringLiteral("the department database lacks the fields of this version; "
                                     "the administrator runs wolanws-tool upgrade with its address"));
    OpenOutcome outcome;
    outcome.status = OpenOutcome::Opened;
    outcome.table = std::make_unique<ExamTable>(std::move(store));
    return outcome;
}

// The upgrade proper. On success `store` is the upgraded database, open
// exclusively; on failure it is closed or left as it was, and the file at
// `path` holds the old database untouched.
bool upgrade(std::unique_ptr<RecordStore>& store, const QString& path, const QString& sortDatabasePath,
             const std::function<void(int, int)>& progress, QString* error)
{
    const SchemaAge age = schemaAge(*store);

    if (age.hasAddressKind) {
        // Names change, the identifiers and the companions are added: one
        // transaction in place.
        bool upgraded = false;
        {
            RecordStore::Transaction transaction(*store);
            if (!transaction.active() || !renameOldFields(*store, age))
                *error = QStringLiteral("cannot rename the older fields: %1").arg(store->lastError());
            else if (!schema::addIdentifierFields(*store))
                *error = QStringLiteral("cannot add the identifier fields: %1").arg(store->lastError());
            else if (!age.hasCompanions && !schema::addCompanions(*store, progress))
                *error = QStringLiteral("cannot build the search index: %1").arg(store->lastError());
            else
                upgraded = transaction.commit();
            if (upgraded && age.hasCompanions && progress)
                progress(1, 1);
        }
        if (!upgraded) {
            if (error->isEmpty())
                *error = store->lastError();
            store.reset();
        }
        return upgraded;
    }

    // The table must be rebuilt with 地址标识. The renames run in a
    // transaction that is never committed: they only let the rows be matched
    // by name, and the old file stays exactly as it was. The new database is
    // built apart and then replaces the old file in one rename.
    if (!schema::createDatabase(sortDatabasePath, error))
        return false;
    bool ok = false;
    {
        QString openError;
        auto sorted = RecordStore::open(sortDatabasePath, QStringLiteral("排序库"), RecordStore::Sharing::Exclusive,
                                        &openError);
        if (!sorted) {
            *error = QStringLiteral("cannot open the sort database: %1").arg(openError);
        } else {
            {
                RecordStore::Transaction renames(*store);
                if (!renames.active() || !renameOldFields(*store, age))
                    *error = QStringLiteral("cannot rename the older fields: %1").arg(store->lastError());
                else if (!sorted->appendFrom(*store))
                    *error = QStringLiteral("cannot copy the rows: %1").arg(sorted->lastError());
                else
                    ok = true;
                if (ok) {
                    RecordStore::Transaction indexing(*sorted);
                    ok = indexing.active() && schema::addCompanions(*sorted, progress) && indexing.commit();
                    if (!ok)
                        *error = QStringLiteral("cannot build the search index: %1").arg(sorted->lastError());
                }
                // Leaving the scope rolls the renames back.
            }
            if (ok) {
                // Closing the old store folds back and removes its log, so
                // nothing is left beside the file that could be replayed into
                // the new one; copyToFile also refuses a target still open here.
                store.reset();
                if (!sorted->copyToFile(path)) {
                    *error = QStringLiteral("cannot write the upgraded database: %1").arg(sorted->lastError());
                    ok = false;
                }
            }
        }
    }
    QFile::remove(sortDatabasePath);
    if (!ok) {
        store.reset();
        return false;
    }

    // Held exclusively like every examination database: a second
    // workstation must not write into it behind this one.
    QString openError;
    store = RecordStore::open(path, kExaminationDatabaseName, RecordStore::Sharing::Exclusive, &openError);
    if (!store) {
        *error = QStringLiteral("cannot open the upgraded database: %1").arg(openError);
        return false;
    }
    return true;
}

} // namespace

SchemaAge schemaAge(const SqlStore& store)
{
    SchemaAge age;
    age.hasDepartmentOldName = !store.fieldName(kOldDepartmentName).isEmpty();
    age.hasAddressOldName = !store.fieldName(kOldAddressName).isEmpty();
    age.hasAddressKind = !store.fieldName(schema::kAddressKind).isEmpty();
    age.hasCompanions = schema::hasCompanions(store);
    age.hasIdentifiers = true;
    for (const FieldDef& field : schema::identifierFields())
        age.hasIdentifiers = age.hasIdentifiers && !store.fieldName(field.name).isEmpty();
    return age;
}

OpenOutcome openExaminationDatabase(const QString& path, const QString& sortDatabasePath,
                                    const OpenCallbacks& callbacks)
{
    QString error;
    if (serveraddress::isServerAddress(path))
        return openDepartmentDatabase(path, callbacks);
    auto store = RecordStore::open(path, kExaminationDatabaseName, RecordStore::Sharing::Exclusive, &error);
    if (!store)
        return failed(error);

    const SchemaAge age = schemaAge(*store);
    // A table of some other kind is refused before any question is asked.
    if (const QString missing = missingField(*store, !age.hasAddressKind); !missing.isEmpty())
        return failed(QStringLiteral("not an examination database (no field %1)").arg(missing));

    if (!age.current()) {
        if (!callbacks.confirmUpgrade || !callbacks.confirmUpgrade()) {
            OpenOutcome outcome;
            outcome.status = OpenOutcome::UpgradeDeclined;
            outcome.table = std::make_unique<ExamTable>(std::move(store));
            return outcome;
        }
        if (callbacks.upgrading)
            callbacks.upgrading(true);
        const bool upgraded = upgrade(store, path, sortDatabasePath, callbacks.progress, &error);
        if (callbacks.upgrading)
            callbacks.upgrading(false);
        // A database left half-way is never logged in to: saving into it
        // would fail on the missing field.
        if (!upgraded)
            return failed(QStringLiteral("upgrade failed, the database is as it was: %1").arg(error));
        if (const QString missing = missingField(*store, false); !missing.isEmpty() || !schemaAge(*store).current())
            return failed(QStringLiteral("upgrade failed: field %1 is still missing").arg(missing));
    }

    OpenOutcome outcome;
    outcome.status = OpenOutcome::Opened;
    outcome.table = std::make_unique<ExamTable>(std::move(store));
    return outcome;
}

bool createExaminationDatabase(const QString& path, QString* error)
{
    return schema::createDatabase(path, error);
}

} // namespace wolan
