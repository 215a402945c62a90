#pragma once
// Replacing whole files so that a crash or a power cut at any moment leaves
// either the old file or the complete new one, never a part. Every file the
// program replaces goes through here: settings and template files, pictures,
// the database files and the DICOM queue. The new content is made under a
// temporary name in the same folder (so the rename stays on one file
// system), flushed to the disk, renamed over the target, and the folder is
// flushed too, so that the rename itself survives a power cut. A call that
// fails only in that last flush returns false although the new content is
// in place: it may not survive a power cut.
#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>

namespace wolan::atomicfile {

// Flushes a file's data, or a folder's entries, to the disk.
bool syncFile(const QString& path);
bool syncFolder(const QString& path);

// A fresh name beside `path` to build its new content under:
// ".<name>.<process>-<n>.part", a long name cut so that it stays a valid
// file name. The leading dot and the ending keep a crash
// leftover from being taken for a finished file; the process number lets a
// later write tell a dead writer's leftover from a live one's.
QString temporaryName(const QString& path);

// `fill` makes the new content at the path it is given (a temporary name,
// already created empty; `fill` may truncate and rewrite it); then it is
// flushed and renamed over `path`. A symbolic link at `path` is kept and the
// file it names is replaced. The result gets `permissions` when given, else
// those of the file it replaces, else the defaults for a new file (the
// umask's). False, with `path` unchanged and the temporary file gone, when
// any step fails; `error` then says which. Leftovers of writers of the same
// file that died are cleared after a success.
bool writeWith(const QString& path, const std::function<bool(const QString& temporary)>& fill,
               QString* error = nullptr, QFileDevice::Permissions permissions = {});
// The bytes as the whole file. A short write (full disk, size limit)
// fails and leaves the old file.
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                QFileDevice::Permissions permissions = {});
// A copy of `from` replacing `to`, with the permissions of `from`.
bool copyFile(const QString& from, const QString& to, QString* error = nullptr);

// The rename-only form, for content that a library built itself (the
// database files): flushes the finished file at `finished` (in the folder
// of `path`, under temporaryName(path)), renames it over `path` and
// flushes the folder. False with `path` unchanged when the flush or the
// rename fails; the caller removes `finished` then.
bool replace(const QString& finished, const QString& path, QString* error = nullptr);

// Renames a file or a folder and flushes the folder it lands in.
bool renameSynced(const QString& from, const QString& to, QString* error = nullptr);

} // namespace wolan::atomicfile
