/*
 * Converts between a template's two texts and the single value that holds both. escaped() and
 * splitTemplateValue() are counterparts: a sequence written by the first must be undone by the
 * second, so a new escape needs a change in both. Trailing whitespace is dropped on joining and
 * does not survive a round trip.
 */
#include "templates/template_value.h"

#include <QStringList>

namespace wolan::templates {

namespace {

const QChar kEscape = u'\\';

QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == kEscape) {
            out += QStringLiteral("\\\\");
        } else if (c == u'\r') {
            out += QStringLiteral("\\r");
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else if (text.mid(i, kMarker.size()) == kMarker) {
            out += kEscape;
            out += kMarker;
            // The loop's own step adds the last one: a marker at 4 to 6 moves i to 6, then to 7.
            i += kMarker.size() - 1;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

TemplateText splitTemplateValue(const QString& value)
{
    QStringList parts(QString{});
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end has no partner and falls through to be kept as text.
        if (c == kEscape && i + 1 < value.size()) {
            const QChar next = value[i + 1];
            if (next == kEscape || next == u'n' || next == u'r') {
                parts.last() += next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : kEscape;
                ++i;
                continue;
            }
            if (value.mid(i + 1, kMarker.size()) == kMarker) {
                parts.last() += kMarker;
                // With the backslash at 5 and the marker at 6 to 8, i becomes 8 and the loop goes
                // on at 9.
                i += kMarker.size();
                continue;
            }
        }
        if (c == kMarker[0] && value.mid(i, kMarker.size()) == kMarker) {
            parts.append(QString());
            i += kMarker.size() - 1;
            continue;
        }
        parts.last() += c;
    }
    // value(1) gives an empty conclusion when no marker was found.
    return {parts.value(0), parts.value(1)};
}

QString joinTemplateValue(const QString& description, const QString& conclusion)
{
    return escaped(withoutTrailingWhitespace(description)) + kMarker
        + escaped(withoutTrailingWhitespace(conclusion));
}

QString withoutTrailingWhitespace(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

QString withoutBlanks(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name)
        if (!c.isSpace())
            out += c;
    return out;
}

} // namespace wolan::templates
