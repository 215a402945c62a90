#pragma once
// A consistent copy of an examination database file while a workstation
// may hold it and go on saving. The copy reads one snapshot of the file
// through SQLite (the write-ahead log lets a reader in beside the one
// writer) and takes no advisory lock, so the holder is never refused nor
// kept waiting. The copy is built under a temporary name beside its final
// one, flushed, and renamed into place: a crash or a full disk leaves no
// partial file under the final name, and the source is only ever read.
#include <QString>

namespace wolan {

// Copies the database at `source` into a new self-contained file at
// `destination` (no log beside it), replacing a file there unless a
// program holds that one. False with the reason in `error`: the source
// missing, not one of our databases or damaged, the destination folder
// missing, the disk full.
bool backupDatabaseFile(const QString& source, const QString& destination, QString* error);

// The copy alone, into `temporary` (which is made anew), not renamed: for
// a restore that checks the copy before it moves it into place.
bool copyDatabaseInto(const QString& source, const QString& temporary, QString* error);

// Moves the finished file `temporary` over `destination`, flushed, unless
// `destination` is a database open in this program or held by another
// (whose advisory lock is held here while the rename runs, so no
// workstation opens the old file half-way). When it cannot, `temporary`
// is removed, as the copy removes its own on failure.
bool replaceUnheldDatabase(const QString& temporary, const QString& destination, QString* error);

// True when both names are of one existing file (through links too): a
// copy onto its own source would destroy it.
bool namesOneFile(const QString& first, const QString& second);

// A name beside `path` for building a file that then replaces it.
QString temporaryDatabaseNameBeside(const QString& path);
// Removes a temporary file and the companions SQLite may have left.
void removeTemporaryDatabase(const QString& temporary);

} // namespace wolan
