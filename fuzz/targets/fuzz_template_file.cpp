// The personal template file on arbitrary bytes: the trees' reads and the
// changes that rewrite the file as text (rename, move). A change that
// succeeds must lose no template: every organ keeps its diseases and every
// disease its texts.
#include "fuzz_support.h"
#include "templates/template_document.h"
#include "templates/template_file.h"

#include <QList>
#include <QPair>

using namespace wolan::templates;

namespace {

constexpr int kMaxOrgans = 8;

struct Organ {
    QString name;
    QList<QPair<QString, TemplateText>> diseases; // file order
};
using Library = QList<Organ>;

Library read(const TemplateFile& file)
{
    Library library;
    for (const QString& organ : file.organs().mid(0, kMaxOrgans)) {
        Organ entry {organ, {}};
        for (const QString& disease : file.diseases(organ).mid(0, kMaxOrgans))
            entry.diseases.append({disease, file.readTemplate(organ, disease)});
        library.append(entry);
    }
    return library;
}

const Organ* find(const Library& library, const QString& name)
{
    for (const Organ& organ : library)
        if (sameName(organ.name, name))
            return &organ;
    return nullptr;
}

bool sameDiseases(const Organ& a, const Organ& b)
{
    if (a.diseases.size() != b.diseases.size())
        return false;
    for (qsizetype i = 0; i < a.diseases.size(); ++i)
        if (!sameName(a.diseases[i].first, b.diseases[i].first) || a.diseases[i].second != b.diseases[i].second)
            return false;
    return true;
}

// Every organ of `before` but `except` is in `after` with the same diseases.
void checkOrgansKept(const Library& before, const Library& after, const QString& except, const char* change)
{
    for (const Organ& organ : before) {
        if (!except.isEmpty() && sameName(organ.name, except))
            continue;
        const Organ* now = find(after, organ.name);
        fuzz::check(now && sameDiseases(organ, *now), change, organ.name);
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
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const TemplateDocument document(bytes);
    document.sections();
    for (size_t i = 0; i < document.lines().size() && i < 64; ++i)
        document.lineWithEnd(i);

    const QString path = fuzz::scratchPath(QStringLiteral("个人模板.txt"));
    fuzz::writeFile(path, bytes);
    TemplateFile file(path);
    const Library before = read(file);
    if (before.isEmpty())
        return 0;

    // Moving the last organ before the first keeps every organ whole.
    if (before.size() >= 2 && before.size() < kMaxOrgans
        && file.move({before.last().name, {}}, {before.first().name, {}}, Placement::Before) == TemplateChange::Done) {
        const Library after = read(file);
        fuzz::check(after.size() == before.size(), "moving an organ changed the organ count");
        checkOrgansKept(before, after, {}, "moving an organ lost a template");
    }

    // Moving a disease within its organ keeps the organ's templates.
    Library current = read(file);
    for (const Organ& organ : current) {
        if (organ.diseases.size() < 2 || organ.diseases.size() >= kMaxOrgans)
            continue;
        const TemplateItem cut {organ.name, organ.diseases.last().first};
        const TemplateItem target {organ.name, organ.diseases.first().first};
        if (file.move(cut, target, Placement::Before) == TemplateChange::Done) {
            const Library after = read(file);
            const Organ* moved = find(after, organ.name);
            fuzz::check(moved && moved->diseases.size() == organ.diseases.size(), "moving a disease changed the count");
            for (const auto& [name, text] : organ.diseases) {
                bool kept = false;
                for (const auto& [n, t] : moved->diseases)
                    kept = kept || (sameName(n, name) && t == text);
                fuzz::check(kept, "moving a disease lost a template", name);
            }
            checkOrgansKept(current, after, organ.name, "moving a disease changed another organ");
        }
        break;
    }

    // Renaming the first organ keeps its diseases under the new name.
    current = read(file);
    const QString newName = QStringLiteral("改名器官");
    if (current.size() < kMaxOrgans && !find(current, newName)
        && file.renameOrgan(current.first().name, newName) == TemplateChange::Done) {
        const Library after = read(file);
        const Organ* renamed = find(after, newName);
        fuzz::check(renamed && sameDiseases(current.first(), *renamed), "renaming an organ lost a template");
        checkOrgansKept(current, after, current.first().name, "renaming an organ changed another organ");
    }

    // Saving a template and reading it back.
    const TemplateText text {QStringLiteral("描述\r\n第二行\\"), QStringLiteral("结论★◎◆")};
    current = read(file);
    if (file.saveTemplate(current.first().name, QStringLiteral("新病"), text.description, text.conclusion)
        == TemplateChange::Done) {
        // Names are stored without their blanks.
        fuzz::check(file.readTemplate(withoutBlanks(current.first().name), QStringLiteral("新病")) == text,
                    "a saved template does not read back");
    }
    return 0;
}
