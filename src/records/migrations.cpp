// The list of migrations, where the version is kept, and the probing that
// gives an unversioned database its version.
#include "records/migrations.h"

#include "platform/record_store.h"
#include "records/exam_table_sql.h"
#include "records/exam_trail.h"
#include "records/field_table.h"
#include "records/schema.h"
#include "records/search_index.h"
#include "records/server_rights.h"
#include "records/server_signoff.h"

namespace wolan {

namespace {

const QString kOldDepartmentName = QStringLiteral("科别");
const QString kOldAddressName = QStringLiteral("住址");

// "科别" and "住址" renamed to today's names, in place.
bool renameOldFields(SqlStore& store, const migrations::Progress&)
{
    if (!store.fieldName(kOldDepartmentName).isEmpty() && !store.renameField(kOldDepartmentName, schema::kDepartment))
        return false;
    if (!store.fieldName(kOldAddressName).isEmpty() && !store.renameField(kOldAddressName, schema::kAddress))
        return false;
    return true;
}

// Run by the owner of a department database's tables (the set-up script
// hands them over first): the deletion function and the rooms' rights. The
// version table is made first, so that the rooms are given it too.
bool giveRoomRights(SqlStore& store, const migrations::Progress&)
{
    if (!store.sharedByWorkstations())
        return true;
    if (!store.writeSchemaVersion(migrations::kIdentifiersVersion))
        return false;
    for (const QString& sql : serverrights::statements()) {
        if (!store.exec(sql))
            return false;
    }
    return true;
}

// The tables of an examination's story; on a department database also the
// doctors' table, the owner's functions and triggers that alone write them,
// and the rooms' rights made again over them.
bool addTrail(SqlStore& store, const migrations::Progress&)
{
    const bool server = store.sharedByWorkstations();
    QStringList statements = trail::statements(store.fields(), server);
    if (server)
        statements += serversignoff::statements(store.fields()) + serverrights::statements();
    for (const QString& sql : statements) {
        if (!store.exec(sql))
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
    age.hasExamId = !store.fieldName(schema::kExamId).isEmpty();
    age.hasTrail = trail::exists(store);
    return age;
}

namespace migrations {

const QList<Migration>& all()
{
    static const QList<Migration> list {
        {kFirstVersion, QStringLiteral("地址标识 added: the rows rebuilt through the sort database"),
         true, false, false, [](SqlStore&, const Progress&) { return true; }},
        {kAddressKindVersion, QStringLiteral("科别 and 住址 renamed 送检科室 and 地址"), false, false, false,
         renameOldFields},
        {kNamesVersion, QStringLiteral("the gaps of deletions, the search index and the view over them"), false, false,
         true, [](SqlStore& store, const Progress& progress) { return schema::addCompanions(store, progress); }},
        {kCompanionsVersion, QStringLiteral("患者编号, 检查单号 and 检查实例号 added"), false, true, false,
         [](SqlStore& store, const Progress&) { return schema::addFieldsOf(store, kIdentifiersVersion); }},
        {kIdentifiersVersion, QStringLiteral("the rooms' rights and the deletion through the database's function"),
         false, true, false, giveRoomRights, true},
        {kRoomRightsVersion, QStringLiteral("检查标识 added with its unique index"), false, true, false,
         [](SqlStore& store, const Progress&) {
             if (!schema::addFieldsOf(store, kExamIdVersion))
                 return false;
             for (const QString& sql : examIdIndexStatements()) {
                 if (!store.exec(sql))
                     return false;
             }
             return true;
         }},
        {kExamIdVersion, QStringLiteral("序列实例号, 图像实例号, 报告实例号, 患者全名, 出生日期 and 检查项目 added"), false, true, false,
         [](SqlStore& store, const Progress&) {
             if (!schema::addFieldsOf(store, kInstancesVersion))
                 return false;
             // The rooms may write what a send keeps into the new columns.
             if (!store.sharedByWorkstations())
                 return true;
             for (const QString& sql : serverrights::statements()) {
                 if (!store.exec(sql))
                     return false;
             }
             return true;
         }},
        {kInstancesVersion, QStringLiteral("the revisions, the trail of events and the signatures"), false, true, false,
         addTrail},
        {kRevisionsVersion, QStringLiteral("the department's search entries spelled for any item"), false, true, true,
         [](SqlStore& store, const Progress& progress) {
             return !store.sharedByWorkstations() || !searchindex::exists(store) || searchindex::build(store, progress);
         },
         true},
    };
    return list;
}

QStringList examIdIndexStatements()
{
    return {QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS records_exam_id ON %1(%2) WHERE %2 <> ''")
                .arg(QLatin1String(SqlStore::kMainTable), quoteField(schema::kExamId))};
}

const Migration* from(int version)
{
    for (const Migration& step : all()) {
        if (step.from == version)
            return &step;
    }
    return nullptr;
}

namespace {

// A file's version past the steps that change nothing in a file.
int fileVersion(int version)
{
    for (const Migration* step = from(version); step && step->serverOnly; step = from(version))
        ++version;
    return version;
}

} // namespace

bool storedVersion(const SqlStore& store, int* version)
{
    if (!store.storedSchemaVersion(version))
        return false;
    if (*version > 0 && !store.sharedByWorkstations())
        *version = fileVersion(*version);
    return true;
}

int probedVersion(const SqlStore& store)
{
    const SchemaAge age = schemaAge(store);
    if (!age.hasAddressKind)
        return kFirstVersion;
    if (age.hasDepartmentOldName || age.hasAddressOldName)
        return kAddressKindVersion;
    if (!age.hasCompanions)
        return kNamesVersion;
    if (!age.hasIdentifiers)
        return kCompanionsVersion;
    // A department database without its version table is from before the
    // rooms' rights; a file needs nothing of them.
    if (!age.hasExamId)
        return store.sharedByWorkstations() ? kIdentifiersVersion : fileVersion(kIdentifiersVersion);
    for (const FieldDef& field : fieldtable::broughtBy(kInstancesVersion)) {
        if (store.fieldName(field.name).isEmpty())
            return kExamIdVersion;
    }
    if (!age.hasTrail)
        return store.sharedByWorkstations() ? kInstancesVersion : fileVersion(kInstancesVersion);
    return store.sharedByWorkstations() ? kRevisionsVersion : fileVersion(kRevisionsVersion);
}

int version(const SqlStore& store)
{
    int stored = 0;
    if (!storedVersion(store, &stored))
        return 0;
    return stored > 0 ? stored : probedVersion(store);
}

bool writeVersion(SqlStore& store, int version)
{
    return store.writeSchemaVersion(version);
}

bool upgrade(SqlStore& store, int version, const Progress& progress, QString* error)
{
    for (int at = version; at < kCurrentVersion; ++at) {
        const Migration* step = from(at);
        if (!step) {
            *error = QStringLiteral("no upgrade from schema %1").arg(at);
            return false;
        }
        if (step->rebuild) {
            *error = QStringLiteral("schema %1 needs the rows rebuilt").arg(at);
            return false;
        }
        // A department database is made with the companions and never held
        // the older names: only the steps since are run on one.
        if (store.sharedByWorkstations() && !step->onServer) {
            *error = QStringLiteral("the department database lacks tables of this version");
            return false;
        }
        if (!step->run(store, progress)) {
            *error = QStringLiteral("%1: %2").arg(step->what, store.lastError());
            return false;
        }
    }
    if (!writeVersion(store, kCurrentVersion)) {
        *error = QStringLiteral("cannot store the schema version: %1").arg(store.lastError());
        return false;
    }
    return true;
}

QString newerRefusal(int version)
{
    return QStringLiteral("数据库由较新版本的程序建立（数据库版本 %1，本程序版本 %2），本程序不能打开，也不会改动它。")
        .arg(version)
        .arg(kCurrentVersion);
}

} // namespace migrations

} // namespace wolan
