// Opening the examination database: its version read (or probed once),
// a newer one refused, an older one brought up by the migration list after
// the question.
#include "records/database_open.h"

#include "platform/server_address.h"
#include "platform/server_store.h"
#include "records/field_table.h"
#include "records/schema.h"

#include <QFile>

#include <algorithm>
#include <optional>
#include <utility>

namespace wolan {

namespace {

using namespace migrations;

const QString kOldDepartmentName = QStringLiteral("科别");
const QString kOldAddressName = QStringLiteral("住址");

// The fields of schema `version` that the store lacks or holds with
// another kind, reading the older names as the newer ones before the
// version that renamed them. Empty when the table is an examination table
// of that version.
QString missingField(const SqlStore& store, int version)
{
    for (const FieldDef& wanted : fieldtable::definitions(version)) {
        QString stored = store.fieldName(wanted.name);
        if (stored.isEmpty() && version < kNamesVersion && wanted.name == schema::kDepartment)
            stored = store.fieldName(kOldDepartmentName);
        if (stored.isEmpty() && version < kNamesVersion && wanted.name == schema::kAddress)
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

OpenOutcome failed(const QString& error)
{
    OpenOutcome outcome;
    outcome.status = OpenOutcome::Failed;
    outcome.error = error;
    return outcome;
}

OpenOutcome refusedAsNewer(int version)
{
    OpenOutcome outcome = failed(newerRefusal(version));
    outcome.newer = true;
    return outcome;
}

// The version of the open store: the stored one, else the probed one.
// False when it cannot be read.
bool readVersion(const SqlStore& store, int* version, bool* stored, QString* error)
{
    if (!storedVersion(store, version)) {
        *error = QStringLiteral("cannot read the schema version: %1").arg(store.lastError());
        return false;
    }
    *stored = *version > 0;
    if (!*stored)
        *version = probedVersion(store);
    return true;
}

// Reads the open store's version and refuses what this program must not
// open: a newer schema (it cannot know what the rows mean) or a table of
// some other kind, judged by the fields of schema `fieldsOf` or of the
// store's own version when that is later. Empty when the store may go on.
std::optional<OpenOutcome> refusal(const SqlStore& store, int fieldsOf, int* version, bool* stored)
{
    QString error;
    if (!readVersion(store, version, stored, &error))
        return failed(error);
    if (*version > kCurrentVersion)
        return refusedAsNewer(*version);
    if (const QString missing = missingField(store, std::max(*version, fieldsOf)); !missing.isEmpty())
        return failed(QStringLiteral("not an examination database (no field %1)").arg(missing));
    return std::nullopt;
}

// A department database is shared: nothing is upgraded from a
// workstation, so one whose schema is not today's is refused (the
// administrator brings it up with the tool).
OpenOutcome openDepartmentDatabase(const QString& address, const OpenCallbacks& callbacks)
{
    QString error;
    std::unique_ptr<SqlStore> store = ServerStore::open(address, kExaminationDatabaseName, &error);
    if (!store)
        return failed(error);
    int version = 0;
    bool stored = false;
    // A department database is judged by its fields under their newer
    // names, whatever its version.
    if (std::optional<OpenOutcome> refused = refusal(*store, kNamesVersion, &version, &stored))
        return std::move(*refused);
    bool serverSteps = true;
    for (int at = version; at < kCurrentVersion; ++at)
        serverSteps = serverSteps && from(at) && from(at)->onServer;
    if (callbacks.upgradeDepartment && serverSteps && (version < kCurrentVersion || !stored)) {
        // Only columns are added: workstations of the version before go on
        // working beside it, and the rows stay as they are. One that is
        // current but unversioned only gains its version.
        const bool upgrading = version < kCurrentVersion;
        if (upgrading && callbacks.upgrading)
            callbacks.upgrading(true);
        bool upgraded = false;
        {
            SqlStore::Transaction transaction(*store);
            upgraded = transaction.active() && store->lockChanges()
                && migrations::upgrade(*store, version, callbacks.progress, &error) && transaction.commit();
            if (!upgraded && error.isEmpty())
                error = store->lastError();
        }
        if (upgrading && callbacks.upgrading)
            callbacks.upgrading(false);
        if (!upgraded)
            return failed(QStringLiteral("upgrade failed, the database is as it was: %1").arg(error));
        if (!readVersion(*store, &version, &stored, &error))
            return failed(error);
    }
    if (version < kCompanionsVersion)
        return failed(QStringLiteral("the department database lacks tables of this version"));
    if (version < kCurrentVersion)
        return failed(QStringLiteral("the department database lacks the fields of this version; "
                                     "the administrator runs wolanws-tool upgrade with its address"));
    OpenOutcome outcome;
    outcome.status = OpenOutcome::Opened;
    outcome.table = std::make_unique<ExamTable>(std::move(store));
    return outcome;
}

// The steps from `version` on in one transaction in place. On failure
// `store` is closed and the file holds the old database untouched.
bool upgradeInPlace(std::unique_ptr<RecordStore>& store, int version, const Progress& progress, QString* error)
{
    bool upgraded = false;
    {
        RecordStore::Transaction transaction(*store);
        if (!transaction.active())
            *error = store->lastError();
        else if (migrations::upgrade(*store, version, progress, error))
            upgraded = transaction.commit();
        // Without the search index to build there is nothing to follow:
        // the whole is done at once.
        if (upgraded && version >= kCompanionsVersion && progress)
            progress(1, 1);
    }
    if (!upgraded) {
        if (error->isEmpty())
            *error = store->lastError();
        store.reset();
    }
    return upgraded;
}

// The first step: the table must be rebuilt with 地址标识. The renames run
// in a transaction that is never committed: they only let the rows be
// matched by name, and the old file stays exactly as it was. The rows are
// copied into a sort database of the next version's layout, the later
// steps run there in the same transaction, and the complete new database
// replaces the old file in one rename.
bool upgradeByRebuild(std::unique_ptr<RecordStore>& store, const QString& path, const QString& sortDatabasePath,
                      const Progress& progress, QString* error)
{
    if (!schema::createDatabase(sortDatabasePath, kAddressKindVersion, error))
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
                RecordStore::Transaction copy(*sorted);
                if (!renames.active() || !from(kAddressKindVersion)->run(*store, {}))
                    *error = QStringLiteral("cannot rename the older fields: %1").arg(store->lastError());
                else if (!copy.active() || !sorted->appendFrom(*store))
                    *error = QStringLiteral("cannot copy the rows: %1").arg(sorted->lastError());
                else if (migrations::upgrade(*sorted, kAddressKindVersion, progress, error))
                    ok = copy.commit();
                if (!ok && error->isEmpty())
                    *error = sorted->lastError();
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

// The upgrade proper. On success `store` is the upgraded database, open
// exclusively; on failure it is closed or left as it was, and the file at
// `path` holds the old database untouched.
bool upgrade(std::unique_ptr<RecordStore>& store, int version, const QString& path, const QString& sortDatabasePath,
             const Progress& progress, QString* error)
{
    const Migration* first = from(version);
    if (first && first->rebuild)
        return upgradeByRebuild(store, path, sortDatabasePath, progress, error);
    return upgradeInPlace(store, version, progress, error);
}

} // namespace

OpenOutcome openExaminationDatabase(const QString& path, const QString& sortDatabasePath,
                                    const OpenCallbacks& callbacks)
{
    QString error;
    if (serveraddress::isServerAddress(path))
        return openDepartmentDatabase(path, callbacks);
    auto store = RecordStore::open(path, kExaminationDatabaseName, RecordStore::Sharing::Exclusive, &error);
    if (!store)
        return failed(error);

    int version = 0;
    bool stored = false;
    // A newer database, or a table of some other kind, is left as it is
    // before any question is asked.
    if (std::optional<OpenOutcome> refused = refusal(*store, kFirstVersion, &version, &stored))
        return std::move(*refused);

    if (version == kCurrentVersion && !stored) {
        // Written before versions were kept, and current: it is given its
        // version once, without a question.
        RecordStore::Transaction transaction(*store);
        if (!transaction.active() || !writeVersion(*store, version) || !transaction.commit())
            return failed(QStringLiteral("cannot store the schema version: %1").arg(store->lastError()));
    }

    if (version < kCurrentVersion) {
        if (!callbacks.confirmUpgrade || !callbacks.confirmUpgrade()) {
            OpenOutcome outcome;
            outcome.status = OpenOutcome::UpgradeDeclined;
            outcome.table = std::make_unique<ExamTable>(std::move(store));
            return outcome;
        }
        if (callbacks.upgrading)
            callbacks.upgrading(true);
        const bool upgraded = upgrade(store, version, path, sortDatabasePath, callbacks.progress, &error);
        if (callbacks.upgrading)
            callbacks.upgrading(false);
        // A database left half-way is never logged in to: saving into it
        // would fail on the missing field.
        if (!upgraded)
            return failed(QStringLiteral("upgrade failed, the database is as it was: %1").arg(error));
        const QString missing = missingField(*store, kCurrentVersion);
        if (!missing.isEmpty() || migrations::version(*store) != kCurrentVersion)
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
