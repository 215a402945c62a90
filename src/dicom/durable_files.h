#pragma once
// Files that must survive a crash or a power cut once a call has returned:
// the study files and the send queue write through here. A file is written
// or copied under a temporary name, flushed to the disk, renamed into place
// and its folder flushed too, so after a crash it is either whole or absent.
#include <QByteArray>
#include <QString>

#include <functional>

namespace wolan::dicom::durable {

// Flushes a file's data, or a folder's entries, to the disk.
bool syncFile(const QString& path);
bool syncFolder(const QString& path);

// The temporary name a file is made under before it is renamed to `path`:
// in the same folder (so the rename stays on one file system), starting
// with a dot and ending in ".part", so that a crash leftover is never
// taken for a finished file and can be cleared.
QString partName(const QString& path);

// `write` makes the file at the path it is given (the temporary name);
// then that file is flushed and renamed to `path`, and the folder flushed.
// False, with nothing at `path` changed and the temporary file gone, when
// any step fails; `error` says which.
bool writeInPlace(const QString& path, const std::function<bool(const QString& partPath)>& write, QString* error);
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error);
bool copyFile(const QString& from, const QString& to, QString* error);

// Renames a file or a folder and flushes the folder it lands in.
bool renameSynced(const QString& from, const QString& to, QString* error);

} // namespace wolan::dicom::durable
