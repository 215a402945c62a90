#pragma once
// A child that spreads over an ancestor: its origin stays at the ancestor's
// origin wherever the container sits inside it. The forms give control
// positions in the coordinates of the window (or of a tab control) rather
// than of the page that holds them; controls placed on such a canvas use
// those positions as they stand, and the container clips them.
#include <QWidget>

namespace wolan {

class AlignedCanvas : public QWidget {
public:
    // `anchor` must be `container` itself or one of its ancestors.
    AlignedCanvas(QWidget* container, QWidget* anchor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void realign();
    QWidget* m_container;
    QWidget* m_anchor;
};

} // namespace wolan
