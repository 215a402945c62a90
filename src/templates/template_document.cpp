// The line sets of the template file that its rewrites work on.
#include "templates/template_document.h"

namespace wolan::templates {

// Each range is half-open and starts at its header line, so a section that occurs twice in the
// file yields two indexes.
std::vector<size_t> TemplateDocument::sectionHeaders(const QString& section) const
{
    std::vector<size_t> found;
    for (const auto& range : sectionRanges(section))
        found.push_back(range.first);
    return found;
}

std::vector<size_t> TemplateDocument::sectionLines(const QString& section) const
{
    std::vector<size_t> found;
    for (const auto& [first, last] : sectionRanges(section))
        for (size_t i = first; i < last; ++i)
            found.push_back(i);
    return found;
}

std::vector<size_t> TemplateDocument::keyLines(const QString& section, const QString& key) const
{
    std::vector<size_t> found;
    for (const auto& [first, last] : sectionRanges(section)) {
        // The scan starts one past the header. Repeated keys are all collected, in file order, so
        // front() is the topmost one.
        for (size_t i = first + 1; i < last; ++i) {
            const ini::Line& line = lines()[i];
            if (line.kind == ini::LineKind::Key && sameName(keyName(line), key))
                found.push_back(i);
        }
    }
    return found;
}

QByteArray TemplateDocument::lineWithEnd(size_t index) const
{
    const ini::Line& line = lines()[index];
    // line.next is where the following line begins, so this slice takes in the line end, which
    // line.end would leave out. A last line "a=1" comes back as "a=1" plus CR LF.
    QByteArray out = bytes().mid(line.begin, line.next - line.begin);
    if (out.endsWith('\r'))
        out.append('\n'); // a CR there is already half of the line end
    else if (!out.endsWith('\n'))
        out.append("\r\n");
    return out;
}

} // namespace wolan::templates
