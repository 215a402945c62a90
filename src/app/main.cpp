// The workstation program. It reads no command line: everything comes from
// the working files beside the program, or in the user's data folder when
// it is installed.
#include "app/main_window.h"
#include "app/startup.h"
#include "platform/folders.h"
#include "platform/instance_lock.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    // One running copy: a second one ends at once, silently.
    wolan::InstanceLock instance;
    if (!instance.acquire(wolan::InstanceLock::markerPath()))
        return 0;

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    wolan::StartupEnvironment env;
    env.runDir = QCoreApplication::applicationDirPath();
    env.programFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    env.desktopDir = wolan::folders::desktop();
    env.screenHeight = app.primaryScreen() ? app.primaryScreen()->geometry().height() : 0;
    // $XDG_DATA_HOME, or ~/.local/share when it is unset.
    env.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);

    auto workstation = wolan::startWorkstation(env);
    {
        auto* window = new wolan::MainWindow(*workstation);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The destruction of the main window ends the program, whatever
        // other windows are still open.
        QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
        window->show();
        app.exec();
    }
    wolan::shutDownWorkstation(*workstation);
    return 0;
}
