#pragma once
// Start-up and shutdown of the workstation, apart from the window: the
// working folder and its files, the settings, the logo picture, the desktop
// launcher and the temporary database. Everything the caller would take from
// the system comes in through StartupEnvironment, so tests run start-up in a
// temporary run directory.
#include "app/working_paths.h"
#include "compose/selection_workflow.h"
#include "preferences/workstation_settings.h"
#include "records/exam_table.h"
#include "records/shown_record.h"
#include "window/window_layout.h"

#include <QImage>
#include <memory>

namespace wolan {

struct StartupEnvironment {
    QString runDir;          // the program's folder
    QString programFileName; // the program's file name in it
    QString desktopDir;      // the user's desktop
    int screenHeight = 0;
    // The user's data folder ($XDG_DATA_HOME, ~/.local/share by default):
    // an installed program keeps its working folder there (WorkingPaths).
    QString dataHome;
};

// What start-up prepares and the window and every later part read.
struct Workstation {
    WorkingPaths paths;
    QString desktopDir;      // the user's desktop: the grabbed pictures' folder is there
    // set.dll: every part reads and writes the settings here.
    std::unique_ptr<WorkstationSettings> settings;
    QImage logo;                              // null: no logo on reports
    std::unique_ptr<ExamTable> tempDatabase; // "临时库", current until login
    // "超声库": open from the login to the exit (or the next "新建"); also
    // open but not logged in after a declined upgrade.
    std::unique_ptr<ExamTable> examinationDatabase;
    bool loggedIn = false;   // an open has succeeded; stays true while the program runs
    QString databasePath;    // the path last opened or created
    ShownRecord shownRecord; // the patient row last shown on the record page
    compose::SelectionWorkflow selection;    // the organ selection, empty at start
    Layout layout = Layout::Large;
};

// Screens below 900 pixels, or the small-only setting, get the small window.
Layout chooseLayout(bool smallOnly, int screenHeight);

// Start-up after the instance lock, in order: attached-files folder, the
// files older versions kept in the run directory, left-overs, the default
// personal template, the settings, the logo, the desktop launcher, the
// temporary database, the layout. An installed program's run directory is
// in the user's data folder (made here at the first start), and it writes
// no launcher: the package puts one in the system's applications menu. The settings' clamped values are written
// back here, once. Never fails: a step that cannot be done is
// passed over.
std::unique_ptr<Workstation> startWorkstation(const StartupEnvironment& env);

// Closes the examination database and the temporary one, and deletes the
// temporary database files.
void shutDownWorkstation(Workstation& workstation);

} // namespace wolan
