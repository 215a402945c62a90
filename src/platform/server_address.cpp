#include "platform/server_address.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace wolan::serveraddress {

namespace {

// Where the text after the scheme starts, or -1 for no address.
qsizetype afterScheme(const QString& text)
{
    // The order of the two does not matter: they differ at the ninth character ('q' or ':'), so a
    // text matches one at most, giving 13 or 11.
    for (const QLatin1String scheme : {QLatin1String("postgresql://"), QLatin1String("postgres://")}) {
        if (text.startsWith(scheme, Qt::CaseInsensitive))
            return scheme.size();
    }
    return -1;
}

// libpq ends the user part at the first '@' before any '/': returns the
// index of that '@', or -1 when there is no user part.
qsizetype userPartEnd(const QString& text, qsizetype start)
{
    // In "h/db?x=a@b" the '/' comes first, so the later '@' is not taken for the end of a user
    // part.
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('@'))
            return i;
        if (text[i] == QLatin1Char('/'))
            return -1;
    }
    return -1;
}

// %-escapes decoded as UTF-8; empty for a broken escape or a NUL, which
// libpq refuses too.
std::optional<QString> decoded(const QString& raw)
{
    // The first branch finds a '%' without two hex digits after it, as in "%4" or "%zz"; "%00" is
    // well formed and needs a branch of its own.
    static const QRegularExpression broken(QStringLiteral("%(?![0-9A-Fa-f]{2})|%00"));
    if (raw.contains(broken))
        return std::nullopt;
    return QUrl::fromPercentEncoding(raw.toUtf8());
}

bool isSecretParameter(const QString& key)
{
    return key == QLatin1String("password") || key == QLatin1String("sslpassword");
}

// Parameters that would override what the dialog's entries say.
bool overridesParts(const QString& key)
{
    static const QStringList parts{QStringLiteral("host"), QStringLiteral("hostaddr"), QStringLiteral("port"),
                                   QStringLiteral("dbname"), QStringLiteral("user")};
    return parts.contains(key) || isSecretParameter(key);
}

// Every character outside the unreserved ones %-encoded; the parameters'
// values also keep '/', ':' and '@', which are plain text in a query.
QString encoded(const QString& text, const QByteArray& alsoPlain = {})
{
    // The encoded form is pure ASCII, so Latin-1 loses nothing; "ü" becomes "%C3%BC".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, alsoPlain));
}

QUrl withHost(const QString& host)
{
    // DecodedMode takes the host literally, as ServerAddress holds it decoded. QUrl puts the
    // brackets back around an IPv6 address, and a host it refuses leaves the URL invalid, which
    // validHost and compose test.
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setHost(host.trimmed(), QUrl::DecodedMode);
    return url;
}

bool validHost(const QString& host)
{
    const QUrl url = withHost(host);
    return url.isValid() && !url.host().isEmpty();
}

// The part of the session store's key naming the server and the login.
QString sessionKey(const QString& address)
{
    if (const std::optional<ServerAddress> a = parse(address)) {
        return QStringList{a->host.toLower(), QString::number(a->port), a->database, a->user}.join(QLatin1Char('\n'));
    }
    // An address that parse refuses, such as one with several hosts, still gets a key; a password
    // in its text does not change that key.
    return QLatin1Char('\x01') + withoutPassword(address);
}

// The hash may be touched only while the mutex is held.
struct SessionPasswords {
    QMutex mutex;
    QHash<QString, QString> byKey;
};

SessionPasswords& sessionPasswords()
{
    // The language makes this once, on first use, even when several threads arrive together.
    static SessionPasswords passwords;
    return passwords;
}

} // namespace

bool isServerAddress(const QString& text)
{
    return afterScheme(text.trimmed()) >= 0;
}

QString withoutPassword(const QString& address)
{
    QString text = address.trimmed();
    const qsizetype start = afterScheme(text);
    if (start < 0)
        return text;

    // The '?' is looked for after the user part only, so one inside a user name or password does
    // not count as the start of the parameters.
    qsizetype partsStart = start;
    qsizetype at = userPartEnd(text, start);
    if (at >= 0) {
        // The '@' stays, even after an empty user name, so that the rest
        // is read as before.
        const qsizetype colon = text.indexOf(QLatin1Char(':'), start);
        // A colon beyond the '@' belongs to the port. In "bob:pw@h:5432" the text ":pw" goes and
        // "bob@h:5432" remains.
        if (colon >= 0 && colon < at) {
            text.remove(colon, at - colon);
            // The removal moved the '@' to where the colon was.
            at = colon;
        }
        partsStart = at + 1;
    }

    const qsizetype question = text.indexOf(QLatin1Char('?'), partsStart);
    if (question < 0)
        return text;
    QStringList kept;
    for (const QString& item : text.mid(question + 1).split(QLatin1Char('&'))) {
        const QString rawKey = item.section(QLatin1Char('='), 0, 0);
        // The key is compared decoded, as parse reads it, so "pass%77ord" counts as password too;
        // a key with a broken escape is compared as written.
        if (!isSecretParameter(decoded(rawKey).value_or(rawKey)))
            kept << item;
    }
    // When no parameter is left, the '?' goes as well.
    text.truncate(question);
    if (!kept.isEmpty())
        text += QLatin1Char('?') + kept.join(QLatin1Char('&'));
    return text;
}

std::optional<ServerAddress> parse(const QString& input)
{
    const QString text = input.trimmed();
    qsizetype p = afterScheme(text);
    if (p < 0)
        return std::nullopt;
    const qsizetype n = text.size();
    // Gives the index of the first stop character at or after from, or n when there is none, so
    // each piece may also run to the end of the text.
    auto stopsAt = [&](qsizetype from, QLatin1String stops) {
        while (from < n && !stops.contains(text[from]))
            ++from;
        return from;
    };
    ServerAddress a;

    const qsizetype at = userPartEnd(text, p);
    if (at >= 0) {
        const QString userPart = text.mid(p, at - p);
        // Only the first colon separates: "u:a:b@h" has the user u and the password a:b. Splitting
        // before decoding lets "%3A" stand for a colon in the user name.
        const qsizetype colon = userPart.indexOf(QLatin1Char(':'));
        const auto user = decoded(colon < 0 ? userPart : userPart.left(colon));
        const auto password = decoded(colon < 0 ? QString() : userPart.mid(colon + 1));
        if (!user || !password)
            return std::nullopt;
        a.user = *user;
        a.password = *password;
        p = at + 1;
    }

    QString rawHost;
    // Inside brackets colons are part of the address, so the port can only begin after the ']'.
    if (p < n && text[p] == QLatin1Char('[')) {
        const qsizetype close = text.indexOf(QLatin1Char(']'), p);
        if (close < 0 || close == p + 1)
            return std::nullopt;
        rawHost = text.mid(p + 1, close - p - 1);
        p = close + 1;
        if (p < n && !QStringView(u":/?,").contains(text[p]))
            return std::nullopt;
    } else {
        const qsizetype end = stopsAt(p, QLatin1String(":/?,"));
        rawHost = text.mid(p, end - p);
        p = end;
    }
    QString portText;
    if (p < n && text[p] == QLatin1Char(':')) {
        const qsizetype end = stopsAt(p + 1, QLatin1String("/?,"));
        portText = text.mid(p + 1, end - p - 1);
        p = end;
    }
    if (p < n && text[p] == QLatin1Char(','))
        return std::nullopt; // several hosts: not one server to fill in
    const auto host = decoded(rawHost);
    if (!host)
        return std::nullopt;
    a.host = *host;

    if (p < n && text[p] == QLatin1Char('/')) {
        const qsizetype end = stopsAt(p + 1, QLatin1String("?"));
        const auto database = decoded(text.mid(p + 1, end - p - 1));
        if (!database)
            return std::nullopt;
        a.database = *database;
        p = end;
    }

    if (p < n) { // at '?'
        for (const QString& item : text.mid(p + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            // A bare "sslmode" is refused, and an '=' inside a value must be written "%3D".
            if (item.count(QLatin1Char('=')) != 1)
                return std::nullopt;
            const auto key = decoded(item.section(QLatin1Char('='), 0, 0));
            const auto value = decoded(item.section(QLatin1Char('='), 1));
            if (!key || !value || key->isEmpty())
                return std::nullopt;
            // Later items win over earlier ones and over the parts before the '?'.
            if (*key == QLatin1String("host"))
                a.host = *value;
            else if (*key == QLatin1String("port"))
                portText = *value;
            else if (*key == QLatin1String("dbname"))
                a.database = *value;
            else if (*key == QLatin1String("user"))
                a.user = *value;
            else if (*key == QLatin1String("password"))
                a.password = *value;
            else
                a.parameters.append({*key, *value});
        }
    }
    // Catches the commas that the scan above could not see: those from a host parameter or from a
    // decoded "%2C".
    if (a.host.contains(QLatin1Char(',')))
        return std::nullopt;
    // Checked only now, so that a port parameter replaces the earlier text before either is
    // judged: "h:99999/db?port=5432" is accepted. No port text, as in "h:/db", keeps kDefaultPort.
    if (!portText.isEmpty()) {
        const std::optional<int> port = portFromText(portText);
        if (!port)
            return std::nullopt;
        a.port = *port;
    }
    return a;
}

QString compose(const ServerAddress& address)
{
    QUrl url = withHost(address.host);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    // The text is already encoded, and StrictMode takes its escapes as they are: "a@b" goes in as
    // "a%40b" without its '%' being encoded again.
    url.setUserName(encoded(address.user), QUrl::StrictMode);
    url.setPort(address.port);
    url.setPath(QLatin1Char('/') + encoded(address.database), QUrl::StrictMode);
    QStringList query;
    for (const auto& [key, value] : address.parameters) {
        // parse would let these keys replace the parts written above.
        if (!overridesParts(key))
            query << encoded(key) + QLatin1Char('=') + encoded(value, "/:@");
    }
    if (!query.isEmpty())
        url.setQuery(query.join(QLatin1Char('&')), QUrl::StrictMode);
    return url.isValid() ? url.toString(QUrl::FullyEncoded) : QString();
}

EntryProblem checkEntries(const ServerAddress& address)
{
    // Only the first problem is reported; an empty host is tested first because validHost refuses
    // it too.
    if (address.host.trimmed().isEmpty())
        return EntryProblem::NoHost;
    if (!validHost(address.host))
        return EntryProblem::BadHost;
    if (address.port < 1 || address.port > 65535)
        return EntryProblem::BadPort;
    if (address.database.isEmpty())
        return EntryProblem::NoDatabase;
    if (address.user.isEmpty())
        return EntryProblem::NoUser;
    return EntryProblem::None;
}

std::optional<int> portFromText(const QString& text)
{
    const QString digits = text.trimmed();
    // At most five digits keep toInt far from overflow: "00080" gives 80, while "65536" falls to
    // the range test below.
    if (digits.isEmpty() || digits.size() > 5)
        return std::nullopt;
    for (const QChar c : digits) {
        // QChar::isDigit would also let the digits of other scripts through.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const int port = digits.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

void setSessionPassword(const QString& address, const QString& password)
{
    // The address is parsed before the lock is taken, so the mutex is held for the hash access
    // alone.
    const QString key = sessionKey(address);
    SessionPasswords& passwords = sessionPasswords();
    QMutexLocker lock(&passwords.mutex);
    if (password.isEmpty())
        passwords.byKey.remove(key);
    else
        passwords.byKey.insert(key, password);
}

QString sessionPassword(const QString& address)
{
    const QString key = sessionKey(address);
    SessionPasswords& passwords = sessionPasswords();
    QMutexLocker lock(&passwords.mutex);
    // An unknown key gives a null string, which connectToServer treats as no password.
    return passwords.byKey.value(key);
}

} // namespace wolan::serveraddress
