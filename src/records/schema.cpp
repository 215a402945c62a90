/*
 * Puts together the field lists and SQL statements that make up an examination database of a given
 * schema version, and translates between stored codes and their captions. createDatabase() takes
 * the fields of the version, adds each group of statements that version already has, and hands the
 * result to the file store or the server store according to the path. For a database that is
 * already open, addCompanions() and addFieldsOf() apply the same building blocks step by step.
 * They report failure but undo nothing themselves, so the caller's transaction has to.
 */
#include "records/schema.h"

#include "platform/server_address.h"
#include "platform/server_store.h"
#include "records/exam_trail.h"
#include "records/field_table.h"
#include "records/item_gaps.h"
#include "records/migrations.h"
#include "records/search_index.h"
#include "records/search_index_server.h"
#include "records/server_rights.h"
#include "records/server_signoff.h"

namespace wolan::schema {

// The list is built on the first call and kept until the program ends, so callers may hold on to
// the reference.
const QList<FieldDef>& fields()
{
    static const QList<FieldDef> list = fieldtable::definitions(migrations::kCurrentVersion);
    return list;
}

const QList<FieldDef>& identifierFields()
{
    static const QList<FieldDef> list = fieldtable::broughtBy(migrations::kIdentifiersVersion);
    return list;
}

namespace {

// The position of a caption is its stored code, so the order must not change and a new caption
// goes at the end.
const QString kAddressCaptions[] = {
    QStringLiteral("地址"), QStringLiteral("住院号"), QStringLiteral("门诊号"),
    QStringLiteral("床号"), QStringLiteral("部位"),
};

// GBK A1AA, the dash between the day and the name of a patient node.
constexpr QChar kNodeDash(0x2014);
// GBK A1A1, the full-width space.
constexpr QChar kFullWidthSpace(0x3000);

} // namespace

QString sexText(int code)
{
    return code == Male ? QStringLiteral("男") : QStringLiteral("女");
}

QString ageUnitText(int code)
{
    switch (code) {
    case Years: return QStringLiteral("岁");
    case Months: return QStringLiteral("月");
    case Days: return QStringLiteral("天");
    default: return QString();
    }
}

// The range is checked before indexing, so an unknown code, including the -1 of addressKindCode(),
// gives an empty text.
QString addressKindText(int code)
{
    return code >= 0 && code < int(std::size(kAddressCaptions)) ? kAddressCaptions[code] : QString();
}

int addressKindCode(const QString& caption)
{
    for (int code = 0; code < int(std::size(kAddressCaptions)); ++code) {
        if (caption == kAddressCaptions[code])
            return code;
    }
    return -1;
}

// Not a strict inverse of ageUnitText(): an unknown code 7 gives an empty text, and an empty text
// comes back as Days.
int ageUnitCode(const QString& caption)
{
    if (caption == QStringLiteral("岁"))
        return Years;
    if (caption == QStringLiteral("月"))
        return Months;
    return Days;
}

QString yearText(const QDate& date)
{
    return QString::number(date.year()) + QStringLiteral("年");
}

QString monthText(const QDate& date)
{
    return QString::number(date.month()) + QStringLiteral("月");
}

// Blanks are dropped from the name first, so "张 三" on the 13th gives the same node text as "张三".
QString patientNodeText(const QDate& date, const QString& name)
{
    return QString::number(date.day()) + kNodeDash + removeBlanks(name);
}

// Unlike QString::trimmed() this also removes blanks inside the text, while tabs and line breaks
// stay.
QString removeBlanks(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c != QLatin1Char(' ') && c != kFullWidthSpace)
            result += c;
    }
    return result;
}

// IF NOT EXISTS lets the statements run again on a database that already has these indexes.
QStringList indexStatements()
{
    const QString table = QLatin1String(RecordStore::kMainTable);
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS records_item_index ON %1(%2, %3)")
            .arg(table, quoteField(kItemIndex), quoteField(kParentIndex)),
        QStringLiteral("CREATE INDEX IF NOT EXISTS records_parent_index ON %1(%2, %3)")
            .arg(table, quoteField(kParentIndex), quoteField(kItemIndex)),
        QStringLiteral("CREATE INDEX IF NOT EXISTS records_item_number ON %1(%2)")
            .arg(table, quoteField(kItemNumber)),
    };
}

// Opens a transaction of its own, unlike addCompanions(), and commits only when every statement
// has succeeded.
bool createIndexes(SqlStore& store)
{
    RecordStore::Transaction transaction(store);
    for (const QString& sql : indexStatements()) {
        if (!store.exec(sql))
            return false;
    }
    return transaction.commit();
}

QStringList companionStatements(const QList<FieldDef>& fields, const searchindex::SearchIndex& index)
{
    // FolderImage is 4, so the partial index below holds the rows with image codes 4 to 7 and
    // leaves out the patients' 0 to 3. A new patient image code must therefore stay below 4.
    QStringList statements = itemgaps::statements() + index.statements();
    // The tree and the search read the few folder rows apart from the patients.
    statements << QStringLiteral("CREATE INDEX IF NOT EXISTS records_folders ON %1(id) WHERE %2 >= %3")
                      .arg(QLatin1String(RecordStore::kMainTable), quoteField(kImageIndex))
                      .arg(int(FolderImage));
    // The view comes last, after the statements of itemgaps, which also supplies the expressions
    // for two of its columns.
    return statements + viewStatements(fields);
}

QStringList viewStatements(const QList<FieldDef>& fields)
{
    // Only these two columns are replaced by an expression. Both refer to the table by the alias
    // r, which the view's own statement has to use as well.
    const QHash<QString, QString> shown = {
        {kItemIndex, itemgaps::shownExpression(QStringLiteral("r.") + quoteField(kItemIndex))},
        {kParentIndex, itemgaps::shownExpression(QStringLiteral("r.") + quoteField(kParentIndex))},
    };
    return RecordStore::viewStatements(fields, shown);
}

// Both parts must be there: a database with only one of them counts as having none.
bool hasCompanions(const SqlStore& store)
{
    return itemgaps::exists(store) && searchindex::exists(store);
}

bool addCompanions(SqlStore& store, const std::function<void(int done, int total)>& progress)
{
    // Uses the fields the open store really has, not the current list, since an older database may
    // lack some. The search index must be created before build() can fill it.
    for (const QString& sql : companionStatements(store.fields(), searchindex::SearchIndex::of(store))) {
        if (!store.exec(sql))
            return false;
    }
    return searchindex::build(store, progress);
}

// Fields already present are skipped, so a repeated call adds nothing and leaves the view alone. A
// failure can come after some columns were added.
bool addFieldsOf(SqlStore& store, int version)
{
    bool added = false;
    for (const FieldDef& field : fieldtable::broughtBy(version)) {
        if (!store.fieldName(field.name).isEmpty())
            continue;
        // A revision keeps a copy of every examination field.
        if (!store.addField(field) || !trail::addCopiedField(store, field))
            return false;
        added = true;
    }
    if (!added)
        return true;
    // The view lists every field, so it is made again over the new columns.
    for (const QString& sql : viewStatements(store.fields())) {
        if (!store.exec(sql))
            return false;
    }
    return true;
}

QStringList serverSetup(const QList<FieldDef>& fields, int version)
{
    // The order matters: rights go last because a grant can only name what already exists. The
    // version statements have no condition, so a server database of any version records its
    // number.
    QStringList setup = indexStatements();
    if (version >= migrations::kExamIdVersion)
        setup += migrations::examIdIndexStatements();
    if (version >= migrations::kCompanionsVersion)
        setup += companionStatements(fields, searchindex::server::index());
    setup += ServerStore::schemaVersionStatements(version);
    if (version >= migrations::kRevisionsVersion)
        setup += trail::statements(fields, true) + serversignoff::statements(fields);
    // Run by the owner: the rooms' group is given what a workstation does.
    if (version >= migrations::kRoomRightsVersion)
        setup += serverrights::statements();
    return setup;
}

// Passes the newest version on, so both overloads share one path.
bool createDatabase(const QString& path, QString* error)
{
    return createDatabase(path, migrations::kCurrentVersion, error);
}

bool createDatabase(const QString& path, int version, QString* error)
{
    // The companions came with version 4: a database of an older layout
    // (the sort database of an upgrade) is made without them.
    const QList<FieldDef> list = fieldtable::definitions(version);
    const bool companions = version >= migrations::kCompanionsVersion;
    const QStringList examIdIndex =
        version >= migrations::kExamIdVersion ? migrations::examIdIndexStatements() : QStringList();
    // A server database gets its whole setup from serverSetup(), including the sign-off and rights
    // statements that a file does not have. The list put together below is for files only.
    if (serveraddress::isServerAddress(path))
        return ServerStore::create(path, list, error, serverSetup(list, version));
    QStringList setup = indexStatements() + examIdIndex;
    if (companions)
        setup += companionStatements(list, searchindex::fileIndex());
    if (version >= migrations::kRevisionsVersion)
        setup += trail::statements(list, false);
    // The version statements stand at the end of the list, after everything that version promises.
    return RecordStore::create(path, list, error, setup + RecordStore::schemaVersionStatements(version));
}

} // namespace wolan::schema
