#include "window/widgets/hint_line.h"

#include <QEvent>
#include <QSinglePointEvent>
#include <QWidget>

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

void HintLine::remember(QWidget* control, std::function<QString()> hint)
{
    m_hints.insert(control, std::move(hint));
    connect(control, &QObject::destroyed, this, [this](QObject* gone) { m_hints.remove(gone); });
}

void HintLine::attach(QWidget* control, std::function<QString()> hint)
{
    remember(control, std::move(hint));
    control->setMouseTracking(true);
    control->installEventFilter(this);
}

void HintLine::attach(QWidget* control, const QString& hint)
{
    attach(control, [hint] { return hint; });
}

void HintLine::keep(QWidget* control)
{
    remember(control, {});
}

bool HintLine::overInnerControl(QWidget* control, QPoint pos) const
{
    for (QWidget* w = control->childAt(pos); w && w != control; w = w->parentWidget()) {
        if (m_hints.contains(w))
            return true;
    }
    return false;
}

bool HintLine::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove
        || event->type() == QEvent::HoverMove) {
        const auto it = m_hints.constFind(watched);
        const auto* point = event->isSinglePointEvent() ? static_cast<const QSinglePointEvent*>(event) : nullptr;
        if (it != m_hints.constEnd() && *it
            && !(point && overInnerControl(static_cast<QWidget*>(watched), point->position().toPoint())))
            setHint((*it)());
    }
    return QObject::eventFilter(watched, event);
}

} // namespace wolan
