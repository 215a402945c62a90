#pragma once
// A white box showing one picture centred and scaled down to fit with its
// proportions kept (never enlarged beyond the box).
#include <QImage>
#include <QWidget>

namespace wolan {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    void clear() { setPicture(QImage()); }
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

} // namespace wolan
