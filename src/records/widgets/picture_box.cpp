/*
 * Keeps the full-size picture and fits it anew at each paint, so resizing the box loses no detail.
 */
#include "records/widgets/picture_box.h"

#include <QPainter>

namespace wolan {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(0xa0, 0xa0, 0xa0));
    // A one-pixel pen draws one pixel beyond the given width and height, hence the -1.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_picture.isNull())
        return;
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    QSize size = m_picture.size();
    // With 400x300 inside, 800x300 is drawn at 400x150; 100x80 stays.
    if (size.width() > inner.width() || size.height() > inner.height())
        size.scale(inner.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(inner.center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}

} // namespace wolan
