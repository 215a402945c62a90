// wolanws-tool search FILE.edb [--name N] [--referrer R] [--examiner E]
// [--keyword K] [--exclude X] [--scope 关键字|诊断|描述]: the record search
// as the search group runs it, one line per result in table order:
// NUMBER, the list's first column, the sex and the tree path, separated by
// tabs. Nothing entered, or an exclusion that overlaps, prints the
// search's message and exits 2.
#include "search/record_search.h"
#include "tool/command.h"
#include "tool/examination_file.h"
#include "tool/flags.h"

namespace wolan::tool {

namespace {

int runSearch(const QStringList& args)
{
    const QString usage = QStringLiteral(
        "usage: wolanws-tool search FILE.edb [--name N] [--referrer R] [--examiner E] [--keyword K] "
        "[--exclude X] [--scope 关键字|诊断|描述]");
    QString path, name, referrer, examiner, keyword, exclusion;
    search::Scope scope = search::Scope::AllItems;
    const auto wrong = Flags()
        .value(QStringLiteral("--name"), &name)
        .value(QStringLiteral("--referrer"), &referrer)
        .value(QStringLiteral("--examiner"), &examiner)
        .value(QStringLiteral("--keyword"), &keyword)
        .value(QStringLiteral("--exclude"), &exclusion)
        .value(QStringLiteral("--scope"), [&](const QString& value) {
            scope = search::scopeFromCaption(value);
            return scope == search::Scope::Other ? QStringLiteral("--scope is one of 关键字, 诊断, 描述") : QString();
        })
        .plain([&](const QString& arg) {
            if (!path.isEmpty())
                return usage;
            path = arg;
            return QString();
        })
        .parse(args);
    if (wrong)
        return fail(wrong->kind == FlagError::Refused ? wrong->message : usage, 2);
    if (path.isEmpty())
        return fail(usage, 2);

    const search::SearchInput input = search::searchInputFromBoxes(name, referrer, examiner, keyword, exclusion, scope);
    switch (search::checkInput(input)) {
    case search::Refusal::NothingEntered:
        return fail(search::kNothingEntered, 2);
    case search::Refusal::ExclusionOverlaps:
        return fail(search::kOverlap, 2);
    case search::Refusal::None:
        break;
    }

    QString error;
    const auto table = openExaminationFile(path, false, &error);
    if (!table)
        return fail(error);
    ExamTable* database = table.get();
    search::RecordSearch scan([database] { return database; }, {});
    QString out;
    const search::ScanOutcome outcome = scan.run(input, [&](const search::SearchResult& r) {
        out += QStringLiteral("%1\t%2\t%3\t%4\n").arg(r.number).arg(r.text, r.sexText, r.path);
        if (out.size() > 65536) {
            print(out);
            out.clear();
        }
    });
    print(out);
    if (outcome.failed)
        return fail(QStringLiteral("cannot read %1: %2").arg(shownPath(path), database->lastError()));
    return 0;
}

const bool registered = registerCommand(
    {"search", "FILE.edb [--name N] [--referrer R] [--examiner E] [--keyword K] [--exclude X] [--scope 关键字|诊断|描述]",
     runSearch});

} // namespace

} // namespace wolan::tool
