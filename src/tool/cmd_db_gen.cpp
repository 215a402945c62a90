// wolanws-tool db-gen FILE.edb --exams N [--seed S]: writes a new
// examination database holding N generated examinations, the same ones for
// the same seed.
#include "records/sample_generator.h"
#include "records/schema.h"
#include "tool/command.h"

namespace wolan::tool {

namespace {

int runDbGen(const QStringList& args)
{
    const QString usage = QStringLiteral("usage: wolanws-tool db-gen FILE.edb --exams N [--seed S]");
    QString path;
    int exams = -1;
    quint32 seed = 1;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        bool ok = false;
        if (arg == QLatin1String("--exams") && i + 1 < args.size()) {
            exams = args[++i].toInt(&ok);
            if (!ok || exams < 0)
                return fail(QStringLiteral("--exams needs a whole number of 0 or more"), 2);
        } else if (arg == QLatin1String("--seed") && i + 1 < args.size()) {
            seed = args[++i].toUInt(&ok);
            if (!ok)
                return fail(QStringLiteral("--seed needs a whole number from 0 to 4294967295"), 2);
        } else if (!arg.startsWith(QLatin1String("--")) && path.isEmpty()) {
            path = arg;
        } else {
            return fail(usage, 2);
        }
    }
    if (path.isEmpty() || exams < 0)
        return fail(usage, 2);

    QString error;
    if (!schema::createDatabase(path, &error))
        return fail(QStringLiteral("cannot create %1: %2").arg(path, error));
    auto store = RecordStore::open(path, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive, &error);
    if (!store)
        return fail(QStringLiteral("cannot open %1: %2").arg(path, error));
    if (!appendSamples(*store, exams, seed, &error))
        return fail(QStringLiteral("cannot write %1: %2").arg(path, error));
    const int rows = store->recordCount();
    store.reset(); // closing folds the log back into the file
    print(QStringLiteral("rows %1 patients %2\n").arg(rows).arg(exams));
    return 0;
}

const bool registered = registerCommand({"db-gen", "FILE.edb --exams N [--seed S]", runDbGen});

} // namespace

} // namespace wolan::tool
