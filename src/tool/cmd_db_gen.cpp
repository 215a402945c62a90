// wolanws-tool db-gen FILE.edb --exams N [--seed S]: writes a new
// examination database holding N generated examinations, the same ones for
// the same seed.
#include "records/database_open.h"
#include "records/sample_generator.h"
#include "records/schema.h"
#include "tool/command.h"
#include "tool/flags.h"

namespace wolan::tool {

namespace {

int runDbGen(const QStringList& args)
{
    const QString usage = QStringLiteral("usage: wolanws-tool db-gen FILE.edb --exams N [--seed S]");
    QString path;
    int exams = -1;
    quint32 seed = 1;
    const auto wrong = Flags()
        .value(QStringLiteral("--exams"), [&](const QString& value) {
            bool ok = false;
            exams = value.toInt(&ok);
            return ok && exams >= 0 ? QString() : QStringLiteral("--exams needs a whole number of 0 or more");
        })
        .value(QStringLiteral("--seed"), [&](const QString& value) {
            bool ok = false;
            seed = value.toUInt(&ok);
            return ok ? QString() : QStringLiteral("--seed needs a whole number from 0 to 4294967295");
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
    if (path.isEmpty() || exams < 0)
        return fail(usage, 2);

    QString error;
    auto table = ExamTable::createAndOpen(path, kExaminationDatabaseName, &error);
    if (!table)
        return fail(QStringLiteral("cannot create %1: %2").arg(path, error));
    if (!appendSamples(*table, exams, seed, &error))
        return fail(QStringLiteral("cannot write %1: %2").arg(path, error));
    const int rows = table->rowCount();
    table.reset(); // closing folds the log back into the file
    print(QStringLiteral("rows %1 patients %2\n").arg(rows).arg(exams));
    return 0;
}

const bool registered = registerCommand({"db-gen", "FILE.edb --exams N [--seed S]", runDbGen});

} // namespace

} // namespace wolan::tool
