#pragma once
// Department database addresses: postgresql://USER@HOST:PORT/DBNAME with
// optional ?sslmode=… and the other libpq URI parameters. An address is
// passed to libpq as it is; a password never stays in one that is stored
// or shown. The password given for this run only is kept here, in memory,
// for the connection to find.
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace wolan::serveraddress {

inline constexpr int kDefaultPort = 5432;

// An address taken apart, names decoded. The host is a name or an IP
// address (IPv6 without its brackets).
struct ServerAddress {
    QString host;
    int port = kDefaultPort;
    QString database;
    QString user;
    QString password; // only when the text held one; never composed
    // The further parameters after '?' (sslmode, sslrootcert, …), decoded,
    // in their order.
    QList<std::pair<QString, QString>> parameters;

    bool operator==(const ServerAddress&) const = default;
};

// True when the text names a department database rather than a ".edb"
// file: it starts with postgresql:// or postgres:// (letter case ignored).
bool isServerAddress(const QString& text);

// The address with any password taken out of its user part and of its
// parameters, for settings, titles and messages. Everything else is left
// as written.
QString withoutPassword(const QString& address);

// Takes an address apart the way libpq reads it: user and password before
// the first '@', host (IPv6 in brackets), port, database, then the
// parameters; host, port, dbname, user and password given as parameters
// count as those parts. Empty when the text is no address, names several
// hosts, has a port outside 1..65535, a parameter without '=' or a broken
// %-escape.
std::optional<ServerAddress> parse(const QString& text);

// The address for the login page's database box and `sjkdz`: scheme
// postgresql, user, host, port and database with every character outside
// A-Z a-z 0-9 - . _ ~ %-encoded, then the further parameters. The password
// and the parameters that would override the parts (or carry a password)
// are left out. Empty when the host is no valid host name or IP address.
QString compose(const ServerAddress& address);

// What is wrong with entries collected for an address.
enum class EntryProblem { None, NoHost, BadHost, BadPort, NoDatabase, NoUser };
EntryProblem checkEntries(const ServerAddress& address);

// The port typed as text: ASCII digits (blanks around them ignored) giving
// 1..65535, else empty.
std::optional<int> portFromText(const QString& text);

// The password given for the address in this run only, found again by any
// address naming the same host, port, database and user. Held in memory,
// never written anywhere; an empty password forgets it. Safe to call from
// any thread.
void setSessionPassword(const QString& address, const QString& password);
QString sessionPassword(const QString& address);

} // namespace wolan::serveraddress
