// The tables of an examination's story and the SQL both stores share to
// read them; the file's own writes of revisions and events.
#include "records/exam_trail.h"

#include "records/exam_table_sql.h"
#include "records/schema.h"

#include <QDateTime>

namespace wolan::trail {

using namespace schema;

namespace {

// Tells which of the two joined tables holds a field: memos and bytes come from the large one
// (`l`), everything else from the main one (`r`). copiedSources takes its prefix from this.
bool isLong(FieldKind kind)
{
    return kind == FieldKind::Memo || kind == FieldKind::Bytes;
}

// Case is ignored, as SQL ignores it in column names. copiedFields uses this to drop fields the
// program knows but this database has no column for, so the SQL built from it does not name a
// missing column.
bool holds(const QList<FieldDef>& stored, const QString& name)
{
    for (const FieldDef& field : stored) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The columns of a revision after its own, and the source of each in a
// SELECT over records `r` joined with record_large `l`.
QString copiedTargets(const QList<FieldDef>& stored)
{
    // Must walk the same list in the same order as copiedSources: INSERT ... SELECT pairs the two
    // by position, so a field left out of one of them would shift every later value into the wrong
    // column.
    QStringList names;
    for (const fieldtable::Field* field : copiedFields(stored))
        names << quoteField(field->name);
    return names.join(QStringLiteral(", "));
}

QString copiedSources(const QList<FieldDef>& stored)
{
    QStringList names;
    for (const fieldtable::Field* field : copiedFields(stored))
        names << (isLong(field->kind) ? QStringLiteral("l.") : QStringLiteral("r.")) + quoteField(field->name);
    return names.join(QStringLiteral(", "));
}

// The rows of one examination in a trail table `t`, by values bound in
// that order: the 检查标识 when it has one, else its key.
QString boundIdentity(const QString& t, const QString& examId, QVariantList* values, qint64 key)
{
    // Appends its value to `values`, so the clause has to stand in the statement where that value
    // falls among the placeholders. The key branch also asks for an empty exam_id: rows that carry
    // an identity are not found by key alone.
    if (!examId.isEmpty()) {
        *values << examId;
        return QStringLiteral("%1.exam_id = ?").arg(t);
    }
    *values << key;
    return QStringLiteral("(%1.exam_key = ? AND %1.exam_id = '')").arg(t);
}

QDateTime fromMoment(const QVariant& value)
{
    // NULL becomes an invalid QDateTime, not the epoch; any other value is taken as milliseconds,
    // the unit momentSql delivers for both stores.
    return value.isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(value.toLongLong());
}

} // namespace

// The one list behind the columns of a revision: table creation, both halves of the copying INSERT
// and the read in readHistory all follow its order. Tree fields are left out because a revision
// keeps content, not the place in the tree. The pointers lead into the field table itself.
QList<const fieldtable::Field*> copiedFields(const QList<FieldDef>& stored)
{
    QList<const fieldtable::Field*> list;
    for (const fieldtable::Field& field : fieldtable::fields()) {
        if (field.copy && !field.usedBy(fieldtable::Tree) && holds(stored, field.name))
            list << &field;
    }
    return list;
}

// The time, the identity and the fields settled by sending are not open to an amendment.
// addCopiedField asks this before it widens the drafts table, so such a field gets a column in
// revisions but none in amend_drafts.
bool amends(const fieldtable::Field& field)
{
    return field.name != kTime && field.name != kExamId && !field.usedBy(fieldtable::Sent);
}

// Used both for new tables and for ALTER TABLE ADD COLUMN. The default matters for the latter:
// rows already there take it, and a NOT NULL column without one could not be added to them. Only a
// date may be NULL, which keeps "no date" apart from a value.
QString columnDefinition(const FieldDef& field, bool server)
{
    const QString name = quoteField(field.name);
    switch (field.kind) {
    case FieldKind::Integer:
    case FieldKind::Boolean:
        return name + (server ? QStringLiteral(" BIGINT NOT NULL DEFAULT 0") : QStringLiteral(" INTEGER NOT NULL DEFAULT 0"));
    case FieldKind::Text:
    case FieldKind::Memo:
        return name + QStringLiteral(" TEXT NOT NULL DEFAULT ''");
    case FieldKind::DateTime:
        return name + QStringLiteral(" TEXT DEFAULT NULL");
    case FieldKind::Bytes:
        return name + (server ? QStringLiteral(" BYTEA NOT NULL DEFAULT ''::bytea") : QStringLiteral(" BLOB NOT NULL DEFAULT x''"));
    }
    return {};
}

// Every statement says IF NOT EXISTS, so the list can be run again over existing tables. That also
// means an existing revisions table gains no new column here; addCopiedField does that.
QStringList statements(const QList<FieldDef>& fields, bool server)
{
    // The file keeps its moments as milliseconds since the epoch; the
    // server takes its own clock by default.
    const QString id = server ? QStringLiteral("id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY")
                              : QStringLiteral("id INTEGER PRIMARY KEY");
    const QString key = server ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    const QString moment = server ? QStringLiteral("TIMESTAMPTZ NOT NULL DEFAULT now()") : QStringLiteral("INTEGER NOT NULL");
    QStringList copied;
    for (const fieldtable::Field* field : copiedFields(fields))
        copied << columnDefinition(field->definition(), server);
    QStringList list {
        QStringLiteral("CREATE TABLE IF NOT EXISTS revisions(%1, exam_key %2 NOT NULL, exam_id TEXT NOT NULL DEFAULT '', "
                       "revision INTEGER NOT NULL, replaced_at %3, replaced_by TEXT NOT NULL DEFAULT '', "
                       "reason TEXT NOT NULL DEFAULT '', kind TEXT NOT NULL, %4)")
            .arg(id, key, moment, copied.join(QStringLiteral(", "))),
        QStringLiteral("CREATE TABLE IF NOT EXISTS exam_events(%1, exam_key %2 NOT NULL, exam_id TEXT NOT NULL DEFAULT '', "
                       "revision INTEGER NOT NULL, what TEXT NOT NULL, who TEXT NOT NULL DEFAULT '', at %3, "
                       "reason TEXT NOT NULL DEFAULT '')")
            .arg(id, key, moment),
        QStringLiteral("CREATE TABLE IF NOT EXISTS sign_offs(%1, exam_key %2 NOT NULL, exam_id TEXT NOT NULL DEFAULT '', "
                       "revision INTEGER NOT NULL, signer TEXT NOT NULL, signed_at %3)")
            .arg(id, key, moment),
    };
    // Two indexes for each table, because boundIdentity searches by exam_id for an examination
    // with an identity and by exam_key for one without.
    for (const QString& table : {kRevisions, kEvents, kSignOffs}) {
        list << QStringLiteral("CREATE INDEX IF NOT EXISTS %1_exam_key ON %1(exam_key)").arg(table)
             << QStringLiteral("CREATE INDEX IF NOT EXISTS %1_exam_id ON %1(exam_id)").arg(table);
    }
    return list;
}

// All three or nothing: a database with only some of the tables counts as having no trail.
bool exists(const SqlStore& store)
{
    return store.hasTable(kRevisions) && store.hasTable(kEvents) && store.hasTable(kSignOffs);
}

bool addCopiedField(SqlStore& store, const FieldDef& field)
{
    // A database without a revisions table is no error: there is nothing to widen, and true is
    // returned. False is kept for a question or a change that failed.
    bool there = false;
    if (!store.tableExists(kRevisions, &there))
        return false;
    // Passing the single field through copiedFields applies the same rule as for whole tables; an
    // empty result means revisions do not carry this field.
    const QList<const fieldtable::Field*> copied = copiedFields({field});
    if (!there || copied.isEmpty())
        return true;
    const bool server = store.sharedByWorkstations();
    if (server) {
        if (!store.exec(QStringLiteral("ALTER TABLE revisions ADD COLUMN IF NOT EXISTS %1").arg(columnDefinition(field, true))))
            return false;
        // amend_drafts is looked for on the server only. It is widened when it exists and the
        // field is one that amends() admits; otherwise the column in revisions is enough.
        bool drafts = false;
        if (!store.tableExists(QStringLiteral("amend_drafts"), &drafts))
            return false;
        return !drafts || !amends(*copied.first())
            || store.exec(QStringLiteral("ALTER TABLE amend_drafts ADD COLUMN IF NOT EXISTS %1").arg(columnDefinition(field, true)));
    }
    // SQLite's ADD COLUMN has no IF NOT EXISTS, so the column is looked up first; adding it a
    // second time would fail.
    bool has = false;
    if (!store.exec(QStringLiteral("SELECT 1 FROM pragma_table_info('revisions') WHERE name = ?"), {field.name},
                    [&](const QVariantList&) { has = true; }))
        return false;
    return has || store.exec(QStringLiteral("ALTER TABLE revisions ADD COLUMN %1").arg(columnDefinition(field, false)));
}

// The rule of boundIdentity as an expression over columns, for use inside a larger statement.
// `examId` is inserted three times, so it has to be a column or other repeatable expression; a "?"
// would ask for three bound values.
QString belongsTo(const QString& t, const QString& key, const QString& examId)
{
    return QStringLiteral("((%3 <> '' AND %1.exam_id = %3) OR (%3 = '' AND %1.exam_key = %2 AND %1.exam_id = ''))")
        .arg(t, key, examId);
}

// Revisions hold replaced contents, so the current number is one more than their count: 1 for an
// examination never changed, 3 after one change and one amendment. Rows of kind 'deleted' are not
// counted, since a deletion makes no new content. The subquery uses the alias `v`, which `key` and
// `examId` must not refer to.
QString currentRevisionSql(const QString& key, const QString& examId)
{
    return QStringLiteral("(1 + (SELECT count(*) FROM revisions v WHERE %1 AND v.kind IN ('changed', 'amended')))")
        .arg(belongsTo(QStringLiteral("v"), key, examId));
}

// The file's column is in milliseconds already. The server's timestamp is converted and its
// fraction cut off: 12.3456 seconds after the epoch gives 12345.
QString momentSql(const SqlStore& store, const QString& column)
{
    if (!store.sharedByWorkstations())
        return column;
    return QStringLiteral("CAST(floor(extract(epoch FROM %1) * 1000) AS bigint)").arg(column);
}

// Values are bound in the order revision, moment (only when `withMoment`), who, reason, kind, key.
// Without the moment the column default has to supply it, which only the server's table has. The
// content is read from the row as it stands, so this must run before the row is overwritten. A key
// that is gone inserts nothing and is no SQL error.
QString copyIntoRevisionSql(const SqlStore& store, bool withMoment)
{
    return QStringLiteral("INSERT INTO revisions(exam_key, exam_id, revision, %1replaced_by, reason, kind, %2) "
                          "SELECT r.id, r.%3, ?, %4?, ?, ?, %5 FROM %6 r LEFT JOIN %7 l ON l.rid = r.id WHERE r.id = ?")
        .arg(withMoment ? QStringLiteral("replaced_at, ") : QString(), copiedTargets(store.fields()),
             quoteField(kExamId), withMoment ? QStringLiteral("?, ") : QString(), copiedSources(store.fields()),
             QLatin1String(SqlStore::kMainTable), QLatin1String(SqlStore::kLargeTable));
}

// False for an unknown key, a year or month row, or a failed read, and `examId` is then left as it
// was. True with an empty `examId` is a valid answer: a patient row without an identity, which the
// trail finds by key.
bool identity(const SqlStore& store, qint64 key, QString* examId)
{
    bool found = false;
    const bool ok = store.exec(QStringLiteral("SELECT %1 FROM %2 WHERE id = ? AND %3 < %4")
                                   .arg(quoteField(kExamId), tablesql::mainTable(), quoteField(kImageIndex))
                                   .arg(int(FolderImage)),
                               {key}, [&](const QVariantList& row) {
                                   found = true;
                                   *examId = row.value(0).toString();
                               });
    return ok && found;
}

ExamHistory readHistory(const SqlStore& store, qint64 key, const QString& examId, bool withContents)
{
    // `ok` stays false until the last step, so an early return hands over what was read so far,
    // marked as incomplete.
    ExamHistory history;
    const bool doctors = store.sharedByWorkstations();
    // The doctors' display names, where the department keeps them.
    const auto display = [&](const QString& column) {
        // A role without an entry in doctors, or with a NULL display name, falls back to the role
        // itself.
        return doctors ? QStringLiteral("coalesce((SELECT d.display FROM doctors d WHERE d.role = %1), %1)").arg(column)
                       : column;
    };

    QVariantList values;
    QString where = boundIdentity(QStringLiteral("t"), examId, &values, key);
    if (!store.exec(QStringLiteral("SELECT %1, t.who, %2, t.what, t.revision, t.reason FROM exam_events t WHERE %3 ORDER BY t.id")
                        .arg(momentSql(store, QStringLiteral("t.at")), display(QStringLiteral("t.who")), where),
                    values, [&](const QVariantList& row) {
                        ExamEvent event;
                        event.at = fromMoment(row.value(0));
                        event.who = row.value(1).toString();
                        event.whoDisplay = row.value(2).toString();
                        // The result is not looked at: an event with an unknown name stays in the
                        // list, its kind left at the default.
                        eventKindFromName(row.value(3).toString(), &event.what);
                        event.revision = row.value(4).toInt();
                        event.reason = row.value(5).toString();
                        history.events << event;
                    }))
        return history;

    // boundIdentity appends, so the value of the previous query has to be cleared before each new
    // one.
    values.clear();
    where = boundIdentity(QStringLiteral("t"), examId, &values, key);
    const QList<const fieldtable::Field*> copied = copiedFields(store.fields());
    QString columns;
    if (withContents) {
        for (const fieldtable::Field* field : copied)
            columns += QStringLiteral(", t.") + quoteField(field->name);
    }
    // Counted along while the rows are read: rows 'changed', 'deleted', 'amended' give 3, the
    // deletion adding nothing.
    int current = 1;
    if (!store.query(QStringLiteral("SELECT t.revision, %1, t.replaced_by, %2, t.reason, t.kind%3 FROM revisions t "
                                    "WHERE %4 ORDER BY t.id")
                         .arg(momentSql(store, QStringLiteral("t.replaced_at")), display(QStringLiteral("t.replaced_by")),
                              columns, where),
                     values, [&](const SqlStore::RowReader& in) {
                         ExamRevision revision;
                         revision.revision = int(in.integer(0));
                         revision.at = in.isNull(1) ? QDateTime() : QDateTime::fromMSecsSinceEpoch(in.integer(1));
                         revision.who = in.text(2);
                         revision.whoDisplay = in.text(3);
                         revision.reason = in.text(4);
                         const QString kind = in.text(5);
                         if (kind != QLatin1String("deleted"))
                             ++current;
                         eventKindFromName(kind, &revision.kind);
                         if (withContents) {
                             TableRow content;
                             // The first six columns (0 to 5) are the revision's own, so copied
                             // field i is column 6 + i; a column added to the SELECT before them
                             // moves this offset. A field without a reader is skipped but keeps
                             // its position. The readers fill a TableRow, of which only the
                             // examination is kept.
                             for (int i = 0; i < copied.size(); ++i) {
                                 if (copied[i]->read)
                                     copied[i]->read(content, in, 6 + i, RowFields::Everything);
                             }
                             revision.content = content.exam;
                         }
                         history.revisions << revision;
                     }))
        return history;
    history.currentRevision = current;

    values.clear();
    where = boundIdentity(QStringLiteral("t"), examId, &values, key);
    // Only the newest signature counts; earlier ones stay in the table but are not reported.
    if (!store.exec(QStringLiteral("SELECT t.signer, %1, %2, t.revision FROM sign_offs t WHERE %3 ORDER BY t.id DESC LIMIT 1")
                        .arg(display(QStringLiteral("t.signer")), momentSql(store, QStringLiteral("t.signed_at")), where),
                    values, [&](const QVariantList& row) {
                        history.signOff.signer = row.value(0).toString();
                        history.signOff.signerDisplay = row.value(1).toString();
                        history.signOff.at = fromMoment(row.value(2));
                        history.signOff.revision = row.value(3).toInt();
                    }))
        return history;
    // A signature holds for the revision it was given to. Signed at 2 with 2 current is Signed;
    // after one more amendment 3 is current and the same signature reads AmendedUnsigned. Without
    // a signer the state keeps its default.
    if (!history.signOff.signer.isEmpty())
        history.signOff.state = history.signOff.revision == current ? SignState::Signed : SignState::AmendedUnsigned;

    // Events are in the order written, so the first Saved one names the writer; a later Saved
    // event does not replace it.
    for (const ExamEvent& event : history.events) {
        if (event.what == ExamEventKind::Saved) {
            history.writer = event.who;
            history.writerDisplay = event.whoDisplay;
            break;
        }
    }
    history.ok = true;
    return history;
}

// The moment is this computer's clock in milliseconds, the form of the file's `at` column.
bool writeEvent(SqlStore& store, qint64 key, const QString& examId, int revision, ExamEventKind what,
                const QString& who, const QString& reason)
{
    return store.exec(QStringLiteral("INSERT INTO exam_events(exam_key, exam_id, revision, what, who, at, reason) "
                                     "VALUES(?, ?, ?, ?, ?, ?, ?)"),
                      {key, examId, revision, eventKindName(what), who, QDateTime::currentMSecsSinceEpoch(), reason});
}

// Has to run while the rows still exist, as their content is copied from them; `first` and `last`
// are row keys. It opens no transaction, so the two inserts are kept or undone together only by
// the caller's.
bool keepDeletedRows(SqlStore& store, qint64 first, qint64 last)
{
    // Marks where the revisions ended before the deletion. The second insert takes the 'deleted'
    // rows above this id, so those of earlier deletions get no second event.
    qint64 before = 0;
    if (!store.exec(QStringLiteral("SELECT coalesce(max(id), 0) FROM revisions"), {},
                    [&](const QVariantList& row) { before = row.value(0).toLongLong(); }))
        return false;
    const QString examId = QStringLiteral("r.") + quoteField(kExamId);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Folder rows are filtered out: deleting a month with five patients keeps five revisions and
    // writes five events. Each event copies its revision's number, name and moment, so the two
    // agree. The name is the examiner stored in the row.
    return store.exec(QStringLiteral("INSERT INTO revisions(exam_key, exam_id, revision, replaced_at, replaced_by, reason, kind, %1) "
                                     "SELECT r.id, %2, %3, ?, r.%4, '', 'deleted', %5 FROM %6 r LEFT JOIN %7 l ON l.rid = r.id "
                                     "WHERE r.id BETWEEN ? AND ? AND r.%8 < %9")
                          .arg(copiedTargets(store.fields()), examId,
                               currentRevisionSql(QStringLiteral("r.id"), examId), quoteField(kExaminer),
                               copiedSources(store.fields()), QLatin1String(SqlStore::kMainTable),
                               QLatin1String(SqlStore::kLargeTable), quoteField(kImageIndex))
                          .arg(int(FolderImage)),
                      {now, first, last})
        && store.exec(QStringLiteral("INSERT INTO exam_events(exam_key, exam_id, revision, what, who, at, reason) "
                                     "SELECT exam_key, exam_id, revision, ?, replaced_by, replaced_at, '' FROM revisions "
                                     "WHERE id > ? AND kind = 'deleted' ORDER BY id"),
                      {eventKindName(ExamEventKind::Deleted), before});
}

// `revision` is the number of the content being replaced, not of the one that follows. Call it
// before the row is updated, or the new content would be kept as the old.
bool writeRevision(SqlStore& store, qint64 key, int revision, const QString& who, const QString& reason,
                   const QString& kind)
{
    return store.exec(copyIntoRevisionSql(store, true),
                      {revision, QDateTime::currentMSecsSinceEpoch(), who, reason, kind, key});
}

// Without an events table nothing is recorded and the save still counts as good; only a failed
// query or write gives false. The number is asked for, not assumed to be 1, because revisions may
// already exist under the same identity.
bool recordSaved(SqlStore& store, qint64 key, const Examination& exam)
{
    bool there = false;
    if (!store.tableExists(kEvents, &there))
        return false;
    if (!there)
        return true;
    const QString examId = fieldtable::find(kExamId)->stored(exam).toString();
    int revision = 1;
    return currentRevision(store, key, examId, &revision)
        && writeEvent(store, key, examId, revision, ExamEventKind::Saved, fieldtable::find(kExaminer)->stored(exam).toString());
}

// The bound form of currentRevisionSql; the kinds counted must stay the same in both. On failure
// `*revision` is left at 1, so the return value has to be checked.
bool currentRevision(const SqlStore& store, qint64 key, const QString& examId, int* revision)
{
    QVariantList values;
    const QString where = boundIdentity(QStringLiteral("v"), examId, &values, key);
    *revision = 1;
    return store.exec(QStringLiteral("SELECT count(*) FROM revisions v WHERE %1 AND v.kind IN ('changed', 'amended')").arg(where),
                      values, [&](const QVariantList& row) { *revision = 1 + row.value(0).toInt(); });
}

} // namespace wolan::trail

namespace wolan {

namespace {

// `name` is what the tables store, and the SQL above spells some of these names out as well, so
// changing one would leave stored rows unrecognised. `caption` is display text and is not looked
// up when reading.
struct KindSpelling {
    ExamEventKind kind;
    const char* name;
    const char* caption;
};

// A kind without an entry here gets an empty name and caption, and could not be recognised again
// when its event is read back.
const KindSpelling kKinds[] = {
    {ExamEventKind::Saved, "saved", "记录"},       {ExamEventKind::Changed, "changed", "修改"},
    {ExamEventKind::Signed, "signed", "审核签名"}, {ExamEventKind::Amended, "amended", "修订"},
    {ExamEventKind::Deleted, "deleted", "删除"},   {ExamEventKind::Undeleted, "undeleted", "恢复"},
    {ExamEventKind::Printed, "printed", "打印"},   {ExamEventKind::Sent, "sent", "发送"},
};

} // namespace

QString eventKindName(ExamEventKind kind)
{
    for (const KindSpelling& spelling : kKinds) {
        if (spelling.kind == kind)
            return QLatin1String(spelling.name);
    }
    return {};
}

QString eventKindCaption(ExamEventKind kind)
{
    for (const KindSpelling& spelling : kKinds) {
        // The captions are Chinese and need UTF-8 decoding; the plain ASCII names above do with
        // Latin-1.
        if (spelling.kind == kind)
            return QString::fromUtf8(spelling.caption);
    }
    return {};
}

// The comparison is exact, case included. An unknown name leaves `*kind` untouched, which
// readHistory relies on to keep the default.
bool eventKindFromName(const QString& name, ExamEventKind* kind)
{
    for (const KindSpelling& spelling : kKinds) {
        if (name == QLatin1String(spelling.name)) {
            *kind = spelling.kind;
            return true;
        }
    }
    return false;
}

} // namespace wolan
