// Peers and character set names, parsed and checked before DCMTK sees them.
#include "dicom/dicom_peer.h"

namespace wolan::dicom {

// Turns AE@HOST:PORT text into a Peer and back, and holds the AE title rule that parsing and the
// settings check share. parsePeer finds the separators, cuts out the three pieces, then tests
// title, host and port in that order, so the first bad piece gives the reason. text() checks
// nothing: an unset Peer prints as "@:0".
QString Peer::text() const
{
    return QStringLiteral("%1@%2:%3").arg(aeTitle, host).arg(port);
}

QString specificCharacterSet(NameCharset charset)
{
    return charset == NameCharset::Gb18030 ? QStringLiteral("GB18030") : QStringLiteral("ISO_IR 192");
}

bool isValidAeTitle(const QString& aeTitle)
{
    if (aeTitle.isEmpty() || aeTitle.size() > 16 || aeTitle.trimmed().isEmpty())
        return false;
    for (QChar c : aeTitle) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

QString aeTitleRefusal(const QString& aeTitle)
{
    return QStringLiteral("\"%1\" is not an AE title (1 to 16 printable ASCII characters, no backslash)").arg(aeTitle);
}

std::optional<Peer> parsePeer(const QString& text, QString* error)
{
    auto fail = [&](const QString& reason) -> std::optional<Peer> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    const int at = text.indexOf(QLatin1Char('@'));
    // Taking the last colon lets the host contain colons: "AE@::1:104" gives host "::1" and port
    // 104.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    // For "AE@h:104" at is 2 and colon 4, the least that leaves one host character. A missing
    // separator is -1 and fails here too.
    if (at <= 0 || colon < at + 2 || colon == text.size() - 1)
        return fail(QStringLiteral("a peer is AE@HOST:PORT, not \"%1\"").arg(text));
    Peer peer;
    peer.aeTitle = text.left(at);
    peer.host = text.mid(at + 1, colon - at - 1);
    bool ok = false;
    peer.port = text.mid(colon + 1).toInt(&ok);
    if (!isValidAeTitle(peer.aeTitle))
        return fail(aeTitleRefusal(peer.aeTitle));
    // A host name or address is printable ASCII without blanks, as the
    // settings hold it: "127.0.0.1 " or "pacs host" is a typing slip.
    for (QChar c : peer.host) {
        if (c.unicode() <= 0x20 || c.unicode() > 0x7e || c == QLatin1Char('/') || c == QLatin1Char('@'))
            return fail(QStringLiteral("the host must be a name or address without blanks, not \"%1\"").arg(peer.host));
    }
    if (!ok || peer.port < 1 || peer.port > 65535)
        return fail(QStringLiteral("the port must be 1 to 65535, not \"%1\"").arg(text.mid(colon + 1)));
    return peer;
}

} // namespace wolan::dicom
