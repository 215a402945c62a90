#pragma once
// What the department database itself enforces of corrections, review and
// the trail. The owner's functions, run with its rights and the search path
// fixed, alone write the revisions, the events and the signatures, with
// the logged-in role (session_user) and the server's clock:
//  - wolan_amend(key, reason) locks the examination's row, keeps its
//    content as a revision, stores into it the draft the room wrote in
//    amend_drafts within the same transaction (the only table of it a room
//    may write), and writes the event. The rooms have no UPDATE of an
//    examination's fields. A signed examination changes only with a
//    reason.
//  - wolan_sign(key, revision) signs the current revision, for a member of
//    the reviewers' group only.
//  - wolan_record_event(key, what) writes a printed or sent event.
//  - a trigger writes the saved event of every patient row a room appends.
// The rooms' group may read these tables and run these functions, nothing
// more (its rights are given with the others, server_rights.h). The groups
// of doctors and reviewers are roles of the cluster, made by
// scripts/department-server.sh.
#include "platform/sql_store.h"

#include <QString>
#include <QStringList>

namespace wolan::serversignoff {

// The group roles are the database's name with these after it.
inline constexpr const char* kDoctorGroupSuffix = "_doctors";
inline constexpr const char* kReviewerGroupSuffix = "_reviewers";

// The statements, run by the owner inside the caller's transaction once
// the trail's tables exist, that make the doctors' table, the drafts, the
// functions and the triggers over `fields` (the examination's columns a
// revision copies). Running them again makes the same result.
QStringList statements(const QList<FieldDef>& fields);

// The part of the deletion function that keeps each deleted examination's
// last content and a deleted event, and refuses ('signed') a subtree
// holding a signed examination unless the caller is a reviewer. It runs
// inside the function with head_id and last_key set; nothing when the
// database has no trail yet.
QString deletionPart();

// The functions' signatures the rooms are given EXECUTE on.
QStringList roomFunctions();

// The calls, with bound values.
// (key, reason), after the draft's INSERT: one row (outcome, revision);
// outcome ok (revision is the new current one), missing, needs_reason or
// no_draft.
QString amendCall();
// (key, expected revision or 0): one row (outcome, revision); outcome
// signed, not_reviewer, missing or stale.
QString signCall();
// (key, what): true when written.
QString recordEventCall();

} // namespace wolan::serversignoff
