/*
 * Keeps paths and thumbnails in two parallel lists that change together, so one index serves both.
 * A thumbnail is made once, on append, at the size given to the constructor.
 */
#include "capture/picture_list.h"

#include "platform/folders.h"

#include <QPainter>

namespace wolan::capture {

QImage thumbnail(const QImage& picture, QSize size)
{
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    if (picture.isNull())
        return canvas;
    QSize drawn = picture.size();
    // For a 100x100 thumbnail, 720x576 becomes 100x80, while 80x60 stays as it is.
    if (drawn.width() > size.width() || drawn.height() > size.height())
        drawn = drawn.scaled(size, Qt::KeepAspectRatio);
    // A very long picture can round to nothing on its short side: 5000x10 in 100x100 gives height
    // 0, raised here to 1.
    drawn = drawn.expandedTo(QSize(1, 1));
    const QRect target(QPoint((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    return canvas;
}

void PictureList::append(const QString& path, const QImage& picture)
{
    m_paths << path;
    m_thumbnails << thumbnail(picture, m_thumbnailSize);
}

void PictureList::removeAt(int index, bool deleteFile)
{
    // An index out of range is ignored, so no file is deleted for it either.
    if (index < 0 || index >= count())
        return;
    if (deleteFile)
        folders::removeIfExists(m_paths[index]);
    m_paths.removeAt(index);
    m_thumbnails.removeAt(index);
}

void PictureList::clear(bool deleteFiles)
{
    if (deleteFiles) {
        for (const QString& path : m_paths)
            folders::removeIfExists(path);
    }
    m_paths.clear();
    m_thumbnails.clear();
}

} // namespace wolan::capture
