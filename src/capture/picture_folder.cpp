/*
 * Builds the paths, names and bytes under which grabbed pictures are stored in a desktop folder. A
 * file name comes from the date and time, is made unique against both the disk and the paths
 * already handed out, and is later cut down to a list caption.
 */
#include "capture/picture_folder.h"

#include "platform/folders.h"
#include "platform/gbk.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>

namespace wolan::capture {

QString pictureFolder(const QString& desktopDir)
{
    return desktopDir + QStringLiteral("/超声检查图片");
}

QByteArray noticeFileBytes()
{
    const QString tenSpaces(10, QLatin1Char(' '));
    const QString text = QStringLiteral("说明：\r\n\r\n") + tenSpaces
        + QStringLiteral("软件每次截图都会保存到当前文件夹中，并显示到图片列表框中。"
                         "文件夹中的图片发完报告完毕均可删除，有价值的图片也可保留。\r\n")
        + tenSpaces + QStringLiteral("\r\n") + tenSpaces
        + QStringLiteral("本文件夹中图片可以直接拖放到诊断图片框。");
    return gbk::fromUnicode(text);
}

bool ensurePictureFolder(const QString& folder)
{
    // An existing folder is left as it is, so a notice file deleted from it does not come back.
    if (QFileInfo(folder).isDir())
        return true;
    if (!folders::ensureDir(folder))
        return false;
    // The result is not looked at: a missing notice does not keep pictures from being stored.
    folders::writeWholeFile(folder + QStringLiteral("/说明.txt"), noticeFileBytes());
    return true;
}

QString pictureFileName(const QDateTime& time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return QStringLiteral("%1-%2-%3 %4-%5-%6.bmp")
        .arg(d.year()).arg(d.month()).arg(d.day()).arg(t.hour()).arg(t.minute()).arg(t.second());
}

QString newPicturePath(const QString& folder, const QDateTime& time, const QSet<QString>& taken)
{
    const QString name = pictureFileName(time);
    const QString stem = folder + QLatin1Char('/') + name.chopped(4);
    QString path = stem + QStringLiteral(".bmp");
    // The test compares whole strings, so `taken` must hold full paths spelled with the same
    // folder.
    for (int n = 2; taken.contains(path) || QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral("(%1).bmp").arg(n);
    return path;
}

QString pictureCaption(const QString& path)
{
    const int space = path.lastIndexOf(QLatin1Char(' '));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // Without a space the caption starts at the beginning of the path. A last dot in front of the
    // start is ignored and the text then runs to the end.
    const int from = std::max(space, 0);
    return dot > from ? path.mid(from, dot - from) : path.mid(from);
}

QByteArray bmpBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Nothing is written for a null image, so the result is then empty.
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace wolan::capture
