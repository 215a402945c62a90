#pragma once
// Puts a new control on a window page: created on its parent, named for the
// layout and set at its rectangle, the three steps every page repeats. Kept
// apart from window_layout.h so the layout and its names stay free of widgets.
#include "platform/window_layout.h"

#include <QRect>
#include <QWidget>
#include <utility>

namespace wolan {

// A new `W` on `parent` named prefixedName(layout, name) at `rect`; any
// further arguments go to W's constructor ahead of the parent (the caption
// of a label or a button).
template <class W, class... Args>
W* place(Layout layout, QWidget* parent, const QString& name, const QRect& rect, Args&&... args)
{
    auto* control = new W(std::forward<Args>(args)..., parent);
    control->setObjectName(prefixedName(layout, name));
    control->setGeometry(rect);
    return control;
}

} // namespace wolan
