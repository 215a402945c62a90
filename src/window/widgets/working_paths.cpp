#include "window/widgets/working_paths.h"

namespace wolan {

WorkingPaths WorkingPaths::forRunDir(const QString& runDir)
{
    WorkingPaths p;
    p.runDir = runDir.endsWith(QLatin1Char('/')) && runDir.size() > 1 ? runDir.chopped(1) : runDir;
    p.attachedDir = p.runDir + QStringLiteral("/工作站附属文件");
    p.settingsFile = p.attachedDir + QStringLiteral("/set.dll");
    p.templateFile = p.attachedDir + QStringLiteral("/个人模板.txt");
    p.logoFile = p.attachedDir + QStringLiteral("/标志图片.bmp");
    p.tempBitmap = p.attachedDir + QStringLiteral("/临时图片.bmp");
    p.tempJpeg = p.attachedDir + QStringLiteral("/临时图片.jpg");
    p.sortDatabase = p.attachedDir + QStringLiteral("/排序库.edb");
    p.tempDatabase = p.attachedDir + QStringLiteral("/临时库.edb");
    return p;
}

} // namespace wolan
