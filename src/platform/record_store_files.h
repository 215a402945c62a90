#pragma once
// The database files as files, for the record store: which ones are open in
// this program (by device and inode), whether another program holds one,
// and building a file beside its final name to move it into place whole.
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

// A name beside `path` for building a file that then replaces it.
QString temporaryNameBeside(const QString& path);
// Removes the journal and write-ahead log files of the database at `path`.
void removeCompanions(const QString& path);
// Moves a finished database file over `path`, flushed first.
bool replaceWith(const QString& temporary, const QString& path, QString* error);

} // namespace wolan::detail
