#pragma once
// The one-line hint at the top of the main window. A text is written only
// when it differs from the one shown, so moving the pointer within one
// control does not redraw the line. Controls register the hint they show
// while the pointer is over them.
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

signals:
    // Emitted each time the label is actually rewritten.
    void written(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_label;
    QHash<QObject*, std::function<QString()>> m_hints;
};

} // namespace wolan
