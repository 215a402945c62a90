// wolanws-tool export-xls FILE.edb OUT.xls --from YYYY-MM-DD --to YYYY-MM-DD
// [--department D] [--person NAME --sex 男|女]: writes the workbook that
// "导出全员" (or, with --person, "导出此人") writes for that range and
// department, and prints "examinations N sheets S". When nothing matches it
// prints the export's message, writes no file and exits 3.
#include "search/excel_export.h"
#include "tool/command.h"
#include "tool/examination_file.h"

#include <QDate>

namespace wolan::tool {

namespace {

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
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if ((arg == QLatin1String("--from") || arg == QLatin1String("--to")) && hasValue) {
            const QDate date = QDate::fromString(args[++i], Qt::ISODate);
            if (!date.isValid())
                return fail(QStringLiteral("%1 needs a date YYYY-MM-DD").arg(arg), 2);
            (arg == QLatin1String("--from") ? from : to) = date;
        } else if (arg == QLatin1String("--department") && hasValue) {
            department = args[++i];
        } else if (arg == QLatin1String("--person") && hasValue) {
            person = args[++i];
            hasPerson = true;
        } else if (arg == QLatin1String("--sex") && hasValue) {
            sex = args[++i];
            hasSex = true;
        } else if (!arg.startsWith(QLatin1String("--"))) {
            paths << arg;
        } else {
            return fail(usage, 2);
        }
    }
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
    const auto store = openExaminationFile(paths[0], false, &error);
    if (!store)
        return fail(error);
    RecordStore* database = store.get();
    search::ExcelExport exporter([database] { return database; }, {});
    const search::ExportOutcome outcome = exporter.run(search::exportFilter(from, to, department, who), paths[1]);
    if (outcome.failed)
        return fail(QStringLiteral("cannot export to %1: %2")
                        .arg(paths[1], outcome.error.isEmpty() ? database->lastError() : outcome.error));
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
