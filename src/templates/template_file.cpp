/*
 * Turns edits of organs and diseases into changes of the template file's text. Saving and deleting
 * go through IniFile, while renaming and moving work on raw bytes: TemplateDocument cuts them into
 * lines, the untouched stretches are copied by offset and the new pieces are spliced in. A move
 * needs two parses, because offsets found before the cut no longer fit once the lines are gone, so
 * the remainder is parsed again to find the insertion point.
 */
#include "templates/template_file.h"

#include "platform/folders.h"
#include "platform/gbk.h"
#include "platform/ini_file.h"
#include "templates/template_document.h"

#include <algorithm>
#include <optional>

namespace wolan::templates {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

TemplateChange write(const QString& path, const QByteArray& bytes)
{
    return folders::writeWholeFile(path, bytes) ? TemplateChange::Done : TemplateChange::NotSaved;
}

bool contains(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// The position serves to compare places within a list, which is how the moves notice that nothing
// would change. The match is the one the line lookups use, so a name found here is found there
// too.
qsizetype indexOf(const QStringList& names, const QString& name)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        if (sameName(names[i], name))
            return i;
    return -1;
}

// The bytes without the given lines, and those lines (each with a line end)
// in file order.
struct Cut {
    QByteArray rest;
    QByteArray lines;
};

// The indexes must ascend, since each step copies the bytes between the previous cut and this one.
// With lines at 0-5, 5-9 and 9-14, cutting the second leaves 0-5 and 9-14 in `rest`.
Cut cutLines(const TemplateDocument& doc, const std::vector<size_t>& indexes)
{
    Cut cut;
    const QByteArray& bytes = doc.bytes();
    // Everything before this offset has been either copied or cut.
    qsizetype kept = 0;
    for (size_t i : indexes) {
        const auto& line = doc.lines()[i];
        cut.rest.append(bytes.constData() + kept, line.begin - kept);
        cut.lines.append(doc.lineWithEnd(i));
        kept = line.next;
    }
    cut.rest.append(bytes.constData() + kept, bytes.size() - kept);
    return cut;
}

// `at` must be the start of a line or the end of the bytes, or a line would be split.
QByteArray insertAt(const QByteArray& bytes, qsizetype at, const QByteArray& lines)
{
    QByteArray out;
    out.reserve(bytes.size() + lines.size() + 2);
    out.append(bytes.constData(), at);
    // Matters when the text goes behind a last line that has no line end: without one, the first
    // inserted line would be glued to it. At offset 0 there is nothing to separate.
    if (at > 0 && !out.endsWith('\n'))
        out.append(out.endsWith('\r') ? QByteArrayLiteral("\n") : kLineEnd); // a CR there is half a line end
    out.append(lines);
    out.append(bytes.constData() + at, bytes.size() - at);
    return out;
}

} // namespace

// The callers here strip blanks first, so a typed " [x" arrives as "[x" and is refused as well.
bool isStorableDiseaseName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'=') && !name.startsWith(u'[');
}

TemplateFile::TemplateFile(QString path) : m_path(std::move(path)) {}

QStringList TemplateFile::organs() const
{
    return IniFile(m_path).sections();
}

QStringList TemplateFile::diseases(const QString& organ) const
{
    return IniFile(m_path).keys(organ);
}

TemplateText TemplateFile::readTemplate(const QString& organ, const QString& disease) const
{
    if (organ.isEmpty() || disease.isEmpty())
        return {};
    return splitTemplateValue(IniFile(m_path).readValue(organ, disease));
}

TemplateChange TemplateFile::saveTemplate(const QString& organ, const QString& disease,
                                          const QString& description, const QString& conclusion)
{
    // Checks and storage both use the stripped names, so "a b" and "ab" address the same entry.
    const QString o = withoutBlanks(organ), d = withoutBlanks(disease);
    if (o.isEmpty())
        return TemplateChange::EmptyOrgan;
    if (d.isEmpty())
        return TemplateChange::EmptyDisease;
    if (!isStorableDiseaseName(d))
        return TemplateChange::BadDiseaseName;
    return IniFile(m_path).writeValue(o, d, joinTemplateValue(description, conclusion))
        ? TemplateChange::Done : TemplateChange::NotSaved;
}

TemplateChange TemplateFile::renameOrgan(const QString& organ, const QString& newName)
{
    const QString name = withoutBlanks(newName);
    if (name.isEmpty())
        return TemplateChange::EmptyOrgan;
    const auto bytes = ini::readFileBytes(m_path);
    if (!bytes)
        return TemplateChange::NotSaved;
    const TemplateDocument doc(*bytes);
    const QStringList organs = doc.sections();
    if (!contains(organs, organ))
        return TemplateChange::Missing;
    // This comparison is exact, while the next one ignores letter case. Renaming "abc" to "ABC" is
    // therefore neither unchanged nor a duplicate of itself, and the header is rewritten.
    if (name == organ)
        return TemplateChange::Unchanged;
    if (!sameName(name, organ) && contains(organs, name))
        return TemplateChange::DuplicateOrgan;

    QByteArray out;
    qsizetype kept = 0;
    const QByteArray header = '[' + gbk::fromUnicode(name) + ']';
    // Each occurrence of the header gets the new name; one left out would keep part of the
    // diseases under the old organ.
    for (size_t i : doc.sectionHeaders(organ)) {
        const auto& line = doc.lines()[i];
        out.append(bytes->constData() + kept, line.begin - kept);
        out.append(header);
        kept = line.end; // the line end stays
    }
    // Copies what follows the last renamed header; without it the file would end there.
    out.append(bytes->constData() + kept, bytes->size() - kept);
    return write(m_path, out);
}

TemplateChange TemplateFile::renameDisease(const QString& organ, const QString& disease, const QString& newName)
{
    const QString name = withoutBlanks(newName);
    if (name.isEmpty())
        return TemplateChange::EmptyDisease;
    if (!isStorableDiseaseName(name))
        return TemplateChange::BadDiseaseName;
    const auto bytes = ini::readFileBytes(m_path);
    if (!bytes)
        return TemplateChange::NotSaved;
    const TemplateDocument doc(*bytes);
    // Only this organ's keys are looked at, so the same disease name may exist under another
    // organ.
    const QStringList diseases = doc.keys(organ);
    if (!contains(diseases, disease))
        return TemplateChange::Missing;
    if (name == disease)
        return TemplateChange::Unchanged;
    // A change of letter case alone passes here, as it does for organs.
    if (!sameName(name, disease) && contains(diseases, name))
        return TemplateChange::DuplicateDisease;

    // Every line of that key is renamed (only the first one counts when
    // reading), so no hidden older line comes to light under the old name.
    QByteArray out;
    qsizetype kept = 0;
    const QByteArray nameBytes = gbk::fromUnicode(name);
    for (size_t i : doc.keyLines(organ, disease)) {
        const auto& line = doc.lines()[i];
        // Copying up to nameBegin rather than to the start of the line keeps any bytes that stand
        // before the name.
        out.append(bytes->constData() + kept, line.nameBegin - kept);
        out.append(nameBytes);
        kept = line.nameEnd; // blanks, "=" and the value stay
    }
    out.append(bytes->constData() + kept, bytes->size() - kept);
    return write(m_path, out);
}

// Both items must be of the same kind. Each mismatch has its own result, so the caller can tell
// the two apart.
TemplateChange TemplateFile::move(const TemplateItem& cut, const TemplateItem& target, Placement placement)
{
    if (target.isOrgan() && !cut.isOrgan())
        return TemplateChange::DiseaseOntoOrgan;
    if (!target.isOrgan() && cut.isOrgan())
        return TemplateChange::OrganOntoDisease;
    if (cut.isOrgan())
        return moveOrgan(cut.organ, target.organ, placement);
    return moveDisease(cut, target, placement);
}

TemplateChange TemplateFile::moveOrgan(const QString& organ, const QString& target, Placement placement)
{
    const auto bytes = ini::readFileBytes(m_path);
    if (!bytes)
        return TemplateChange::NotSaved;
    const TemplateDocument doc(*bytes);
    const QStringList organs = doc.sections();
    const qsizetype from = indexOf(organs, organ), to = indexOf(organs, target);
    if (from < 0 || to < 0 || from == to)
        return TemplateChange::Dropped;
    // The organ already stands where it is asked to go. In A, B, C this holds for A before B (0 ==
    // 1 - 1) and for C after B (2 == 1 + 1).
    if ((placement == Placement::Before && from == to - 1) || (placement == Placement::After && from == to + 1))
        return TemplateChange::Dropped;

    // The organ's block: its header and every line up to the next header,
    // of every occurrence, so that none of its diseases is left behind.
    const Cut block = cutLines(doc, doc.sectionLines(organ));
    // The block's removal shifts both the organ positions and the byte offsets, so they are taken
    // from what is left.
    const TemplateDocument rest(block.rest);
    const QStringList restOrgans = rest.sections();
    // The block goes in front of the organ at this index. Moving A after B in A, B, C leaves B, C,
    // so the index is 0 + 1 and the block lands before C. After C the index is 2, the size of the
    // list, and the offset stays at the end of the file.
    const qsizetype at = indexOf(restOrgans, target) + (placement == Placement::After ? 1 : 0);
    qsizetype offset = block.rest.size();
    // front() needs at least one header, which is given because the name comes from the same
    // parse.
    if (at < restOrgans.size())
        offset = rest.lines()[rest.sectionHeaders(restOrgans[at]).front()].begin;
    return write(m_path, insertAt(block.rest, offset, block.lines));
}

TemplateChange TemplateFile::moveDisease(const TemplateItem& cut, const TemplateItem& target, Placement placement)
{
    const auto bytes = ini::readFileBytes(m_path);
    if (!bytes)
        return TemplateChange::NotSaved;
    const TemplateDocument doc(*bytes);
    const QStringList sourceKeys = doc.keys(cut.organ), targetKeys = doc.keys(target.organ);
    const qsizetype from = indexOf(sourceKeys, cut.disease), to = indexOf(targetKeys, target.disease);
    if (from < 0 || to < 0)
        return TemplateChange::Dropped;
    // Positions can be compared only within one organ. Between two organs they mean nothing, and
    // what counts is whether the target organ already has a disease of that name.
    if (sameName(cut.organ, target.organ)) {
        if (from == to || (placement == Placement::Before && from == to - 1)
            || (placement == Placement::After && from == to + 1))
            return TemplateChange::Dropped;
    } else if (contains(targetKeys, cut.disease)) {
        return TemplateChange::DuplicateDisease;
    }

    // All lines of the cut key travel together, in their order, so the one
    // that counts stays the one that counts.
    const Cut lines = cutLines(doc, doc.keyLines(cut.organ, cut.disease));
    const TemplateDocument rest(lines.rest);
    // The target line is still there after the cut: within one organ the two positions differ, and
    // in another organ no line was taken. front() picks the key's first line, the one that counts
    // when reading.
    const auto& targetLine = rest.lines()[rest.keyLines(target.organ, target.disease).front()];
    // `next` lies behind the target's line end, so the moved lines start on a line of their own.
    const qsizetype offset = placement == Placement::Before ? targetLine.begin : targetLine.next;
    return write(m_path, insertAt(lines.rest, offset, lines.lines));
}

TemplateChange TemplateFile::deleteOrgan(const QString& organ)
{
    IniFile file(m_path);
    // Checking for the organ first keeps the two failures apart: Missing means there was nothing
    // to delete, NotSaved that the deletion failed.
    if (organ.isEmpty() || !contains(file.sections(), organ))
        return TemplateChange::Missing;
    return file.deleteSection(organ) ? TemplateChange::Done : TemplateChange::NotSaved;
}

TemplateChange TemplateFile::deleteDisease(const QString& organ, const QString& disease)
{
    IniFile file(m_path);
    // The empty tests come first, so an item without a disease name is turned down before the keys
    // are looked up.
    if (organ.isEmpty() || disease.isEmpty() || !contains(file.keys(organ), disease))
        return TemplateChange::Missing;
    return file.deleteKey(organ, disease) ? TemplateChange::Done : TemplateChange::NotSaved;
}

} // namespace wolan::templates
