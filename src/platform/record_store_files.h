#pragma once
// The database files as files, for the record store: which ones are open in
// this program (by device and inode), whether another program holds one,
// and moving a database file built beside its final name into place whole.
#include "platform/atomic_file.h"

#include <QString>
#include <QtGlobal>

namespace wolan::detail {

// The device and inode of the file at `path`; false when there is none.
bool fileIdentity(const QString& path, quint64* device, quint64* inode);

// Marks a file as open in this program; false when it already is.
bool registerOpenFile(quint64 device, quint64 inode);
void unregisterOpenFile(quint64 device, quint64 inode);
bool isOpenHere(const QString& path);

// True when another process holds an advisory lock on the file. Only
// called for files not open in this program.
bool isHeldElsewhere(const QString& path);

// Removes the journal and write-ahead log files of the database at `path`.
void removeCompanions(const QString& path);
// Moves a finished database file, built under atomicfile::temporaryName(path),
// over `path` (see atomicfile::replace).
bool replaceWith(const QString& temporary, const QString& path, QString* error);

} // namespace wolan::detail
