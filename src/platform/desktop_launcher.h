#pragma once
// Desktop launchers stand in for shell shortcuts: a ".desktop" file points
// to the program when the program path of its Exec line equals the
// program's path exactly (letter case counts).
#include <QString>

namespace wolan::launcher {

// The program path of a launcher file (first word of its Exec line, quotes
// removed), or empty when the file is not a launcher.
QString targetOf(const QString& launcherFile);

// True when some "*.desktop" in `desktopDir` points to `programPath`.
bool existsFor(const QString& desktopDir, const QString& programPath);

// Writes `desktopDir`/`name`.desktop for the program, with the run
// directory as working directory, replacing a file of that name. False when
// it cannot be written.
bool create(const QString& desktopDir, const QString& name,
            const QString& programPath, const QString& workingDir);

// Adds the launcher "沃岚超声工作站" unless one already points to the program.
// Returns true when a launcher was written.
bool ensure(const QString& desktopDir, const QString& programPath, const QString& workingDir);

} // namespace wolan::launcher
