/*
 * Brings the workstation up from a folder and takes it down again. startWorkstation() first puts
 * the working files in place, then reads the settings from them, and finally derives the logo and
 * layout from those settings. The Workstation it returns owns the open temporary database, and
 * shutDownWorkstation() closes that before deleting its files.
 */
#include "app/startup.h"

#include "app/qt_translations.h"

#include "platform/desktop_launcher.h"
#include "platform/folders.h"
#include "records/schema.h"
#include "templates/default_template.h"

#include <QFileInfo>

namespace wolan {

namespace {

// Moved from the run directory into the attached folder, replacing a file of the same name there.
const QStringList kMovedFiles = {
    QStringLiteral("set.dll"), QStringLiteral("个人模板.txt"), QStringLiteral("标志图片.bmp"),
};

const QStringList kLeftOvers = {
    QStringLiteral("临时图片.bmp"), QStringLiteral("临时图片.jpg"),
    QStringLiteral("排序库.edb"), QStringLiteral("排序库.edt"),
    QStringLiteral("临时库.edb"), QStringLiteral("临时库.edt"),
};

// The temporary databases' files, with the journals SQLite may leave.
QStringList temporaryDatabaseFiles(const WorkingPaths& paths)
{
    QStringList files;
    for (const QString& base : {paths.sortDatabase, paths.tempDatabase}) {
        // Cuts a four-character extension: "临时库.edb" gives the stem "临时库" and so "临时库.edt". Each
        // database yields four names.
        const QString stem = base.chopped(4);
        files << base << stem + QStringLiteral(".edt")
              << base + QStringLiteral("-wal") << base + QStringLiteral("-journal");
    }
    return files;
}

void moveOlderFiles(const WorkingPaths& paths)
{
    for (const QString& name : kMovedFiles) {
        const QString from = paths.runDir + QLatin1Char('/') + name;
        if (QFileInfo(from).isFile())
            folders::moveReplacing(from, paths.attachedDir + QLatin1Char('/') + name);
    }
    for (const QString& name : kLeftOvers)
        folders::removeIfExists(paths.runDir + QLatin1Char('/') + name);
}

} // namespace

Layout chooseLayout(bool smallOnly, int screenHeight)
{
    // A height of 899 gives the small layout and 900 the large one, unless smallOnly is set; an
    // unset height of 0 also gives the small one.
    return smallOnly || screenHeight < 900 ? Layout::Small : Layout::Large;
}

std::unique_ptr<Workstation> startWorkstation(const StartupEnvironment& env)
{
    // The standard dialogs and menus speak Chinese as the rest does.
    installQtChineseTranslations();
    auto ws = std::make_unique<Workstation>();
    ws->paths = WorkingPaths::forProgram(env.runDir, env.dataHome);
    ws->desktopDir = env.desktopDir;
    const WorkingPaths& paths = ws->paths;

    // The folder must exist before older files are moved into it, and the move must come before
    // the template check and the settings, or an older template or set.dll would be overlooked.
    folders::ensureDir(paths.attachedDir);
    moveOlderFiles(paths);
    if (!QFileInfo::exists(paths.templateFile))
        folders::writeWholeFile(paths.templateFile, templates::defaultTemplateFile());

    ws->settings = std::make_unique<WorkstationSettings>(paths.settingsFile);
    ws->settings->writeBackClamped();
    ws->logo = ws->settings->logoPicture();

    if (!paths.installed && !env.desktopDir.isEmpty())
        launcher::ensure(env.desktopDir, paths.programDir + QLatin1Char('/') + env.programFileName, paths.runDir);

    ws->tempDatabase = ExamTable::createAndOpen(paths.tempDatabase, QStringLiteral("临时库"));

    ws->layout = chooseLayout(ws->settings->smallOnly(), env.screenHeight);
    return ws;
}

void shutDownWorkstation(Workstation& workstation)
{
    // Both databases are closed before the deletion, since an open one may still hold or write its
    // files. The examination database's own file is kept.
    workstation.examinationDatabase.reset();
    workstation.tempDatabase.reset();
    for (const QString& file : temporaryDatabaseFiles(workstation.paths))
        folders::removeIfExists(file);
}

} // namespace wolan
