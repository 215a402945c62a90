#pragma once
// DICOM strings as bytes on the wire and as text on the screen. A dataset's
// Specific Character Set (0008,0005) says how its strings are encoded; this
// file reads the ones a Chinese department meets and refuses the rest with
// a clear message, never guessing:
//   none or "ISO_IR 6"   ASCII
//   "ISO_IR 100"         Latin-1
//   "ISO_IR 192"         UTF-8
//   "GB18030", "GBK"     GB18030 (which reads GBK unchanged), through iconv;
//                        "GB2312", which some HIS write although DICOM does
//                        not define it, reads the same way (a subset)
//   ISO 2022 with code extensions, built only from "ISO 2022 IR 6" (ASCII),
//   "ISO 2022 IR 100" (Latin-1 in G1) and "ISO 2022 IR 58" (GB2312 in G1),
//   e.g. "ISO 2022 IR 6\ISO 2022 IR 58": escape sequences switch G0 and G1,
//   and each value, name group and name component starts again from the
//   first set, as PS3.5 6.1.2.5.3 says.
// Bytes that are not valid in the declared set are an error too, not a "?".
//
// Person names (PN) are split after decoding, never on bytes: in GB18030 a
// '\' or '^' byte can be the second half of a Chinese character.
//
// Encoding goes the other way for what this workstation writes (queries,
// study files): UTF-8 or GB18030, as the settings choose.
#include "dicom/dicom_peer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace wolan::dicom {

// How a value's delimiters reset ISO 2022 code extensions: every value of
// a multi-valued string at '\', control characters of texts (CR, LF, FF,
// TAB), and for person names also each group at '=' and component at '^'.
enum class TextKind { Plain, PersonName };

// The character set of a dataset, read from its (0008,0005) value.
class TextDecoder {
public:
    // The decoder for the raw (0008,0005) value (backslash-separated terms,
    // padding allowed). nullopt with a one-line reason in `error` for a set
    // this workstation cannot read.
    static std::optional<TextDecoder> forCharacterSet(const QByteArray& specificCharacterSet, QString* error);

    // Decodes a whole string value (all its values, backslashes included).
    // nullopt with a one-line reason when the bytes are not valid in the
    // character set. Trailing spaces and NULs (padding) are kept; callers
    // trim.
    std::optional<QString> decode(const QByteArray& bytes, TextKind kind, QString* error) const;

    // The (0008,0005) value as read, trimmed, for messages.
    const QString& name() const { return m_name; }

    enum class Set { Ascii, Latin1, Utf8, Gb18030, Gb2312 };

private:
    TextDecoder() = default;

    QString m_name;
    bool m_iso2022 = false;
    Set m_single = Set::Ascii;            // without code extensions: the one set
    std::optional<Set> m_initialG1;       // with code extensions: G1 at each start
};

// Decodes with a decoder made for `specificCharacterSet`.
std::optional<QString> decodeText(const QByteArray& bytes, const QByteArray& specificCharacterSet, TextKind kind,
                                  QString* error);

// The three component groups of a person name value "A=I=P"; only the
// first value of a multi-valued name is used.
struct PersonNameGroups {
    QStringList alphabetic;  // family, given, middle, prefix, suffix, as given
    QStringList ideographic;
    QStringList phonetic;
};
PersonNameGroups splitPersonName(const QString& value);

// The name as the workstation shows it: the ideographic group's components
// joined without a separator ("张^三" -> "张三"); without an ideographic
// group the alphabetic one's joined by a space ("Zhang^San" -> "Zhang San");
// then the phonetic one's, joined by a space. Components are trimmed and
// empty ones (trailing or between) left out.
QString shownPersonName(const QString& value);

// `text` in the character set this workstation writes: UTF-8 for
// ISO_IR 192, GB18030 for GB18030. Never fails: a lone surrogate (no
// character) is written as '?' (GB18030) or U+FFFD (UTF-8).
QByteArray encodeText(const QString& text, NameCharset charset);

} // namespace wolan::dicom
