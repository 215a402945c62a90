#pragma once
// The PostgreSQL password file, the one libpq itself reads when it connects
// to a department database: lines host:port:dbname:user:password, ':' and
// '\' escaped with '\', '*' for any value. libpq ignores the file unless
// only its owner may read it, so it is always written with mode 0600.
#include "platform/server_address.h"

#include <QString>

namespace wolan::passwordfile {

// $PGPASSFILE when set, else .pgpass in $HOME; empty when neither is set.
QString defaultPath();

// One field as the file holds it.
QString escaped(const QString& field);

// The line for the address's host, port, database and user.
QString line(const serveraddress::ServerAddress& address, const QString& password);

// Puts the password for the address's host, port, database and user into
// the file at `path`: the lines for exactly those four go, the new line
// stands where libpq will find it first (before the first line that would
// match, wildcards included, else at the end), and every other line stays
// as it was. The new file replaces the old one in one rename and is
// readable by its owner alone before the password is written into it.
// False with the reason (never the password) when the file cannot be read
// or written, or a value holds a line break, which the file cannot carry.
bool store(const QString& path, const serveraddress::ServerAddress& address, const QString& password,
           QString* error = nullptr);

} // namespace wolan::passwordfile
