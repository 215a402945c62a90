#pragma once
// Start-up and shutdown of the workstation, apart from the window: the
// working folder and its files, the settings, the logo picture, the desktop
// launcher and the temporary database. Everything the caller would take from
// the system comes in through StartupEnvironment, so tests run start-up in a
// temporary run directory.
#include "window/widgets/workstation.h"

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
