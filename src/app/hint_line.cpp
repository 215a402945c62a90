/*
 * Shows a control's hint in one shared label while the pointer is over it, calling the hint's
 * function at each event so the text can follow the current state.
 */
#include "app/hint_line.h"

#include <QEvent>

namespace wolan {

HintLine::HintLine(QLabel* label, QObject* parent) : QObject(parent), m_label(label) {}

void HintLine::setHint(const QString& text)
{
    if (m_label->text() == text)
        return;
    m_label->setText(text);
    emit written(text);
}

QString HintLine::text() const
{
    return m_label->text();
}

void HintLine::attach(QWidget* control, std::function<QString()> hint)
{
    m_hints.insert(control, std::move(hint));
    // Without tracking, a widget gets move events only while a mouse button is held.
    control->setMouseTracking(true);
    control->installEventFilter(this);
    // Removes the entry with its control, so no key outlives its object.
    connect(control, &QObject::destroyed, this, [this](QObject* gone) { m_hints.remove(gone); });
}

void HintLine::attach(QWidget* control, const QString& hint)
{
    attach(control, [hint] { return hint; });
}

bool HintLine::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove
        || event->type() == QEvent::HoverMove) {
        const auto it = m_hints.constFind(watched);
        if (it != m_hints.constEnd())
            setHint((*it)());
    }
    return QObject::eventFilter(watched, event);
}

} // namespace wolan
