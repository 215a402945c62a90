#pragma once
// The window's two layouts and the object-name prefix that tells their
// controls apart. Every window part, from the shell to the record, search
// and help pages and the organ catalogue, names its controls through here,
// so the 小/大 rule is written once.
#include <QString>

namespace wolan {

// The small window is for screens below 900 pixels; the values are the ones
// the settings and the forms have always used.
enum class Layout { Small = 1, Large = 2 };

// "小" for the small layout, "大" for the large one.
inline QString layoutPrefix(Layout layout)
{
    return layout == Layout::Small ? QStringLiteral("小") : QStringLiteral("大");
}

// A control's objectName in the layout: the prefix and the shared name.
inline QString prefixedName(Layout layout, const QString& name)
{
    return layoutPrefix(layout) + name;
}

} // namespace wolan
