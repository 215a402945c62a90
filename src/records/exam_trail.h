#pragma once
// Inside the records layer only: the tables that keep an examination's
// story beside its row (revisions, exam_events, sign_offs), their SQL on
// either engine, and the reads and writes both stores share. An
// examination's story is found by its key and, when it has one, by its
// 检查标识, so that one brought back after a deletion (a new key) keeps it.
// On a ".edb" file the workstation writes these tables itself; on a
// department database only the owner's functions and triggers do
// (server_signoff.h), and the rooms read them.
#include "platform/sql_store.h"
#include "records/exam_revisions.h"
#include "records/field_table.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace wolan::trail {

inline const QString kRevisions = QStringLiteral("revisions");
inline const QString kEvents = QStringLiteral("exam_events");
inline const QString kSignOffs = QStringLiteral("sign_offs");

// The examination fields a revision keeps a copy of: every field of the
// field table that is not part of the tree, in the field table's order.
QList<const fieldtable::Field*> copiedFields(const QList<FieldDef>& stored);
// Whether 修改 stores the field: every copied field but the date (the
// examination's month in the tree stays right), its identity, and what a
// study's first send settled.
bool amends(const fieldtable::Field& field);
// A copied field's column in the revisions table, in the engine's types
// (the same as its column in records or record_large).
QString columnDefinition(const FieldDef& field, bool server);

// The statements making the three tables and their indexes (IF NOT
// EXISTS), with a column for each copied field of `fields`.
QStringList statements(const QList<FieldDef>& fields, bool server);
// Whether the database has them.
bool exists(const SqlStore& store);
// The column a field added later needs in the revisions table too, when
// the table is there; inside the caller's transaction.
bool addCopiedField(SqlStore& store, const FieldDef& field);

// The condition that a row of a trail table aliased `t` belongs to the
// examination whose key and 检查标识 are given by the SQL expressions
// `key` and `examId`.
QString belongsTo(const QString& t, const QString& key, const QString& examId);
// The current revision of the examination with those expressions: 1 and
// the number of contents it replaced by a change or an amendment.
QString currentRevisionSql(const QString& key, const QString& examId);
// A stored moment as milliseconds since the epoch in a SELECT: the file
// keeps those, the server its own timestamps.
QString momentSql(const SqlStore& store, const QString& column);

// The INSERT ... SELECT that copies the patient row with key ?1 into a
// revision: values bound are the key, then revision, replaced_at (only on
// a file), replaced_by, reason, kind. On the server replaced_at is the
// server's now(), written by the owner's function.
QString copyIntoRevisionSql(const SqlStore& store, bool withMoment);

// The identity of a patient row: its 检查标识 (empty for rows saved before
// it existed). False when there is no such patient row.
bool identity(const SqlStore& store, qint64 key, QString* examId);

// The story of the examination at `key` (or of one whose row is gone, by
// its 检查标识 alone when `key` is 0).
ExamHistory readHistory(const SqlStore& store, qint64 key, const QString& examId, bool withContents);

// --- The file's own writes (who is the 检查医师 text, the workstation's clock).
bool writeEvent(SqlStore& store, qint64 key, const QString& examId, int revision, ExamEventKind what,
                const QString& who, const QString& reason = QString());
bool writeRevision(SqlStore& store, qint64 key, int revision, const QString& who, const QString& reason,
                   const QString& kind);
// Every patient row of the keys first..last keeps its last content as a
// revision of kind deleted and a deleted event, its 检查医师 standing for
// who deleted it: two statements over the range, however many rows.
bool keepDeletedRows(SqlStore& store, qint64 first, qint64 last);
// The saved event of the examination just appended at `key`, on a file
// with the trail.
bool recordSaved(SqlStore& store, qint64 key, const Examination& exam);
// The current revision of the patient row at `key` on a file (as the server
// reckons it): 1 and its changed or amended contents.
bool currentRevision(const SqlStore& store, qint64 key, const QString& examId, int* revision);

} // namespace wolan::trail
