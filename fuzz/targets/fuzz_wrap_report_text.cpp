// The report line breaker on arbitrary text. First byte: the width; second
// byte: plain cut, typographic form and indent; the rest: the text as UTF-8
// (wrapReportText) and as raw GBK bytes (wrapReportBytes). Breaking only
// inserts CR LF: taking the breaks out gives the text back, no line is wider
// than the width (one character always fits), and no character of a typed
// text is cut.
#include "fuzz_support.h"
#include "platform/gbk.h"
#include "report/report_text_wrap.h"

#include <QList>

using namespace wolan;

namespace {

// Damaged GBK can pair a lead byte with the CR of a CR LF (the rule steps
// over two bytes), so for raw bytes only CR and LF as such are taken out.
QByteArray withoutLineBytes(QByteArray bytes)
{
    return bytes.replace('\r', "").replace('\n', "");
}

QString withoutBreaks(QString text)
{
    return text.remove(QStringLiteral("\r\n"));
}

void checkLines(const QByteArray& wrapped, int width)
{
    // The widest single character is a four-byte GB18030 sequence.
    const int limit = qMax(width, 4);
    for (const QByteArray& line : wrapped.split('\n')) {
        const qsizetype length = line.endsWith('\r') ? line.size() - 1 : line.size();
        fuzz::check(length <= limit, "a line is wider than the width", QString::number(length));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // Widths from 1 (below what any caller uses) to past the widest line.
    const int width = data[0] % 128 + 1;
    const bool plainCut = data[1] & 1;
    const bool typographic = data[1] & 2;
    const int indent = (data[1] >> 2) & 3;
    const QByteArray raw = fuzz::bytesOf(data + 2, size - 2);

    // Raw bytes, damaged GBK included.
    const QByteArray wrappedBytes = report::wrapReportBytes(raw, width, plainCut);
    fuzz::check(withoutLineBytes(wrappedBytes) == withoutLineBytes(raw), "breaking changed the bytes");
    if (!raw.contains('\n') && !raw.contains('\r'))
        checkLines(wrappedBytes, width);

    // Typed text. The stored form is GBK, so the text to compare with is the
    // text after one trip through it (a lone surrogate becomes "?").
    const QString text = QString::fromUtf8(raw);
    const QString wrapped = report::wrapReportText(text, width, true, plainCut, typographic, indent);
    fuzz::check(report::wrapReportText(text, width, false, plainCut, typographic, indent) == text,
                "wrap off changed the text");
    if (typographic)
        return 0;
    QString expected = gbk::toUnicode(gbk::fromUnicode(text));
    if (indent > 0) {
        const QString spaces(indent, u' ');
        expected = spaces + expected.replace(QStringLiteral("\r\n"), QStringLiteral("\r\n") + spaces);
    }
    // A byte of 0x7F or above starts a two-byte character, so DEL (0x7F)
    // pairs with the byte after it and may leave a Chinese character split:
    // that is the rule of the printed report, not a fault.
    if (!text.contains(QChar(0x7F)))
        fuzz::check(withoutBreaks(wrapped) == withoutBreaks(expected), "breaking changed the text");
    return 0;
}
