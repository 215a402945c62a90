#pragma once
// Putting a backup of an examination database back: the backup is copied
// beside the destination, proved by the same check as `db-check`, and only
// then moved over the destination, which no workstation may hold.
#include <QString>

namespace wolan {

// False with the reason in `error` when the backup is missing or fails the
// check (the destination is then untouched), or the destination is held.
// The backup itself is only read.
bool restoreBackup(const QString& backup, const QString& destination, QString* error);

} // namespace wolan
