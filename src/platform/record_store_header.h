#pragma once
// The check of an SQLite file header that the record store makes before
// SQLite opens the file.
#include <QString>

namespace wolan::detail {

// False, with the reason in `error`, when the file open on `fd` is empty,
// foreign, damaged in its header, or shorter than its header promises.
// `path` names the same file, to look for its write-ahead log.
bool checkHeader(int fd, const QString& path, QString* error);

} // namespace wolan::detail
