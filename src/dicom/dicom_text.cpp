// Decoding DICOM strings by their Specific Character Set, person names, and
// encoding the names this workstation writes.
#include "dicom/dicom_text.h"

#include "platform/gbk.h"

#include <QStringDecoder>
#include <QtEndian>

#include <cerrno>
#include <iconv.h>

namespace wolan::dicom {

namespace {

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* kUtf16 = "UTF-16LE";
#else
constexpr const char* kUtf16 = "UTF-16BE";
#endif

constexpr char kEsc = 0x1b;

// One strict iconv decoder per source set and thread (iconv keeps state in
// its handle; the worklist query runs on a worker thread).
class Decoder {
public:
    explicit Decoder(const char* from) : m_cd(iconv_open(kUtf16, from)) {}
    ~Decoder()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // nullopt when a byte sequence is invalid or cut off.
    std::optional<QString> decode(const char* data, qsizetype size)
    {
        if (!valid())
            return std::nullopt;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // A byte gives at most one UTF-16 unit, a four-byte sequence at
        // most two: twice the input is always enough.
        QByteArray out(size * 2 + 8, Qt::Uninitialized);
        char* in = const_cast<char*>(data);
        size_t inLeft = size_t(size);
        char* outPtr = out.data();
        size_t outLeft = size_t(out.size());
        if (iconv(m_cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
            return std::nullopt;
        if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1))
            return std::nullopt;
        const qsizetype used = outPtr - out.data();
        return QString(reinterpret_cast<const QChar*>(out.constData()), used / 2);
    }

private:
    iconv_t m_cd;
};

Decoder& gb18030()
{
    thread_local Decoder d("GB18030");
    return d;
}

Decoder& gb2312()
{
    thread_local Decoder d("GB2312"); // EUC-CN: GB 2312 in the high half, as G1
    return d;
}

// True when no byte is above 0x7F (and, with `orEscape`, none is ESC).
bool isPlainAscii(const QByteArray& bytes, bool orEscape)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80 || (orEscape && c == kEsc))
            return false;
    }
    return true;
}

QString setLabel(TextDecoder::Set set)
{
    switch (set) {
    case TextDecoder::Set::Ascii:
        return QStringLiteral("ASCII");
    case TextDecoder::Set::Latin1:
        return QStringLiteral("Latin-1");
    case TextDecoder::Set::Utf8:
        return QStringLiteral("UTF-8");
    case TextDecoder::Set::Gb18030:
        return QStringLiteral("GB18030");
    case TextDecoder::Set::Gb2312:
        return QStringLiteral("GB2312");
    }
    return QString();
}

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// The terms of (0008,0005) that need no code extensions.
std::optional<TextDecoder::Set> singleSet(const QString& term)
{
    if (term.isEmpty() || term == QLatin1String("ISO_IR 6"))
        return TextDecoder::Set::Ascii;
    if (term == QLatin1String("ISO_IR 100"))
        return TextDecoder::Set::Latin1;
    if (term == QLatin1String("ISO_IR 192"))
        return TextDecoder::Set::Utf8;
    if (term == QLatin1String("GB18030") || term == QLatin1String("GBK") || term == QLatin1String("GB2312"))
        return TextDecoder::Set::Gb18030;
    return std::nullopt;
}

// The ISO 2022 terms handled: what each puts in G1 (none for ASCII, which
// is G0 throughout).
enum class Iso2022Term { Unknown, Ascii, Latin1, Gb2312 };

Iso2022Term iso2022Term(const QString& term)
{
    if (term == QLatin1String("ISO 2022 IR 6"))
        return Iso2022Term::Ascii;
    if (term == QLatin1String("ISO 2022 IR 100"))
        return Iso2022Term::Latin1;
    if (term == QLatin1String("ISO 2022 IR 58"))
        return Iso2022Term::Gb2312;
    return Iso2022Term::Unknown;
}

std::optional<TextDecoder::Set> g1Of(Iso2022Term term)
{
    switch (term) {
    case Iso2022Term::Latin1:
        return TextDecoder::Set::Latin1;
    case Iso2022Term::Gb2312:
        return TextDecoder::Set::Gb2312;
    default:
        return std::nullopt;
    }
}

bool isDelimiter(char c, TextKind kind)
{
    switch (c) {
    case '\\':
    case '\r':
    case '\n':
    case '\f':
    case '\t':
        return true;
    case '^':
    case '=':
        return kind == TextKind::PersonName;
    default:
        return false;
    }
}

// Han ideographs (and the CJK symbols that sit between them), between which
// a name needs no space.
bool isHan(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0x3000 && u <= 0x303F)
           || c.isSurrogate();
}

QStringList cleanComponents(const QStringList& components)
{
    QStringList out;
    for (const QString& component : components) {
        const QString trimmed = component.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

} // namespace

std::optional<TextDecoder> TextDecoder::forCharacterSet(const QByteArray& specificCharacterSet, QString* error)
{
    TextDecoder decoder;
    QByteArray raw = specificCharacterSet;
    while (!raw.isEmpty() && (raw.endsWith(' ') || raw.endsWith('\0')))
        raw.chop(1);
    for (char c : raw) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            fail(error, QStringLiteral("字符集（0008,0005）的值不是可读的名称"));
            return std::nullopt;
        }
    }
    decoder.m_name = QString::fromLatin1(raw).trimmed();
    QStringList terms = decoder.m_name.split(QLatin1Char('\\'));
    for (QString& term : terms)
        term = term.trimmed();
    while (terms.size() > 1 && terms.last().isEmpty())
        terms.removeLast();

    if (terms.size() == 1) {
        if (const auto set = singleSet(terms[0])) {
            decoder.m_single = *set;
            return decoder;
        }
        const Iso2022Term term = iso2022Term(terms[0]);
        if (term == Iso2022Term::Unknown) {
            fail(error, QStringLiteral("不支持的字符集“%1”").arg(decoder.m_name));
            return std::nullopt;
        }
        decoder.m_iso2022 = true;
        decoder.m_initialG1 = g1Of(term);
        return decoder;
    }

    // Code extensions: the first value is empty (ASCII) or an ISO 2022
    // term, the others ISO 2022 terms.
    decoder.m_iso2022 = true;
    if (!terms[0].isEmpty()) {
        const Iso2022Term first = iso2022Term(terms[0]);
        if (first == Iso2022Term::Unknown) {
            fail(error, singleSet(terms[0]) ? QStringLiteral("字符集“%1”不能与其他字符集合用").arg(terms[0])
                                            : QStringLiteral("不支持的字符集“%1”").arg(terms[0]));
            return std::nullopt;
        }
        decoder.m_initialG1 = g1Of(first);
    }
    for (qsizetype i = 1; i < terms.size(); ++i) {
        if (iso2022Term(terms[i]) == Iso2022Term::Unknown) {
            fail(error, QStringLiteral("不支持的字符集“%1”").arg(terms[i].isEmpty() ? decoder.m_name : terms[i]));
            return std::nullopt;
        }
    }
    return decoder;
}

std::optional<QString> TextDecoder::decode(const QByteArray& bytes, TextKind kind, QString* error) const
{
    // ASCII reads the same in every set handled (and, without escapes, in
    // ISO 2022 too).
    if (isPlainAscii(bytes, m_iso2022))
        return QString::fromLatin1(bytes);

    const auto invalid = [&](Set set) -> std::optional<QString> {
        if (set == Set::Ascii)
            fail(error, m_name.isEmpty() ? QStringLiteral("文字含有非 ASCII 字符，但数据没有声明字符集（0008,0005）")
                                         : QStringLiteral("文字含有字符集“%1”以外的字节").arg(m_name));
        else
            fail(error, QStringLiteral("文字不是有效的 %1 编码").arg(setLabel(set)));
        return std::nullopt;
    };

    if (!m_iso2022) {
        switch (m_single) {
        case Set::Ascii:
            return invalid(Set::Ascii); // a byte >= 0x80 is there
        case Set::Latin1:
            return QString::fromLatin1(bytes);
        case Set::Utf8: {
            QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            QString text = utf8.decode(bytes);
            if (utf8.hasError())
                return invalid(Set::Utf8);
            return text;
        }
        case Set::Gb18030:
        case Set::Gb2312: {
            auto text = gb18030().decode(bytes.constData(), bytes.size());
            if (!text)
                return invalid(Set::Gb18030);
            return text;
        }
        }
        return invalid(Set::Ascii);
    }

    // ISO 2022: G0 is ASCII throughout (no G0 multi-byte set is accepted),
    // G1 as the escapes say, back to the first set at every delimiter.
    QString out;
    out.reserve(bytes.size());
    std::optional<Set> g1 = m_initialG1;
    const qsizetype n = bytes.size();
    const char* p = bytes.constData();
    qsizetype i = 0;
    while (i < n) {
        const char c = p[i];
        if (c == kEsc) {
            const QByteArray rest = QByteArray::fromRawData(p + i, n - i);
            if (rest.startsWith("\x1b(B")) {
                i += 3;
            } else if (rest.startsWith("\x1b-A")) {
                g1 = Set::Latin1;
                i += 3;
            } else if (rest.startsWith("\x1b$)A")) {
                g1 = Set::Gb2312;
                i += 4;
            } else {
                fail(error, QStringLiteral("文字含有字符集“%1”不支持的转义序列").arg(m_name));
                return std::nullopt;
            }
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            if (isDelimiter(c, kind))
                g1 = m_initialG1;
            out.append(QChar(byte));
            ++i;
            continue;
        }
        if (!g1) {
            fail(error, QStringLiteral("文字含有字符集“%1”以外的字节").arg(m_name));
            return std::nullopt;
        }
        if (*g1 == Set::Latin1) {
            out.append(QChar(byte));
            ++i;
            continue;
        }
        // GB 2312 in G1: a run of byte pairs, each byte 0xA1 to 0xFE.
        qsizetype end = i;
        while (end < n && static_cast<unsigned char>(p[end]) >= 0x80)
            ++end;
        bool wellFormed = (end - i) % 2 == 0;
        for (qsizetype k = i; wellFormed && k < end; ++k) {
            const auto b = static_cast<unsigned char>(p[k]);
            wellFormed = b >= 0xA1 && b <= 0xFE;
        }
        const auto text = wellFormed ? gb2312().decode(p + i, end - i) : std::nullopt;
        if (!text)
            return invalid(Set::Gb2312);
        out.append(*text);
        i = end;
    }
    return out;
}

std::optional<QString> decodeText(const QByteArray& bytes, const QByteArray& specificCharacterSet, TextKind kind,
                                  QString* error)
{
    const auto decoder = TextDecoder::forCharacterSet(specificCharacterSet, error);
    if (!decoder)
        return std::nullopt;
    return decoder->decode(bytes, kind, error);
}

PersonNameGroups splitPersonName(const QString& value)
{
    const QString first = value.section(QLatin1Char('\\'), 0, 0);
    const QStringList groups = first.split(QLatin1Char('='));
    PersonNameGroups name;
    if (!groups.isEmpty())
        name.alphabetic = groups[0].split(QLatin1Char('^'));
    if (groups.size() > 1)
        name.ideographic = groups[1].split(QLatin1Char('^'));
    if (groups.size() > 2)
        name.phonetic = groups[2].split(QLatin1Char('^'));
    for (QStringList* group : {&name.alphabetic, &name.ideographic, &name.phonetic}) {
        while (!group->isEmpty() && group->last().trimmed().isEmpty())
            group->removeLast();
    }
    return name;
}

QString shownPersonName(const QString& value)
{
    const PersonNameGroups name = splitPersonName(value);
    const QStringList ideographic = cleanComponents(name.ideographic);
    if (!ideographic.isEmpty())
        return ideographic.join(QString());
    QStringList spaced = cleanComponents(name.alphabetic);
    if (spaced.isEmpty())
        spaced = cleanComponents(name.phonetic);
    // Components joined by a space, except between two Han characters: a
    // Chinese name written in the alphabetic group ("张^三") reads "张三".
    QString shown;
    for (const QString& component : spaced) {
        if (!shown.isEmpty() && !(isHan(shown.back()) && isHan(component.front())))
            shown += QLatin1Char(' ');
        shown += component;
    }
    return shown;
}

QByteArray encodeText(const QString& text, NameCharset charset)
{
    if (charset == NameCharset::Gb18030)
        return gbk::fromUnicode(text);
    return text.toUtf8();
}

} // namespace wolan::dicom
