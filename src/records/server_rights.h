#pragma once
// What the rooms may do in a department database. The tables belong to an
// owner role that logs in only to set the database up, upgrade it or copy
// into it; the rooms log in with roles that are members of one group role
// without login, named after the database (roomGroupSuffix), and that
// group is given only what a workstation does: reading, appending
// examinations and their search entries, writing the tree's open and
// closed state, and deleting a subtree through wolan_delete_subtree, a
// function run with the owner's rights that does what the tree menu's
// deletion does. Everything else (DROP, TRUNCATE, ALTER, direct DELETE,
// UPDATE of other columns) is refused by the server.
#include <QString>
#include <QStringList>

namespace wolan::serverrights {

// The group role of the rooms is the database's name with this after it.
inline constexpr const char* kRoomGroupSuffix = "_rooms";
// The deletion the rooms run: (shown 项目索引, expected key or 0).
inline constexpr const char* kDeleteFunction = "wolan_delete_subtree";

// The statements, run by the owner inside the caller's transaction once
// every table exists (the schema version table included), that make the
// deletion function and give the rooms' group its rights. Running them
// again makes the same result. They fail when the group role is missing.
QStringList statements();

// The call of the deletion function with two values (shown 项目索引,
// expected key); its one row is (outcome, first, last, parent, removed,
// parent_closed), outcome one of deleted, stale, missing.
QString deleteCall();

} // namespace wolan::serverrights
