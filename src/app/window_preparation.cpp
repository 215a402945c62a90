/*
 * Measures a picture folder and returns a reminder to clear it, or empty text when none is due.
 */
#include "app/window_preparation.h"

#include "platform/folders.h"

#include <cmath>

namespace wolan {

QString morningPictureWarning(const QString& pictureFolder, QTime now)
{
    if (now.hour() > 9)
        return QString();
    // Rounded before the test: 149.96 becomes 150.0 and warns, 149.94 becomes 149.9 and does not.
    const double megabytes = std::round(double(folders::totalSize(pictureFolder)) / 1048576.0 * 10.0) / 10.0;
    if (megabytes < 150.0)
        return QString();
    return QStringLiteral("电脑桌面“超声检查图片”文件夹中图片过多，建议闲暇时手动清理。\r\n"
                          "删除此文件夹中的图片不影响数据库已记录的报告单图片。");
}

} // namespace wolan
