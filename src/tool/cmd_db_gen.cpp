// wolanws-tool db-gen FILE.edb|ADDRESS --exams N [--seed S]: writes a new
// examination database of the current schema version holding N generated
// examinations (every stored field filled, the hospital's identifiers
// among them), the same ones for the same seed; at a department database
// address it makes the tables in the empty database. With --now it adds N examinations dated now to an
// existing database, each saved on its own as a room saves it, printing
// "saved K" after each.
#include "records/database_open.h"
#include "records/sample_generator.h"
#include "records/schema.h"
#include "tool/command.h"
#include "tool/examination_file.h"
#include "tool/flags.h"

namespace wolan::tool {

namespace {

int runDbGen(const QStringList& args)
{
    const QString usage = QStringLiteral("usage: wolanws-tool db-gen FILE.edb|ADDRESS --exams N [--seed S] [--now]");
    QString path;
    int exams = -1;
    quint32 seed = 1;
    bool now = false;
    const auto wrong = Flags()
        .toggle(QStringLiteral("--now"), &now)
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
    if (now) {
        auto table = openExaminationFile(path, false, &error);
        if (!table)
            return fail(error);
        print(QStringLiteral("saving\n"));
        const bool ok = saveSamplesNow(*table, exams, seed, [](int saved) { print(QStringLiteral("saved %1\n").arg(saved)); },
                                       &error);
        return ok ? 0 : fail(QStringLiteral("cannot save into %1: %2").arg(shownPath(path), error));
    }
    auto table = ExamTable::createAndOpen(path, kExaminationDatabaseName, &error);
    if (!table)
        return fail(QStringLiteral("cannot create %1: %2").arg(shownPath(path), error));
    if (!appendSamples(*table, exams, seed, &error))
        return fail(QStringLiteral("cannot write %1: %2").arg(shownPath(path), error));
    const int rows = table->rowCount();
    table.reset(); // closing folds the log back into the file
    print(QStringLiteral("rows %1 patients %2\n").arg(rows).arg(exams));
    return 0;
}

const bool registered = registerCommand({"db-gen", "FILE.edb|ADDRESS --exams N [--seed S] [--now]", runDbGen});

} // namespace

} // namespace wolan::tool
