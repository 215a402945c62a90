#pragma once
// A DICOM peer as the settings and the tool name it: its AE title, host and
// port, and the character sets this workstation writes names in. Parsing a
// peer checks what DCMTK would otherwise take on trust: an AE title of at
// most 16 characters of printable ASCII without a backslash, a host, and a
// port from 1 to 65535.
#include <QString>

#include <optional>

namespace wolan::dicom {

struct Peer {
    QString aeTitle;
    QString host;
    int port = 0;

    bool isSet() const { return !aeTitle.isEmpty() && !host.isEmpty() && port > 0; }
    // "AE@HOST:PORT"
    QString text() const;
    bool operator==(const Peer&) const = default;
};

// The character set names are written in: UTF-8 ("ISO_IR 192") or
// GB18030 ("GB18030").
enum class NameCharset { Utf8, Gb18030 };
// The value of Specific Character Set (0008,0005) for `charset`.
QString specificCharacterSet(NameCharset charset);

// True for an AE title DICOM allows: 1 to 16 characters of printable ASCII,
// no backslash, not only blanks.
bool isValidAeTitle(const QString& aeTitle);
// Why `aeTitle` is not one, for a one-line refusal.
QString aeTitleRefusal(const QString& aeTitle);

// "AE@HOST:PORT"; nullopt with a one-line reason in `error` otherwise.
std::optional<Peer> parsePeer(const QString& text, QString* error);

} // namespace wolan::dicom
