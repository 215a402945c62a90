#include "report/report_text_wrap.h"

#include "platform/gbk.h"

#include <QList>
#include <vector>

namespace wolan::report {

namespace {

using Mark = QByteArray; // two GBK bytes

QList<Mark> gbkMarks(const QString& characters)
{
    QList<Mark> marks;
    for (const QChar c : characters)
        marks.append(gbk::fromUnicode(QString(c)));
    return marks;
}

// A line may not end with one of these...
const QList<Mark>& openingMarks()
{
    static const QList<Mark> marks = gbkMarks(QStringLiteral("《（“〈‘"));
    return marks;
}

// ...nor begin with one of these.
const QList<Mark>& closingMarks()
{
    static const QList<Mark> marks = gbkMarks(QStringLiteral("》）”〉，。？：’；、"));
    return marks;
}

bool isMarkAt(const QList<Mark>& marks, const char* bytes, qsizetype size, qsizetype at)
{
    if (at < 0 || at + 2 > size)
        return false;
    for (const Mark& mark : marks) {
        if (bytes[at] == mark[0] && bytes[at + 1] == mark[1])
            return true;
    }
    return false;
}

inline unsigned char byteAt(const char* bytes, qsizetype at) { return static_cast<unsigned char>(bytes[at]); }

// A byte of 0x7F or above starts a two-byte character. GB18030 also has
// four-byte characters (lead, digit, lead, digit) that GBK lacks; they are
// stepped over whole so that no break falls inside one.
int multiByteLength(const char* bytes, qsizetype size, qsizetype at)
{
    auto digit = [&](qsizetype i) { return byteAt(bytes, i) >= 0x30 && byteAt(bytes, i) <= 0x39; };
    auto lead = [&](qsizetype i) { return byteAt(bytes, i) >= 0x81 && byteAt(bytes, i) <= 0xFE; };
    if (at + 3 < size && lead(at) && digit(at + 1) && lead(at + 2) && digit(at + 3))
        return 4;
    return 2;
}

int unitLengthAt(const char* bytes, qsizetype size, qsizetype at)
{
    const unsigned char c = byteAt(bytes, at);
    if (c >= 0x7F)
        return int(qMin<qsizetype>(multiByteLength(bytes, size, at), size - at));
    if (c == '\r' && at + 1 < size && bytes[at + 1] == '\n')
        return 2;
    return 1;
}

// Length of the first line of `bytes` (which is longer than `width`).
int lineLength(const char* bytes, qsizetype size, int width, bool plainCut, std::vector<int>& starts)
{
    starts.clear();
    int p = 0;
    int wordStart = 0;
    bool inWord = false;
    bool ownBreak = false;
    while (p < width) {
        const unsigned char c = byteAt(bytes, p);
        if (c >= 0x7F) {
            wordStart = 0;
            inWord = false;
            const int length = multiByteLength(bytes, size, p);
            if (p + length > width)
                break; // the character does not fit
            starts.push_back(p);
            p += length;
        } else if (c == ' ') {
            starts.push_back(p);
            ++p;
            wordStart = 0;
            inWord = false;
        } else if (c == '\r' && bytes[p + 1] == '\n') {
            starts.push_back(p);
            p += 2;
            ownBreak = true;
            break;
        } else {
            if (!inWord) {
                wordStart = p;
                inWord = true;
            }
            starts.push_back(p);
            ++p;
        }
    }

    int length = p;
    if (!ownBreak) {
        if (length >= width) {
            // Word rule: a run of one-byte characters that reaches the width
            // moves down whole, unless it starts the line or the next byte
            // begins a two-byte character.
            if (plainCut || wordStart == 0 || byteAt(bytes, width) >= 0x7F)
                length = width;
            else
                length = wordStart;
        }
        if (!plainCut) {
            while (!starts.empty() && starts.back() >= length)
                starts.pop_back();
            const int lastStart = starts.empty() ? -1 : starts.back();
            const int lastLength = length - lastStart;
            if (lastStart >= 0 && lastLength == 2 && isMarkAt(openingMarks(), bytes, size, lastStart)) {
                if (lastStart > 0)
                    length = lastStart; // the opening mark starts the next line
            } else if (lastStart > 0 && isMarkAt(closingMarks(), bytes, size, length)) {
                length = lastStart; // the last character goes down with the closing mark
            }
        }
    }
    if (length <= 0)
        length = unitLengthAt(bytes, size, 0);
    return length;
}

QString typographicForm(QString text)
{
    text.replace(QStringLiteral("..."), QStringLiteral("…"));
    text.replace(QStringLiteral("->"), QStringLiteral("→"));
    text.replace(QStringLiteral("<-"), QStringLiteral("←"));
    text.replace(QStringLiteral("--"), QStringLiteral("—"));
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x21 && u <= 0x7E)
            c = QChar(char16_t(u + 0xFEE0));
        else if (u == u' ')
            c = QChar(char16_t(0x3000));
    }
    return text;
}

QString indented(const QString& text, int indent)
{
    const QString spaces(indent, QLatin1Char(' '));
    QString out = spaces + text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\r\n") + spaces);
    return out;
}

} // namespace

QByteArray wrapReportBytes(const QByteArray& text, int width, bool plainCut)
{
    const int w = qMax(width, 1);
    QByteArray result;
    result.reserve(text.size() + text.size() / qMax(w / 2, 1) * 2 + 2);
    const char* rest = text.constData();
    qsizetype restSize = text.size();
    std::vector<int> starts;
    starts.reserve(size_t(w) + 1);
    while (restSize > w) {
        const int length = lineLength(rest, restSize, w, plainCut, starts);
        result.append(rest, length);
        if (!(length >= 2 && rest[length - 2] == '\r' && rest[length - 1] == '\n'))
            result.append("\r\n", 2);
        rest += length;
        restSize -= length;
    }
    result.append(rest, restSize);
    return result;
}

QString wrapReportText(const QString& text, int width, bool wrap, bool plainCut, bool typographic, int indent)
{
    if (!wrap)
        return text;
    QString source = typographic ? typographicForm(text) : text;
    if (indent > 0)
        source = indented(source, indent);
    return gbk::toUnicode(wrapReportBytes(gbk::fromUnicode(source), width, plainCut));
}

} // namespace wolan::report
