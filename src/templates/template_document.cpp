#include "templates/template_document.h"

#include "platform/gbk.h"

#include <QSet>

#include <cstring>

namespace wolan::templates {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QString trimmedBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b);
}

} // namespace

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

TemplateDocument::TemplateDocument(QByteArray bytes) : m_bytes(std::move(bytes))
{
    const char* data = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    int section = -1;
    qsizetype pos = 0;
    while (pos < size) {
        Line line;
        line.begin = pos;
        const qsizetype lf = m_bytes.indexOf('\n', pos);
        line.end = lf < 0 ? size : lf;
        line.next = lf < 0 ? size : lf + 1;
        if (line.end > line.begin && data[line.end - 1] == '\r')
            --line.end;
        pos = line.next;

        qsizetype b = line.begin, e = line.end;
        while (b < e && isBlank(data[b]))
            ++b;
        while (e > b && isBlank(data[e - 1]))
            --e;
        bool header = false;
        if (b < e && data[b] == '[') {
            // The "]" is looked for in the decoded text: in GBK its byte can
            // be the second half of a Chinese character.
            const QString text = gbk::toUnicode(m_bytes.mid(b + 1, e - b - 1));
            const qsizetype close = text.lastIndexOf(u']');
            if (close >= 0) {
                header = true;
                line.kind = Kind::Section;
                line.name = trimmedBlanks(text.left(close));
                section = int(m_lines.size());
            }
        }
        if (!header) {
            // "=" never occurs inside a GBK or GB18030 character.
            const char* eq = static_cast<const char*>(memchr(data + b, '=', size_t(e - b)));
            if (eq) {
                line.kind = Kind::Key;
                line.nameBegin = b;
                line.nameEnd = eq - data;
                while (line.nameEnd > line.nameBegin && isBlank(data[line.nameEnd - 1]))
                    --line.nameEnd;
                line.name = gbk::toUnicode(m_bytes.mid(line.nameBegin, line.nameEnd - line.nameBegin));
            }
        }
        line.section = section;
        m_lines.push_back(std::move(line));
    }
}

QStringList TemplateDocument::sections() const
{
    QStringList names;
    QSet<QString> seen;
    for (const Line& line : m_lines) {
        if (line.kind != Kind::Section || line.name.isEmpty())
            continue;
        const qsizetype before = seen.size();
        seen.insert(line.name.toCaseFolded());
        if (seen.size() != before)
            names.append(line.name);
    }
    return names;
}

QStringList TemplateDocument::keys(const QString& section) const
{
    QStringList names;
    QSet<QString> seen;
    for (const Line& line : m_lines) {
        if (line.kind != Kind::Key || line.name.isEmpty() || line.section < 0
            || !sameName(m_lines[size_t(line.section)].name, section))
            continue;
        const qsizetype before = seen.size();
        seen.insert(line.name.toCaseFolded());
        if (seen.size() != before)
            names.append(line.name);
    }
    return names;
}

std::vector<size_t> TemplateDocument::sectionHeaders(const QString& section) const
{
    std::vector<size_t> found;
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Kind::Section && sameName(m_lines[i].name, section))
            found.push_back(i);
    return found;
}

std::vector<size_t> TemplateDocument::sectionLines(const QString& section) const
{
    std::vector<size_t> found;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const int s = m_lines[i].section;
        if (s >= 0 && sameName(m_lines[size_t(s)].name, section))
            found.push_back(i);
    }
    return found;
}

std::vector<size_t> TemplateDocument::keyLines(const QString& section, const QString& key) const
{
    std::vector<size_t> found;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Kind::Key && line.section >= 0 && sameName(line.name, key)
            && sameName(m_lines[size_t(line.section)].name, section))
            found.push_back(i);
    }
    return found;
}

QByteArray TemplateDocument::lineWithEnd(size_t index) const
{
    const Line& line = m_lines[index];
    QByteArray out = m_bytes.mid(line.begin, line.next - line.begin);
    if (out.endsWith('\r'))
        out.append('\n'); // a CR there is already half of the line end
    else if (!out.endsWith('\n'))
        out.append("\r\n");
    return out;
}

} // namespace wolan::templates
