// The rooms' rights in a department database and the deletion function
// they run with the owner's rights. The function does, in one statement on
// the server, what ExamTable::deleteSubtree does on a file: the subtree's
// rows and long fields, its search entries, the gap it leaves in the stored
// 项目索引 (merged with the gaps it touches), the parent folder shown
// closed again, the announcement to the other rooms; and it refuses when
// the row at the shown index is not the one the caller expected.
#include "records/server_rights.h"

#include "platform/server_store.h"
#include "records/field_table.h"
#include "records/schema.h"
#include "records/server_signoff.h"

namespace wolan::serverrights {

namespace {

// A text as an SQL string literal. The statements are run through
// ServerStore::exec, which splits at semicolons outside quotes, so a
// function body goes in single quotes rather than dollar quotes.
QString literal(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString signature()
{
    return QLatin1String(kDeleteFunction) + QStringLiteral("(integer, bigint)");
}

// The names the SQL below uses, put in by replace().
QString withNames(QString sql)
{
    using namespace schema;
    return sql.replace(QStringLiteral("{records}"), QLatin1String(SqlStore::kMainTable))
        .replace(QStringLiteral("{large}"), QLatin1String(SqlStore::kLargeTable))
        .replace(QStringLiteral("{view}"), QLatin1String(SqlStore::kView))
        .replace(QStringLiteral("{item}"), quoteField(kItemIndex))
        .replace(QStringLiteral("{parent}"), quoteField(kParentIndex))
        .replace(QStringLiteral("{image}"), quoteField(kImageIndex))
        .replace(QStringLiteral("{selected}"), quoteField(kSelectedImageIndex))
        .replace(QStringLiteral("{expanded}"), quoteField(kExpanded))
        .replace(QStringLiteral("{folder}"), QString::number(int(FolderImage)))
        .replace(QStringLiteral("{folderSelected}"), QString::number(int(FolderSelectedImage)))
        .replace(QStringLiteral("{folderOpen}"), QString::number(int(FolderOpenImage)))
        .replace(QStringLiteral("{function}"), signature())
        .replace(QStringLiteral("{suffix}"), QLatin1String(kRoomGroupSuffix));
}

// The stored 项目索引 of a shown one (GapMap::stored) and back
// (GapMap::shown), over the gap table as it is at that moment.
QString storedOf(const QString& shown)
{
    return QStringLiteral(
               "(CASE WHEN %1 < 0 THEN %1 ELSE %1 + coalesce((SELECT g.before + g.count FROM "
               "(SELECT at, count, coalesce(sum(count) OVER (ORDER BY at ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0) "
               "AS before FROM index_gaps) AS g WHERE g.at - g.before <= %1 ORDER BY g.at DESC LIMIT 1), 0) END)")
        .arg(shown);
}

QString shownOf(const QString& stored)
{
    return QStringLiteral("(CASE WHEN %1 < 0 THEN %1 ELSE %1 - coalesce((SELECT sum(count) FROM index_gaps WHERE at < %1), 0) END)")
        .arg(stored);
}

QString functionBody()
{
    QString body = QStringLiteral(R"(
DECLARE
  stored_a bigint;
  stored_p bigint;
  stored_last bigint;
  head_id bigint;
  head_parent bigint;
  p bigint;
  d bigint;
  next_stored bigint;
  max_stored bigint;
  last_key bigint;
  gap record;
  merged_at bigint;
  merged_end bigint;
  parent_id bigint;
  parent_image bigint;
  closed boolean := false;
BEGIN
  -- Deletions and saves from every room follow one another.
  PERFORM pg_advisory_xact_lock({lock});
  IF item_index < 0 THEN
    RETURN QUERY SELECT 'missing'::text, -1, -1, -1, 0, false;
    RETURN;
  END IF;
  stored_a := {storedA};
  SELECT id, {parent} INTO head_id, head_parent FROM {records} WHERE {item} = stored_a ORDER BY id LIMIT 1;
  IF expected_key > 0 AND (head_id IS NULL OR head_id <> expected_key) THEN
    RETURN QUERY SELECT 'stale'::text, -1, -1, -1, 0, false;
    RETURN;
  END IF;
  IF head_id IS NULL THEN
    RETURN QUERY SELECT 'missing'::text, -1, -1, -1, 0, false;
    RETURN;
  END IF;

  -- The subtree ends one before the first following row whose parent is
  -- not below the node's parent, else at the last row.
  p := {shownParent};
  stored_p := {storedP};
  SELECT (SELECT {item} FROM {records} WHERE {item} > stored_a AND {parent} <= stored_p ORDER BY {item} LIMIT 1),
         (SELECT max({item}) FROM {records})
    INTO next_stored, max_stored;
  IF next_stored IS NOT NULL THEN
    d := {shownNext} - 1;
  ELSIF max_stored IS NOT NULL THEN
    d := {shownMax};
  ELSE
    d := -1;
  END IF;
  stored_last := {storedD};

  -- The subtree is one run of keys: rows are stored in pre-order by key.
  SELECT id INTO last_key FROM {records} WHERE {item} = stored_last ORDER BY id LIMIT 1;
  IF last_key IS NULL OR last_key < head_id THEN
    RETURN QUERY SELECT 'missing'::text, -1, -1, -1, 0, false;
    RETURN;
  END IF;
{keepDeleted}
  IF head_parent < 0 THEN
    DELETE FROM search_entries WHERE year_key = head_id;
  ELSE
    DELETE FROM search_entries WHERE key IN
      (SELECT id FROM {records} WHERE id BETWEEN head_id AND last_key AND {image} < {folder});
  END IF;
  DELETE FROM {large} WHERE rid BETWEEN head_id AND last_key;
  DELETE FROM {records} WHERE id BETWEEN head_id AND last_key;

  -- One gap covers the new one and every gap it touches.
  IF stored_last >= stored_a THEN
    merged_at := stored_a;
    merged_end := stored_last + 1;
    FOR gap IN SELECT at, count FROM index_gaps ORDER BY at LOOP
      IF gap.at + gap.count >= merged_at AND gap.at <= merged_end THEN
        merged_at := least(gap.at, merged_at);
        merged_end := greatest(gap.at + gap.count, merged_end);
      END IF;
    END LOOP;
    DELETE FROM index_gaps WHERE at BETWEEN merged_at AND merged_end;
    INSERT INTO index_gaps(at, count) VALUES (merged_at, merged_end - merged_at);
  END IF;

  IF p >= 0 THEN
    SELECT id, {image} INTO parent_id, parent_image FROM {records} WHERE {item} = head_parent ORDER BY id LIMIT 1;
    IF parent_image = {folderOpen} THEN
      UPDATE {records} SET {image} = {folder}, {selected} = {folderSelected}, {expanded} = 0 WHERE id = parent_id;
      closed := true;
    END IF;
  END IF;
  PERFORM pg_notify('{channel}', '');
  RETURN QUERY SELECT 'deleted'::text, item_index, d::integer, p::integer, (d - item_index + 1)::integer, closed;
END
)");
    body.replace(QStringLiteral("{storedA}"), storedOf(QStringLiteral("item_index")))
        .replace(QStringLiteral("{shownParent}"), shownOf(QStringLiteral("head_parent")))
        .replace(QStringLiteral("{storedP}"), storedOf(QStringLiteral("p")))
        .replace(QStringLiteral("{shownNext}"), shownOf(QStringLiteral("next_stored")))
        .replace(QStringLiteral("{shownMax}"), shownOf(QStringLiteral("max_stored")))
        .replace(QStringLiteral("{storedD}"), storedOf(QStringLiteral("d")))
        .replace(QStringLiteral("{lock}"), QString::number(ServerStore::kChangeLockKey))
        .replace(QStringLiteral("{channel}"), QLatin1String(ServerStore::kChangeChannel))
        .replace(QStringLiteral("{keepDeleted}"), serversignoff::deletionPart());
    return withNames(body);
}

// The fields a study's first send writes into a stored examination, as
// SQL texts.
QString sentColumns()
{
    QStringList names;
    for (const fieldtable::Field& field : fieldtable::fields()) {
        if (field.usedBy(fieldtable::Sent))
            names << QLatin1Char('\'') + field.name + QLatin1Char('\'');
    }
    return names.join(QStringLiteral(", "));
}

// The functions of review and the trail the rooms run, as SQL texts.
QString roomFunctionList()
{
    QStringList names;
    for (const QString& signature : serversignoff::roomFunctions())
        names << QLatin1Char('\'') + signature + QLatin1Char('\'');
    return names.join(QStringLiteral(", "));
}

// The rooms' group: what a workstation reads, appends and writes of the
// tree's state and of what a send keeps. Tables and columns that are not
// there (an older layout) are passed by.
QString grantsBlock()
{
    return withNames(QStringLiteral(R"(
DECLARE
  rooms text := current_database() || '{suffix}';
  name text;
BEGIN
  IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = rooms) THEN
    RAISE EXCEPTION 'the group role % of the rooms is missing (scripts/department-server.sh makes it)', rooms;
  END IF;
  FOREACH name IN ARRAY ARRAY['field_list', '{records}', '{large}', '{view}', 'index_gaps', 'search_entries',
                              'schema_version', 'revisions', 'exam_events', 'sign_offs', 'doctors'] LOOP
    IF to_regclass(name) IS NOT NULL THEN
      EXECUTE format('REVOKE ALL ON %I FROM %I', name, rooms);
      EXECUTE format('GRANT SELECT ON %I TO %I', name, rooms);
    END IF;
  END LOOP;
  EXECUTE format('GRANT INSERT ON {records}, {large}, search_entries TO %I', rooms);
  EXECUTE format('GRANT UPDATE ({expanded}, {image}, {selected}) ON {records} TO %I', rooms);
  -- What a study's first send keeps with the examination, of the columns
  -- this layout has.
  FOREACH name IN ARRAY ARRAY[{sentColumns}]::text[] LOOP
    IF EXISTS (SELECT FROM information_schema.columns
               WHERE table_schema = current_schema() AND table_name = '{records}' AND column_name = name) THEN
      EXECUTE format('GRANT UPDATE (%I) ON {records} TO %I', name, rooms);
    END IF;
  END LOOP;
  EXECUTE format('GRANT EXECUTE ON FUNCTION {function} TO %I', rooms);
  -- Review and the trail: an amendment's draft is written, the owner's
  -- functions store it and write everything else.
  IF to_regclass('amend_drafts') IS NOT NULL THEN
    EXECUTE format('REVOKE ALL ON amend_drafts FROM %I', rooms);
    EXECUTE format('GRANT INSERT ON amend_drafts TO %I', rooms);
    FOREACH name IN ARRAY ARRAY[{roomFunctions}]::text[] LOOP
      EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO %I', name, rooms);
    END LOOP;
  END IF;
  -- The function finds the tables where they are, never in a schema of
  -- the caller's.
  EXECUTE format('ALTER FUNCTION {function} SET search_path = %I, pg_temp', current_schema());
END
)").replace(QStringLiteral("{sentColumns}"), sentColumns())
                          .replace(QStringLiteral("{roomFunctions}"), roomFunctionList()));
}

} // namespace

QStringList statements()
{
    return {
        withNames(QStringLiteral("CREATE OR REPLACE FUNCTION {function_name}(item_index integer, expected_key bigint) "
                                 "RETURNS TABLE(outcome text, first_index integer, last_index integer, "
                                 "parent_index integer, removed integer, parent_closed boolean) "
                                 "LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS %1")
                      .replace(QStringLiteral("{function_name}"), QLatin1String(kDeleteFunction))
                      .arg(literal(functionBody()))),
        withNames(QStringLiteral("REVOKE ALL ON FUNCTION {function} FROM PUBLIC")),
        QStringLiteral("DO ") + literal(grantsBlock()),
    };
}

QString deleteCall()
{
    return QStringLiteral("SELECT outcome, first_index, last_index, parent_index, removed, parent_closed "
                          "FROM %1(CAST(? AS integer), CAST(? AS bigint))")
        .arg(QLatin1String(kDeleteFunction));
}

} // namespace wolan::serverrights
