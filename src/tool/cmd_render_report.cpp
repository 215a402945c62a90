// wolanws-tool render-report FILE.edb INDEX --pdf OUT.pdf [--paper 16K|A4] [--settings SET]
// wolanws-tool render-report FILE.edb INDEX --image OUT.jpg [--settings SET]
//
// Draws the stored examination whose 项目索引 is INDEX as the record page's
// "打印报告" prints it: into a PDF whose page is the paper of the format
// (197 by 271 mm for 16K, 210 by 297 mm for A4) with the printable area at
// the page's corner, or with the report image's layout into a JPEG. The
// title, the logo choice and (without --paper) the paper come from the
// settings file when given, the logo picture file beside it; else the
// defaults. The settings are read as the workstation reads them, and
// nothing is written to them.
#include "platform/folders.h"
#include "platform/jpeg.h"
#include "preferences/workstation_settings.h"
#include "report/report_image.h"
#include "report/report_layout.h"
#include "report/report_pdf.h"
#include "report/report_values.h"
#include "tool/command.h"
#include "tool/examination_file.h"
#include "tool/flags.h"

#include <QFileInfo>

namespace wolan::tool {

namespace {

struct Options {
    QString database;
    int itemIndex = 0;
    QString pdf;
    QString image;
    QString paper;
    QString settings;
};

const char kUsage[] = "FILE.edb INDEX (--pdf OUT.pdf [--paper 16K|A4] | --image OUT.jpg) [--settings SETTINGS_FILE]";

bool parseOptions(const QStringList& args, Options& options, QString& error)
{
    if (args.size() < 2) {
        error = QStringLiteral("usage: wolanws-tool render-report %1").arg(QLatin1String(kUsage));
        return false;
    }
    options.database = args[0];
    if (!parseItemIndex(args[1], &options.itemIndex)) {
        error = QStringLiteral("render-report: INDEX must be a whole number of 0 or more, not \"%1\"").arg(args[1]);
        return false;
    }
    // After the two plain arguments everything is a flag with its value.
    const auto wrong = Flags()
        .value(QStringLiteral("--pdf"), &options.pdf)
        .value(QStringLiteral("--image"), &options.image)
        .value(QStringLiteral("--paper"), &options.paper)
        .value(QStringLiteral("--settings"), &options.settings)
        .parse(args.mid(2));
    if (wrong) {
        error = wrong->kind == FlagError::MissingValue
            ? QStringLiteral("render-report: %1 needs a value").arg(wrong->argument)
            : QStringLiteral("render-report: unknown option %1").arg(wrong->argument);
        return false;
    }
    if (options.pdf.isEmpty() == options.image.isEmpty()) {
        error = QStringLiteral("render-report: give either --pdf OUT.pdf or --image OUT.jpg");
        return false;
    }
    if (!options.paper.isEmpty() && options.paper != QLatin1String("16K") && options.paper != QLatin1String("A4")) {
        error = QStringLiteral("render-report: --paper is 16K or A4, not \"%1\"").arg(options.paper);
        return false;
    }
    if (!options.settings.isEmpty() && !QFileInfo(options.settings).isFile()) {
        error = QStringLiteral("render-report: no settings file %1").arg(options.settings);
        return false;
    }
    return true;
}

// The report preferences and the paper as the workstation reads them at
// start-up; without a settings file, the defaults (an unnamed file reads as
// a missing one).
report::ReportPreferences readPreferences(const Options& options, bool* a4Paper)
{
    const WorkstationSettings settings(options.settings);
    *a4Paper = options.paper.isEmpty() ? settings.a4Paper() : options.paper == QLatin1String("A4");
    report::ReportPreferences preferences;
    preferences.title = settings.reportTitle();
    preferences.logoChoice = settings.logoShown();
    preferences.logo = settings.logoPicture();
    return preferences;
}

int writePdf(const QString& path, const report::ReportValues& values, report::PaperFormat paper)
{
    const QByteArray bytes = report::reportPdf(values, paper);
    if (bytes.isEmpty() || !folders::writeWholeFile(path, bytes))
        return fail(QStringLiteral("render-report: cannot write %1").arg(path));
    return 0;
}

int writeImage(const QString& path, const report::ReportValues& values)
{
    const QByteArray bytes = jpeg::encode(report::drawReportImage(values), report::kReportImageQuality);
    if (bytes.isEmpty() || !folders::writeWholeFile(path, bytes))
        return fail(QStringLiteral("render-report: cannot write %1").arg(path));
    return 0;
}

int runRenderReport(const QStringList& args)
{
    Options options;
    QString error;
    if (!parseOptions(args, options, error))
        return fail(error, 2);
    const auto table = openExaminationFile(options.database, false, &error);
    if (!table)
        return fail(error);
    bool a4Paper = false;
    const report::ReportPreferences preferences = readPreferences(options, &a4Paper);
    const auto values = report::ReportValues::fromStoredRow(*table, options.itemIndex, preferences);
    if (!values)
        return fail(QStringLiteral("render-report: no patient row has 项目索引 %1").arg(options.itemIndex));
    if (!options.pdf.isEmpty())
        return writePdf(options.pdf, *values, report::paperFormat(a4Paper));
    return writeImage(options.image, *values);
}

const bool registered = registerCommand({"render-report", kUsage, runRenderReport});

} // namespace

} // namespace wolan::tool
