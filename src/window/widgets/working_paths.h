#pragma once
// The working paths, fixed at start-up: the run directory (the program's
// folder) and the attached-files folder beside the program that holds every
// working file.
#include <QString>

namespace wolan {

struct WorkingPaths {
    QString runDir;        // no trailing slash
    QString attachedDir;   // runDir + "/工作站附属文件"
    QString settingsFile;  // set.dll
    QString templateFile;  // 个人模板.txt
    QString logoFile;      // 标志图片.bmp
    QString tempBitmap;    // 临时图片.bmp
    QString tempJpeg;      // 临时图片.jpg
    QString sortDatabase;  // 排序库.edb
    QString tempDatabase;  // 临时库.edb

    static WorkingPaths forRunDir(const QString& runDir);
};

} // namespace wolan
