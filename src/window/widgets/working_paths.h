#pragma once
// The working paths, fixed at start-up: the run directory and the
// attached-files folder in it that holds every working file.
//
// Run from a build folder (or a portable copy) the run directory is the
// program's folder, as it always was. An installed program's folder
// (/usr/bin) belongs to the system and is shared by every user, so there
// the user's data folder "$XDG_DATA_HOME/wolanws" (by default
// ~/.local/share/wolanws) stands in for it: the working files, the files
// older versions left and the help file are kept there, one set per user.
#include <QString>

namespace wolan {

struct WorkingPaths {
    QString programDir;    // the program's own folder, no trailing slash
    bool installed = false; // the program is an installed one (see isInstalledProgramDir)
    QString runDir;        // no trailing slash: programDir, or the user's data folder when installed
    QString attachedDir;   // runDir + "/工作站附属文件"
    QString settingsFile;  // set.dll
    QString templateFile;  // 个人模板.txt
    QString logoFile;      // 标志图片.bmp
    QString tempBitmap;    // 临时图片.bmp
    QString tempJpeg;      // 临时图片.jpg
    QString sortDatabase;  // 排序库.edb
    QString tempDatabase;  // 临时库.edb

    // Every working file in `runDir`, the program taken to be there too.
    static WorkingPaths forRunDir(const QString& runDir);
    // The paths for the program in `programDir`: beside it, or under
    // `dataHome` ($XDG_DATA_HOME) when the program is installed. Without a
    // data home an installed program keeps them beside it as well.
    static WorkingPaths forProgram(const QString& programDir, const QString& dataHome);
};

// The folder under the user's data home that an installed program uses.
inline const QString kUserFolderName = QStringLiteral("wolanws");

// The package's program folder the build was configured for (/usr/bin).
QString installBinDir();

// Whether the program in `programDir` is an installed one: its folder is
// the package's program folder (/usr/bin), or ends with it (the package
// unpacked under another root: a chroot, an image being prepared), or the
// user may not write to it, so that nothing could be kept beside it
// anyway. A build folder or a copy in the user's own folders is none of
// these.
bool isInstalledProgramDir(const QString& programDir);

} // namespace wolan
