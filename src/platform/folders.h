#pragma once
// File and folder helpers that start-up and the picture parts share. None of
// them reports failure beyond its return value: start-up goes on with
// whatever files exist.
#include <QFileDevice>
#include <QString>

namespace wolan::folders {

// The user's desktop and documents folders (XDG user dirs).
QString desktop();
QString documents();

bool ensureDir(const QString& path);
// Copies `from` over `to` (replacing it atomically), then deletes `from`.
// Returns false, leaving `from` in place, when the copy fails. Moving a file
// onto itself leaves it alone.
bool moveReplacing(const QString& from, const QString& to);
// Deletes a file (or a link) when there is one. True when nothing is left
// at the path; a folder is never removed.
bool removeIfExists(const QString& path);
// Writes the bytes as the whole file, atomically (see atomic_file.h), with
// the given permissions when not empty. False, with the old
// file intact, when any byte could not be written.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {});
// Total size in bytes of every file in the folder and its subfolders; 0
// when the folder does not exist. Symbolic links are neither counted nor
// followed.
qint64 totalSize(const QString& folder);

} // namespace wolan::folders
