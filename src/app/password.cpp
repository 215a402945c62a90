/*
 * Cleans up typed passwords, makes Argon2id digests and checks typed text against a stored value.
 * matches() chooses the check by the form of the stored value: empty, digest or the older
 * character substitution. Neither digest() nor matches() normalises, so callers do that first.
 */
#include "app/password.h"

#include <sodium.h>

namespace wolan::password {

namespace {

// The older form's table: the digits and lower-case letters, each written
// as one Chinese character.
const QString kPlain = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");
// Paired with kPlain by position: "a" is at 10 there and becomes 甲, at 10 here. Changing the order
// or length of either string breaks the decoding of older values.
const QString kCoded = QStringLiteral("零壹贰叁肆伍陆柒捌玖甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥金木水火");

bool sodiumReady()
{
    // sodium_init() returns a negative value only on failure; the static keeps the first result
    // for later calls.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString normalise(const QString& typed)
{
    QString out;
    out.reserve(typed.size());
    for (QChar c : typed) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'\u3000')
            continue;
        // Full-width forms lie 0xFEE0 above their ASCII counterparts: U+FF21 becomes U+0041, "A".
        if (u >= 0xFF01 && u <= 0xFF5E)
            out += QChar(char16_t(u - 0xFEE0));
        else
            out += c;
    }
    return out;
}

QString digest(const QString& password)
{
    if (password.isEmpty() || !sodiumReady())
        return {};
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Hashing can fail for lack of memory. The result is then empty as it is for an empty
    // password, so a caller holding a non-empty password must take it as a failure.
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isDigestForm(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
}

bool matches(const QString& stored, const QString& typed)
{
    if (stored.isEmpty())
        return typed.isEmpty();
    if (isDigestForm(stored)) {
        if (!sodiumReady())
            return false;
        const QByteArray hash = stored.toLatin1();
        const QByteArray bytes = typed.toUtf8();
        return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), quint64(bytes.size())) == 0;
    }
    return legacyDecode(stored) == typed;
}

QString legacyEncode(const QString& password)
{
    QString out;
    for (QChar c : password) {
        const int at = kPlain.indexOf(c);
        out += at >= 0 ? kCoded[at] : c;
    }
    return out;
}

QString legacyDecode(const QString& stored)
{
    QString out;
    for (QChar c : stored) {
        const int at = kCoded.indexOf(c);
        out += at >= 0 ? kPlain[at] : c;
    }
    return out;
}

} // namespace wolan::password
