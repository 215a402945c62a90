#pragma once
// Puts a new control on a window page: created on its parent, named and set
// at its rectangle, the three steps every page repeats. Kept apart from
// window_layout.h so the layout and its names stay free of widgets.
#include "window/window_layout.h"

#include <QRect>
#include <QWidget>
#include <utility>

namespace wolan {

// A new `W` on `parent` named `name` as it stands, at `rect`; any further
// arguments go to W's constructor ahead of the parent (the caption of a
// label or a button). For the controls whose names carry no layout prefix:
// the dialogs and the template panes, which look the same in both layouts.
template <class W, class... Args>
W* placeNamed(QWidget* parent, const QString& name, const QRect& rect, Args&&... args)
{
    auto* control = new W(std::forward<Args>(args)..., parent);
    control->setObjectName(name);
    control->setGeometry(rect);
    return control;
}

// A new `W` on `parent` named prefixedName(layout, name) at `rect`, the
// further arguments as above.
template <class W, class... Args>
W* place(Layout layout, QWidget* parent, const QString& name, const QRect& rect, Args&&... args)
{
    return placeNamed<W>(parent, prefixedName(layout, name), rect, std::forward<Args>(args)...);
}

} // namespace wolan
