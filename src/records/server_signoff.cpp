// The department database's own functions and triggers for corrections,
// review and the trail (see server_signoff.h). Every body is PL/pgSQL in a
// quoted literal (the store splits statements at semicolons outside
// quotes); names of tables and columns are put in from the schema and the
// field table, never from outside input.
#include "records/server_signoff.h"

#include "platform/server_store.h"
#include "records/exam_trail.h"
#include "records/field_table.h"
#include "records/schema.h"

namespace wolan::serversignoff {

namespace {

using namespace schema;

// Doubles each quote, so it's becomes 'it''s', and wraps the whole in quotes. Text must pass
// through here once for each level of quoting: a second pass would leave doubled quotes in the
// function's code.
QString literal(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The fields an amendment changes (trail::amends).
QList<const fieldtable::Field*> amendedFields(const QList<FieldDef>& fields)
{
    // Drawn from the copied fields, so whatever an amendment overwrites is also a column that the
    // revision has kept.
    QList<const fieldtable::Field*> list;
    for (const fieldtable::Field* field : trail::copiedFields(fields)) {
        if (trail::amends(*field))
            list << field;
    }
    return list;
}

// "a" = d."a", ... over the draft `d`, of the amended fields in the small
// table or the long one.
QString assignments(const QList<FieldDef>& fields, bool isLong)
{
    // Both UPDATEs in amendBody need a non-empty list: the small one is followed by a comma and
    // the long one stands alone after SET, so `fields` must hold amended fields of both sorts. The
    // left side carries no alias because PostgreSQL takes none on a SET target.
    QStringList list;
    for (const fieldtable::Field* field : amendedFields(fields)) {
        // Memo and Bytes fields live in the long table and the others in the small one. Comparing
        // with isLong puts each amended field into exactly one of the two lists.
        if ((field->kind == FieldKind::Memo || field->kind == FieldKind::Bytes) == isLong)
            list << QStringLiteral("%1 = d.%1").arg(quoteField(field->name));
    }
    return list.join(QStringLiteral(", "));
}

// The column list for an INSERT into revisions. SQL pairs it with copiedSources by position, so
// both must walk trail::copiedFields in the same order and skip nothing.
QString copiedTargets(const QList<FieldDef>& fields)
{
    QStringList names;
    for (const fieldtable::Field* field : trail::copiedFields(fields))
        names << quoteField(field->name);
    return names.join(QStringLiteral(", "));
}

// The values that go with copiedTargets. The query around them must call the main table r and the
// long table l. Both users LEFT JOIN l, so an examination without a long row is still kept, with
// NULL in its long fields.
QString copiedSources(const QList<FieldDef>& fields)
{
    QStringList names;
    for (const fieldtable::Field* field : trail::copiedFields(fields)) {
        // Must agree with the split in assignments, or a revision would read a field from one
        // table while the amendment writes it to the other.
        const bool isLong = field->kind == FieldKind::Memo || field->kind == FieldKind::Bytes;
        names << (isLong ? QStringLiteral("l.") : QStringLiteral("r.")) + quoteField(field->name);
    }
    return names.join(QStringLiteral(", "));
}

// Fills the markers shared by the SQL templates. A marker not listed here stays in the text, so
// {signedBy}, {isOwner} and {patientId} are replaced by the functions that use them. Templates
// passed with an empty field list contain none of {targets}, {sources}, {setSmall} and {setLarge}.
// Named markers also leave the % of a RAISE message alone.
QString withNames(QString sql, const QList<FieldDef>& fields)
{
    return sql.replace(QStringLiteral("{records}"), QLatin1String(SqlStore::kMainTable))
        .replace(QStringLiteral("{large}"), QLatin1String(SqlStore::kLargeTable))
        .replace(QStringLiteral("{image}"), quoteField(kImageIndex))
        .replace(QStringLiteral("{examId}"), quoteField(kExamId))
        .replace(QStringLiteral("{folder}"), QString::number(int(FolderImage)))
        .replace(QStringLiteral("{targets}"), copiedTargets(fields))
        .replace(QStringLiteral("{sources}"), copiedSources(fields))
        .replace(QStringLiteral("{setSmall}"), assignments(fields, false))
        .replace(QStringLiteral("{setLarge}"), assignments(fields, true))
        .replace(QStringLiteral("{itemName}"), quoteField(kItemName))
        .replace(QStringLiteral("{selected}"), quoteField(kSelectedImageIndex))
        .replace(QStringLiteral("{channel}"), QLatin1String(ServerStore::kChangeChannel))
        .replace(QStringLiteral("{reviewers}"), QLatin1String(kReviewerGroupSuffix));
}

// CREATE OR REPLACE keeps the function's owner and grants but sets its search path anew. The path
// given here does not reach the tables; the DO block at the end of statements() must follow each
// time to add their schema. Naming pg_temp last keeps temporary tables from being found first.
QString function(const QString& signature, const QString& returns, const QString& language, const QString& body,
                 bool definer)
{
    // All five values go into one arg call, which fills them in a single pass, so a percent sign
    // inside the body is never taken for a placeholder.
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1 RETURNS %2 LANGUAGE %3 %4SET search_path = pg_catalog, pg_temp AS %5")
        .arg(signature, returns, language, definer ? QStringLiteral("SECURITY DEFINER ") : QString(), literal(body));
}

// Whether the session's role is the tables' owner, who sets the database
// up, copies into it and brings examinations back: its own rows write
// their own trail.
const QString kIsOwner = QStringLiteral(
    "(SELECT c.relowner FROM pg_catalog.pg_class c WHERE c.oid = TG_RELID) = "
    "(SELECT o.oid FROM pg_catalog.pg_roles o WHERE o.rolname = session_user)");

// Asks about session_user, because inside a function with the owner's rights current_user is the
// owner. pg_has_role raises an error for a role that does not exist, so the CASE looks for the
// group first and answers false when the cluster has none.
QString isReviewerBody()
{
    return withNames(QStringLiteral(
        "BEGIN RETURN CASE WHEN EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = current_database() || '{reviewers}') "
        "THEN pg_catalog.pg_has_role(session_user, current_database() || '{reviewers}', 'MEMBER') ELSE false END; END"), {});
}

// The same count as trail::currentRevisionSql, split by the kind of
// identity so that each branch is one plain index condition: a plan cached
// for the function then never scans the whole table of revisions.
QString currentRevisionBody()
{
    // Rows of kind 'deleted' are not counted. An examination never changed is at 1; after two
    // amendments the kept contents are 1 and 2 and the current one is 3.
    return QStringLiteral(
        "BEGIN IF eid <> '' THEN RETURN CAST(1 + (SELECT count(*) FROM revisions v WHERE v.exam_id = eid "
        "AND v.kind IN ('changed', 'amended')) AS integer); END IF; "
        "RETURN CAST(1 + (SELECT count(*) FROM revisions v WHERE v.exam_id = '' AND v.exam_key = k "
        "AND v.kind IN ('changed', 'amended')) AS integer); END");
}

// Every refusal comes before the first write, so a refused call changes nothing. The row lock
// lasts until the transaction ends, which makes a second room count its revision after the first
// has finished. The count is taken before the old content is inserted, since that row would raise
// it: an examination signed at revision 1 leaves its old content as revision 1 of kind 'amended',
// and the event and the answer say 2. The old content must be copied before the UPDATEs overwrite
// it.
QString amendBody(const QList<FieldDef>& fields)
{
    // Output columns such as revision are also variables here, and use_column lets the table's
    // column win where both fit. A parameter or variable must therefore not share its name with a
    // column of a query that needs its value. RETURN QUERY only adds a row, so each refusal needs
    // its own RETURN. A draft image of 0 or 2 is stored with the selected image one higher (2
    // gives 3); with another value, such as the default -1, both stay as they were. The
    // notification goes out only on commit.
    return withNames(QStringLiteral(R"(
#variable_conflict use_column
DECLARE
  eid text;
  img bigint;
  cur integer;
  was_signed boolean;
  what_kind text;
  why text := coalesce(btrim(reason), '');
BEGIN
  -- Two rooms changing one examination follow one another here.
  SELECT r.{examId}, r.{image} INTO eid, img FROM {records} r WHERE r.id = k FOR UPDATE;
  IF NOT FOUND OR img >= {folder} THEN
    RETURN QUERY SELECT 'missing'::text, 0;
    RETURN;
  END IF;
  was_signed := EXISTS (SELECT FROM sign_offs s WHERE {signedBy});
  IF was_signed AND why = '' THEN
    RETURN QUERY SELECT 'needs_reason'::text, 0;
    RETURN;
  END IF;
  IF NOT EXISTS (SELECT FROM amend_drafts d WHERE d.txid = txid_current() AND d.exam_key = k) THEN
    RETURN QUERY SELECT 'no_draft'::text, 0;
    RETURN;
  END IF;
  cur := wolan_current_revision(k, eid);
  what_kind := CASE WHEN was_signed THEN 'amended' ELSE 'changed' END;
  INSERT INTO revisions(exam_key, exam_id, revision, replaced_by, reason, kind, {targets})
    SELECT r.id, r.{examId}, cur, session_user, why, what_kind, {sources}
    FROM {records} r LEFT JOIN {large} l ON l.rid = r.id WHERE r.id = k;
  -- The draft the room wrote in this transaction becomes the content; the
  -- date, the identity and the place in the tree stay.
  UPDATE {records} r SET {setSmall}, {itemName} = d.item_name,
      {image} = CASE WHEN d.image IN (0, 2) THEN d.image ELSE r.{image} END,
      {selected} = CASE WHEN d.image IN (0, 2) THEN d.image + 1 ELSE r.{selected} END
    FROM amend_drafts d WHERE r.id = k AND d.txid = txid_current() AND d.exam_key = k;
  UPDATE {large} l SET {setLarge}
    FROM amend_drafts d WHERE l.rid = k AND d.txid = txid_current() AND d.exam_key = k;
  DELETE FROM amend_drafts d WHERE d.txid = txid_current() AND d.exam_key = k;
  -- The room indexes the new content again.
  DELETE FROM search_entries WHERE key = k;
  INSERT INTO exam_events(exam_key, exam_id, revision, what, who, reason)
    VALUES (k, eid, cur + 1, what_kind, session_user, why);
  PERFORM pg_notify('{channel}', '');
  RETURN QUERY SELECT 'ok'::text, cur + 1;
END
)").replace(QStringLiteral("{signedBy}"), trail::belongsTo(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("eid"))),
                     fields);
}

// Takes the same row lock as wolan_amend, so no amendment can slip in between counting the
// revision and signing it. With expected 2 and current revision 3 the answer is stale with 3, and
// nothing is written; expected 0 skips this check. Signing does not raise the revision.
QString signBody()
{
    return withNames(QStringLiteral(R"(
#variable_conflict use_column
DECLARE
  eid text;
  img bigint;
  cur integer;
BEGIN
  IF NOT wolan_is_reviewer() THEN
    RETURN QUERY SELECT 'not_reviewer'::text, 0;
    RETURN;
  END IF;
  SELECT r.{examId}, r.{image} INTO eid, img FROM {records} r WHERE r.id = k FOR UPDATE;
  IF NOT FOUND OR img >= {folder} THEN
    RETURN QUERY SELECT 'missing'::text, 0;
    RETURN;
  END IF;
  cur := wolan_current_revision(k, eid);
  IF expected > 0 AND expected <> cur THEN
    RETURN QUERY SELECT 'stale'::text, cur;
    RETURN;
  END IF;
  INSERT INTO sign_offs(exam_key, exam_id, revision, signer) VALUES (k, eid, cur, session_user);
  INSERT INTO exam_events(exam_key, exam_id, revision, what, who) VALUES (k, eid, cur, 'signed', session_user);
  PERFORM pg_notify('{channel}', '');
  RETURN QUERY SELECT 'signed'::text, cur;
END
)"), {});
}

// Accepts only the two kinds a room reports itself, so a signed, saved or deleted event cannot be
// entered this way. An unknown key or a folder gives false without an error. The event carries the
// revision current at the time of the call, read without a row lock.
QString recordEventBody()
{
    return withNames(QStringLiteral(R"(
DECLARE
  eid text;
  img bigint;
BEGIN
  IF what_kind NOT IN ('printed', 'sent') THEN
    RETURN false;
  END IF;
  SELECT r.{examId}, r.{image} INTO eid, img FROM {records} r WHERE r.id = k;
  IF NOT FOUND OR img >= {folder} THEN
    RETURN false;
  END IF;
  INSERT INTO exam_events(exam_key, exam_id, revision, what, who)
    VALUES (k, eid, wolan_current_revision(k, eid), what_kind, session_user);
  RETURN true;
END
)"), {});
}

// Runs after the insert in the same transaction, so the row and its event stand or fall together,
// and the RAISE undoes the insert. Since the first insert writes a 'saved' event, a second row
// with the same non-empty identity is refused as well. NULL is returned because the result of an
// AFTER row trigger is ignored. The owner test reads TG_RELID, which exists only in trigger
// functions.
QString savedTriggerBody()
{
    return withNames(QStringLiteral(R"(
BEGIN
  IF {isOwner} THEN
    RETURN NULL;
  END IF;
  -- An identity with a story (a deleted examination's) is not taken by a
  -- new row: its signatures would seem to be the new content's. Only the
  -- administrator's undelete brings it back.
  IF NEW.{examId} <> '' AND EXISTS (SELECT FROM exam_events e WHERE e.exam_id = NEW.{examId}) THEN
    RAISE EXCEPTION 'permission denied: the identity % belongs to an examination kept in the trail', NEW.{examId}
      USING ERRCODE = '42501';
  END IF;
  INSERT INTO exam_events(exam_key, exam_id, revision, what, who)
    VALUES (NEW.id, NEW.{examId}, wolan_current_revision(NEW.id, NEW.{examId}), 'saved', session_user);
  RETURN NULL;
END
)").replace(QStringLiteral("{isOwner}"), kIsOwner), {});
}

// The patient ID a signed examination was printed with stays: what a
// study's first send settles is written only where it was empty.
QString guardSentBody()
{
    // Filling an empty patient ID or writing the same one again passes; changing A1 to B2 on a
    // signed examination raises an error. The signature is looked up by the OLD key and identity,
    // so an update cannot avoid the check by changing them. It must return NEW, because NULL from
    // a BEFORE trigger would silently skip the row. The UPDATE in wolan_amend passes through here
    // too, as session_user is still the room's role there.
    return withNames(QStringLiteral(R"(
BEGIN
  IF {isOwner} OR OLD.{patientId} = '' OR OLD.{patientId} = NEW.{patientId} THEN
    RETURN NEW;
  END IF;
  IF EXISTS (SELECT FROM sign_offs s WHERE {signedBy}) THEN
    RAISE EXCEPTION 'permission denied: a signed examination changes only by an amendment' USING ERRCODE = '42501';
  END IF;
  RETURN NEW;
END
)").replace(QStringLiteral("{isOwner}"), kIsOwner)
                         .replace(QStringLiteral("{signedBy}"), trail::belongsTo(QStringLiteral("s"), QStringLiteral("OLD.id"),
                                                                                 QStringLiteral("OLD.") + quoteField(kExamId)))
                         .replace(QStringLiteral("{patientId}"), quoteField(kPatientId)),
                     {});
}

// A draft is always this transaction's own.
QString draftTriggerBody()
{
    // Overwrites a txid given by the client, which the column's default alone would not do.
    // wolan_amend searches by txid_current(), so it can pick up only a draft inserted in its own
    // transaction.
    return QStringLiteral("BEGIN NEW.txid := txid_current(); RETURN NEW; END");
}

// The bodies use the parameter names written in the signature, so a name must be changed in both
// places. PostgreSQL refuses to replace a function with one of another return type.
struct FunctionDef {
    const char* signature;
    const char* returns;
    bool rooms; // the rooms run it
};

// The order is free, as a PL/pgSQL body looks up the functions it calls when it runs. A new entry
// also needs its branch in bodyOf.
const FunctionDef kFunctions[] = {
    {"wolan_is_reviewer()", "boolean", true},
    {"wolan_current_revision(k bigint, eid text)", "integer", true},
    {"wolan_amend(k bigint, reason text)", "TABLE(outcome text, revision integer)", true},
    {"wolan_sign(k bigint, expected integer)", "TABLE(outcome text, revision integer)", true},
    {"wolan_record_event(k bigint, what_kind text)", "boolean", true},
    {"wolan_saved_event()", "trigger", false},
    {"wolan_own_draft()", "trigger", false},
    {"wolan_guard_sent()", "trigger", false},
};

// "wolan_sign(k bigint, expected integer)" as "wolan_sign(bigint, integer)".
QString typesOnly(const char* signature)
{
    const QString text = QString::fromLatin1(signature);
    // Expects the closing parenthesis to be the last character and each parameter to be a name,
    // one space and a type. A type may have several words but no comma, as the list is split at
    // commas.
    const int open = text.indexOf(QLatin1Char('('));
    QStringList types;
    for (const QString& parameter : text.mid(open + 1).chopped(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        types << parameter.trimmed().section(QLatin1Char(' '), 1);
    return text.left(open) + QLatin1Char('(') + types.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

// Read from the same flags as the REVOKE in statements(), so each function taken from PUBLIC there
// is named here for the rooms' grant.
QStringList roomFunctions()
{
    QStringList list;
    for (const FunctionDef& def : kFunctions) {
        if (def.rooms)
            list << typesOnly(def.signature);
    }
    return list;
}

// The order matters: the drafts table comes before its columns and its trigger, the functions
// before the triggers that run them, and the search paths last, when every function exists.
QStringList statements(const QList<FieldDef>& fields)
{
    const QString plpgsql = QStringLiteral("plpgsql");
    const auto bodyOf = [&](const QString& name) -> std::pair<QString, QString> {
        // PL/pgSQL throughout: its tables are looked up when it runs, in
        // the search path set after it is made.
        if (name == QLatin1String("wolan_is_reviewer"))
            return {plpgsql, isReviewerBody()};
        if (name == QLatin1String("wolan_current_revision"))
            return {plpgsql, currentRevisionBody()};
        if (name == QLatin1String("wolan_amend"))
            return {plpgsql, amendBody(fields)};
        if (name == QLatin1String("wolan_sign"))
            return {plpgsql, signBody()};
        if (name == QLatin1String("wolan_record_event"))
            return {plpgsql, recordEventBody()};
        if (name == QLatin1String("wolan_saved_event"))
            return {plpgsql, savedTriggerBody()};
        if (name == QLatin1String("wolan_guard_sent"))
            return {plpgsql, guardSentBody()};
        // Meant for wolan_own_draft, the one name left. A table entry without a test above would
        // get this body without any error.
        return {plpgsql, draftTriggerBody()};
    };

    // wolan_amend always stores item_name, so a draft that omits it empties the item's name, while
    // the image default of -1 leaves the image as it is.
    QStringList list {
        QStringLiteral("CREATE TABLE IF NOT EXISTS doctors(role TEXT PRIMARY KEY, display TEXT NOT NULL, "
                       "removed BOOLEAN NOT NULL DEFAULT false)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS amend_drafts(txid BIGINT NOT NULL DEFAULT txid_current(), "
                       "exam_key BIGINT NOT NULL, item_name TEXT NOT NULL DEFAULT '', image BIGINT NOT NULL DEFAULT -1, "
                       "PRIMARY KEY(txid, exam_key))"),
    };
    // A draft holds every field an amendment changes (one column more
    // for a later field, as in the revisions).
    for (const fieldtable::Field* field : amendedFields(fields))
        list << QStringLiteral("ALTER TABLE amend_drafts ADD COLUMN IF NOT EXISTS %1")
                    .arg(trail::columnDefinition(field->definition(), true));
    QStringList alter;
    for (const FunctionDef& def : kFunctions) {
        const QString signature = QString::fromLatin1(def.signature);
        const QString name = signature.left(signature.indexOf(QLatin1Char('(')));
        const auto [language, body] = bodyOf(name);
        // Only the functions that write run with the owner's rights.
        const bool definer = name != QLatin1String("wolan_is_reviewer") && name != QLatin1String("wolan_current_revision");
        list << function(signature, QString::fromLatin1(def.returns), language, body, definer);
        // PostgreSQL lets PUBLIC execute a new function by default. Taking that back leaves the
        // owner and the roles granted it by name, and repeating it does not touch those grants.
        if (def.rooms)
            list << QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(typesOnly(def.signature));
        alter << typesOnly(def.signature);
    }
    // The WHEN condition keeps folder rows out, so only examinations get a saved event.
    list << withNames(QStringLiteral("CREATE OR REPLACE TRIGGER wolan_saved_event AFTER INSERT ON {records} FOR EACH ROW "
                                     "WHEN (NEW.{image} < {folder}) EXECUTE FUNCTION wolan_saved_event()"), fields)
         << QStringLiteral("CREATE OR REPLACE TRIGGER wolan_own_draft BEFORE INSERT ON amend_drafts FOR EACH ROW "
                           "EXECUTE FUNCTION wolan_own_draft()")
         // On every update, not UPDATE OF the column: the trigger then
         // holds no column of the table that an older layout lacks.
         << withNames(QStringLiteral("CREATE OR REPLACE TRIGGER wolan_guard_sent BEFORE UPDATE ON {records} FOR EACH ROW "
                                     "EXECUTE FUNCTION wolan_guard_sent()"),
                      fields);
    // The functions find the tables where they are, never in a schema of
    // the caller's.
    QString block = QStringLiteral("BEGIN\n");
    for (const QString& signature : alter)
        block += QStringLiteral("  EXECUTE format('ALTER FUNCTION %1 SET search_path = %I, pg_temp', current_schema());\n")
                     .arg(signature);
    block += QStringLiteral("END");
    list << QStringLiteral("DO ") + literal(block);
    return list;
}

// Must run before the rows are deleted, since it reads their content from both tables. The fields
// come from schema::fields(), so the revisions table must have been made with the same columns.
// One signed examination in the range refuses the whole subtree to a caller who is not a reviewer.
QString deletionPart()
{
    const QList<FieldDef>& fields = schema::fields();
    // to_regclass gives NULL for a missing table, and the queries inside the IF are not planned
    // until reached, so a database without a trail passes through. The numbers match
    // wolan_current_revision: with two amended rows n is 2 and the deleted content is kept as 3;
    // with none, coalesce gives 1. Each count is one row per identity or key, so the joins cannot
    // double an examination. The events read from RETURNING because the new revisions are not yet
    // visible to the same statement.
    return withNames(QStringLiteral(R"(
  IF to_regclass('revisions') IS NOT NULL THEN
    IF NOT wolan_is_reviewer() AND EXISTS (
        SELECT FROM sign_offs s WHERE EXISTS (
          SELECT FROM {records} r WHERE r.id BETWEEN head_id AND last_key AND r.{image} < {folder} AND {signedBy})) THEN
      RETURN QUERY SELECT 'signed'::text, -1, -1, -1, 0, false;
      RETURN;
    END IF;
    -- A year holds thousands of examinations: their current revisions are
    -- counted in one pass (by identity, else by key) rather than row by row,
    -- and the events take the revisions just kept.
    WITH by_id AS (
      SELECT v.exam_id, count(*) AS n FROM revisions v
      WHERE v.kind IN ('changed', 'amended') AND v.exam_id <> '' AND v.exam_id IN (
        SELECT r.{examId} FROM {records} r WHERE r.id BETWEEN head_id AND last_key AND r.{image} < {folder})
      GROUP BY v.exam_id),
    by_key AS (
      SELECT v.exam_key, count(*) AS n FROM revisions v
      WHERE v.kind IN ('changed', 'amended') AND v.exam_id = '' AND v.exam_key BETWEEN head_id AND last_key
      GROUP BY v.exam_key),
    kept AS (
      INSERT INTO revisions(exam_key, exam_id, revision, replaced_by, reason, kind, {targets})
        SELECT r.id, r.{examId}, 1 + coalesce(CASE WHEN r.{examId} <> '' THEN i.n ELSE k.n END, 0),
               session_user, '', 'deleted', {sources}
        FROM {records} r LEFT JOIN {large} l ON l.rid = r.id
          LEFT JOIN by_id i ON r.{examId} <> '' AND i.exam_id = r.{examId}
          LEFT JOIN by_key k ON r.{examId} = '' AND k.exam_key = r.id
        WHERE r.id BETWEEN head_id AND last_key AND r.{image} < {folder}
        RETURNING exam_key, exam_id, revision)
    INSERT INTO exam_events(exam_key, exam_id, revision, what, who)
      SELECT exam_key, exam_id, revision, 'deleted', session_user FROM kept;
  END IF;
)").replace(QStringLiteral("{signedBy}"), trail::belongsTo(QStringLiteral("s"), QStringLiteral("r.id"),
                                                                      QStringLiteral("r.") + quoteField(kExamId))),
                     fields);
}

// Must run in the transaction that inserted the draft; in a later one txid_current() differs and
// the outcome is no_draft. The casts give the bound values the exact types of the function's
// parameters.
QString amendCall()
{
    return QStringLiteral("SELECT outcome, revision FROM wolan_amend(CAST(? AS bigint), CAST(? AS text))");
}

// Passing the revision the reviewer was shown makes a change since then come back as stale, with
// the current revision beside it. The other refusals carry 0.
QString signCall()
{
    return QStringLiteral("SELECT outcome, revision FROM wolan_sign(CAST(? AS bigint), CAST(? AS integer))");
}

// The function gives a single boolean, so it is selected as a value and not as a table. Its event
// belongs to the caller's transaction and disappears if that is rolled back.
QString recordEventCall()
{
    return QStringLiteral("SELECT wolan_record_event(CAST(? AS bigint), CAST(? AS text))");
}

} // namespace wolan::serversignoff
