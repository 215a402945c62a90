#pragma once
// The one-line hint at the top of the main window. A text is written only
// when it differs from the one shown, so moving the pointer within one
// control does not redraw the line. Controls register the hint they show
// while the pointer is over them. Where registered controls lie one inside
// another (a page and its boxes), the innermost one under the pointer has
// the say: a mouse move that a box passes on to its page does not replace
// the box's hint with the page's.
#include <QLabel>
#include <QObject>
#include <functional>

namespace wolan {

class HintLine : public QObject {
    Q_OBJECT
public:
    explicit HintLine(QLabel* label, QObject* parent = nullptr);

    void setHint(const QString& text);
    QString text() const;

    // Shows `hint()` whenever the pointer enters or moves over `control`.
    // An empty text clears the line.
    void attach(QWidget* control, std::function<QString()> hint);
    void attach(QWidget* control, const QString& hint);
    // The pointer over `control` leaves the line as it is: the control has
    // no hint of its own, and the page behind it does not clear the line.
    void keep(QWidget* control);

signals:
    // Emitted each time the label is actually rewritten.
    void written(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void remember(QWidget* control, std::function<QString()> hint);
    // A registered control inside `control` lies under `pos`.
    bool overInnerControl(QWidget* control, QPoint pos) const;

    QLabel* m_label;
    // An empty function: the control keeps the line as it is.
    QHash<QObject*, std::function<QString()>> m_hints;
};

} // namespace wolan
