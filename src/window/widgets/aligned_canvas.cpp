#include "window/widgets/aligned_canvas.h"

#include <QEvent>

namespace wolan {

AlignedCanvas::AlignedCanvas(QWidget* container, QWidget* anchor)
    : QWidget(container), m_container(container), m_anchor(anchor)
{
    setAttribute(Qt::WA_NoSystemBackground);
    // The container moves when the tab control above it lays itself out.
    for (QWidget* w = container; w && w != anchor; w = w->parentWidget())
        w->installEventFilter(this);
    realign();
}

bool AlignedCanvas::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)
        realign();
    return QWidget::eventFilter(watched, event);
}

void AlignedCanvas::realign()
{
    const QPoint offset = m_container == m_anchor ? QPoint() : m_container->mapTo(m_anchor, QPoint(0, 0));
    setGeometry(QRect(-offset, m_anchor->size()));
}

} // namespace wolan
