// wolanws-tool export-xls FILE.edb OUT.xls --from YYYY-MM-DD --to YYYY-MM-DD
// [--department D] [--person NAME --sex 男|女]: writes the workbook that
// "导出全员" (or, with --person, "导出此人") writes for that range and
// department, and prints "examinations N sheets S". When nothing matches it
// prints the export's message, writes no file and exits 3.
#include "search/excel_export.h"
#include "tool/command.h"
#include "tool/examination_file.h"
#include "tool/flags.h"

#include <QDate>

namespace wolan::tool {

namespace {

// Checks the whole command line before opening the database, so a wrong one exits 2 with neither
// file touched.
int runExportXls(const QStringList& args)
{
    const QString usage = QStringLiteral(
        "usage: wolanws-tool export-xls FILE.edb OUT.xls --from YYYY-MM-DD --to YYYY-MM-DD "
        "[--department D] [--person NAME --sex 男|女]");
    QStringList paths;
    QDate from, to;
    QString department = search::kAllDepartments;
    QString person, sex;
    bool hasPerson = false, hasSex = false;
    // Builds the handler for one date flag. An empty return accepts the value, any other text is
    // the refusal to print: 2024-02-30 gives an invalid QDate and is refused under the flag's
    // name.
    const auto date = [](const QString& flag, QDate* target) {
        return [flag, target](const QString& value) {
            *target = QDate::fromString(value, Qt::ISODate);
            return target->isValid() ? QString() : QStringLiteral("%1 needs a date YYYY-MM-DD").arg(flag);
        };
    };
    // Records that the flag was given apart from its value, so an empty --person differs from none
    // at all and gets its own message below.
    const auto given = [](QString* target, bool* seen) {
        return [target, seen](const QString& value) {
            *target = value;
            *seen = true;
            return QString();
        };
    };
    const auto wrong = Flags()
        .value(QStringLiteral("--from"), date(QStringLiteral("--from"), &from))
        .value(QStringLiteral("--to"), date(QStringLiteral("--to"), &to))
        .value(QStringLiteral("--department"), &department)
        .value(QStringLiteral("--person"), given(&person, &hasPerson))
        .value(QStringLiteral("--sex"), given(&sex, &hasSex))
        .plain([&](const QString& arg) {
            paths << arg;
            return QString();
        })
        .parse(args);
    if (wrong)
        return fail(wrong->kind == FlagError::Refused ? wrong->message : usage, 2);
    // A date flag left out leaves its QDate null, hence invalid, which makes both dates required.
    // A name without a sex, or a sex without a name, is turned away too.
    if (paths.size() != 2 || !from.isValid() || !to.isValid() || hasPerson != hasSex)
        return fail(usage, 2);
    std::optional<search::ExportPerson> who;
    if (hasPerson) {
        if (person.isEmpty())
            return fail(QStringLiteral("--person needs a name"), 2);
        if (sex != QStringLiteral("男") && sex != QStringLiteral("女"))
            return fail(QStringLiteral("--sex is 男 or 女"), 2);
        who = search::ExportPerson{person, search::personSexCode(sex)};
    }

    QString error;
    const auto table = openExaminationFile(paths[0], false, &error);
    if (!table)
        return fail(error);
    // The exporter gets a plain pointer while table keeps ownership, so table has to outlive it;
    // declared earlier, it is destroyed later.
    ExamTable* database = table.get();
    search::ExcelExport exporter([database] { return database; }, {});
    const search::ExportOutcome outcome = exporter.run(search::exportFilter(from, to, department, who), paths[1]);
    // Tested before the count, so a failed run is not reported as having nothing to export. The
    // database's last error stands in when the outcome brings no text.
    if (outcome.failed)
        return fail(QStringLiteral("cannot export to %1: %2")
                        .arg(shownPath(paths[1]), outcome.error.isEmpty() ? database->lastError() : outcome.error));
    // Exit code 3 lets a script tell an empty result from a wrong command line, which exits 2.
    if (outcome.written == 0)
        return fail(search::kNothingToExport, 3);
    print(QStringLiteral("examinations %1 sheets %2\n").arg(outcome.written).arg(outcome.sheets));
    return 0;
}

const bool registered = registerCommand(
    {"export-xls", "FILE.edb OUT.xls --from YYYY-MM-DD --to YYYY-MM-DD [--department D] [--person NAME --sex 男|女]",
     runExportXls});

} // namespace

} // namespace wolan::tool
