#pragma once
// The desktop folder "超声检查图片" where every grab is stored, its notice
// file, and the names of the grabbed pictures.
#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>

namespace wolan::capture {

QString pictureFolder(const QString& desktopDir);
// The 200 GBK bytes of "说明.txt".
QByteArray noticeFileBytes();
// Creates the folder with its notice file when the folder is missing.
// False when it could not be made.
bool ensurePictureFolder(const QString& folder);

// "2015-3-7 9-5-3.bmp": the local time, numbers without leading zeros.
QString pictureFileName(const QDateTime& time);
// The path for a grab at `time`. A second grab within the same second would
// overwrite the first picture, so it gets "(2)", "(3)" ... before ".bmp";
// `taken` holds paths given out but perhaps not written yet.
QString newPicturePath(const QString& folder, const QDateTime& time, const QSet<QString>& taken);

// The list caption of a picture: from the last space to the last dot, the
// space included (" 9-5-3" for "2015-3-7 9-5-3.bmp").
QString pictureCaption(const QString& path);

// The picture as BMP bytes.
QByteArray bmpBytes(const QImage& image);

} // namespace wolan::capture
