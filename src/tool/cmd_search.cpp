// wolanws-tool search FILE.edb [--name N] [--referrer R] [--examiner E]
// [--keyword K] [--exclude X] [--scope 关键字|诊断|描述]: the record search
// as the search group runs it, one line per result in table order:
// NUMBER, the list's first column, the sex and the tree path, separated by
// tabs. Nothing entered, or an exclusion that overlaps, prints the
// search's message and exits 2.
#include "search/record_search.h"
#include "tool/command.h"
#include "tool/examination_file.h"

namespace wolan::tool {

namespace {

int runSearch(const QStringList& args)
{
    const QString usage = QStringLiteral(
        "usage: wolanws-tool search FILE.edb [--name N] [--referrer R] [--examiner E] [--keyword K] "
        "[--exclude X] [--scope 关键字|诊断|描述]");
    QString path, name, referrer, examiner, keyword, exclusion;
    search::Scope scope = search::Scope::AllItems;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--name") && hasValue)
            name = args[++i];
        else if (arg == QLatin1String("--referrer") && hasValue)
            referrer = args[++i];
        else if (arg == QLatin1String("--examiner") && hasValue)
            examiner = args[++i];
        else if (arg == QLatin1String("--keyword") && hasValue)
            keyword = args[++i];
        else if (arg == QLatin1String("--exclude") && hasValue)
            exclusion = args[++i];
        else if (arg == QLatin1String("--scope") && hasValue) {
            scope = search::scopeFromCaption(args[++i]);
            if (scope == search::Scope::Other)
                return fail(QStringLiteral("--scope is one of 关键字, 诊断, 描述"), 2);
        } else if (!arg.startsWith(QLatin1String("--")) && path.isEmpty())
            path = arg;
        else
            return fail(usage, 2);
    }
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
    const auto store = openExaminationFile(path, false, &error);
    if (!store)
        return fail(error);
    RecordStore* database = store.get();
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
        return fail(QStringLiteral("cannot read %1: %2").arg(path, database->lastError()));
    return 0;
}

const bool registered = registerCommand(
    {"search", "FILE.edb [--name N] [--referrer R] [--examiner E] [--keyword K] [--exclude X] [--scope 关键字|诊断|描述]",
     runSearch});

} // namespace

} // namespace wolan::tool
