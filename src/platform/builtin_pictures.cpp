/*
 * Loads the embedded pictures from their resource paths on each call and keeps none of them here.
 */
#include "platform/builtin_pictures.h"

#include <QFile>

namespace wolan::pictures {

namespace {

// List index and file number agree: "record" with 8 gives record_0 to record_7. A picture that
// cannot be loaded stays in the list as a null pixmap, so later indexes do not shift.
QList<QPixmap> numbered(const QString& stem, int count)
{
    QList<QPixmap> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(QPixmap(QStringLiteral(":/tree/%1_%2.png").arg(stem).arg(i)));
    return list;
}

} // namespace

QByteArray defaultLogoJpeg()
{
    QFile file(QStringLiteral(":/default_logo.jpg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QIcon windowIcon()
{
    return QIcon(QStringLiteral(":/window_icon.png"));
}

QList<QPixmap> recordTreePictures()
{
    return numbered(QStringLiteral("record"), 8);
}

QList<QPixmap> templateTreePictures()
{
    return numbered(QStringLiteral("template"), 6);
}

} // namespace wolan::pictures
