#pragma once
// A check box whose caption breaks onto a second line where it is wider
// than the room beside the indicator. The organ boxes are 48 pixels wide,
// drawn for captions of two characters a line: "前列腺" shows as "前列" over
// "腺", "右腿血管" as "右腿" over "血管", as the forms intend.
#include <QCheckBox>

namespace wolan {

class WrappingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    WrappingCheckBox(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The whole box answers the mouse, the second line included.
    bool hitButton(const QPoint& pos) const override;
};

} // namespace wolan
