#include "platform/gbk.h"

#include <QtEndian>

#include <cerrno>
#include <iconv.h>

namespace wolan::gbk {

namespace {

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* kUtf16 = "UTF-16LE";
#else
constexpr const char* kUtf16 = "UTF-16BE";
#endif

constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kEuro = 0x20AC;
constexpr unsigned char kWindowsEuroByte = 0x80;

// One iconv handle per direction and thread: opening a converter costs far
// more than a short conversion, and the settings and template files convert
// many short names in a row. Handles are per thread because iconv keeps
// state in them (printing runs on its own thread).
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // The handle in its initial shift state.
    iconv_t fresh()
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        return m_cd;
    }

private:
    iconv_t m_cd;
};

Converter& encoder()
{
    thread_local Converter c("GB18030", kUtf16);
    return c;
}

Converter& decoder()
{
    thread_local Converter c(kUtf16, "GB18030");
    return c;
}

bool isAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Runs iconv over the whole input. On a sequence it cannot convert it calls
// `replace(firstByte, out, used)`, which writes a replacement and says how
// many input bytes to skip; conversion then goes on after them, so every
// step consumes input and the loop ends.
template <typename Replace>
void convert(iconv_t cd, const char* input, size_t inputSize, QByteArray& out, Replace replace)
{
    char* in = const_cast<char*>(input);
    size_t inLeft = inputSize;
    qsizetype used = 0;
    while (true) {
        char* outPtr = out.data() + used;
        size_t outLeft = size_t(out.size() - used);
        const size_t r = in ? iconv(cd, &in, &inLeft, &outPtr, &outLeft)
                            : iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        const int err = errno;
        used = outPtr - out.data();
        if (r != size_t(-1)) {
            if (!in)
                break; // shift state flushed
            in = nullptr; // all input taken: flush once more
            continue;
        }
        if (err == E2BIG) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        if (!in)
            break;
        // EILSEQ, EINVAL (incomplete sequence at the end) or anything else:
        // replace and step over.
        if (out.size() - used < 4)
            out.resize(out.size() * 2 + 16);
        const size_t skip = qMin(inLeft, replace(static_cast<unsigned char>(*in), out, used));
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (inLeft == 0)
            break;
    }
    out.resize(used);
}

void putUtf16(QByteArray& out, qsizetype& used, char16_t unit)
{
    qToUnaligned(unit, out.data() + used);
    used += 2;
}

} // namespace

QByteArray fromUnicode(const QString& text)
{
    if (isAscii(text))
        return text.toLatin1();
    QByteArray out(text.size() * 4, Qt::Uninitialized);
    Converter& c = encoder();
    if (!c.valid()) {
        // No converter installed: keep ASCII, mark the rest.
        QByteArray fallback;
        for (QChar ch : text)
            fallback.append(ch.unicode() < 0x80 ? char(ch.unicode()) : '?');
        return fallback;
    }
    convert(c.fresh(), reinterpret_cast<const char*>(text.utf16()), size_t(text.size()) * 2,
            out, [](unsigned char, QByteArray& o, qsizetype& used) -> size_t {
                // A lone surrogate: one UTF-16 unit.
                o[used++] = '?';
                return 2;
            });
    return out;
}

QString toUnicode(const QByteArray& bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    // Every input byte gives at most one UTF-16 unit (a four-byte sequence
    // gives at most a surrogate pair), so this rarely grows.
    QByteArray out(bytes.size() * 2, Qt::Uninitialized);
    Converter& c = decoder();
    auto replace = [](unsigned char first, QByteArray& o, qsizetype& used) -> size_t {
        putUtf16(o, used, first == kWindowsEuroByte ? kEuro : kReplacement);
        return 1;
    };
    if (!c.valid()) {
        QString fallback;
        for (char ch : bytes)
            fallback.append(static_cast<unsigned char>(ch) < 0x80 ? QChar(ch) : QChar(kReplacement));
        return fallback;
    }
    convert(c.fresh(), bytes.constData(), size_t(bytes.size()), out, replace);
    return QString(reinterpret_cast<const QChar*>(out.constData()), out.size() / 2);
}

int byteLength(const QString& text)
{
    if (isAscii(text))
        return int(text.size());
    return int(fromUnicode(text).size());
}

QByteArray fileTextAsGbk(const QByteArray& bytes)
{
    static const QByteArray utf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");
    if (!bytes.startsWith(utf8Mark))
        return bytes;
    return fromUnicode(QString::fromUtf8(bytes.constData() + utf8Mark.size(), bytes.size() - utf8Mark.size()));
}

} // namespace wolan::gbk
