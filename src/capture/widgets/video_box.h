#pragma once
// The video box: shows the source's newest frame scaled to the box, and
// `kConnectingText` while the source is being connected. Repaints come at
// most every `kPreviewIntervalMs`, so a fast device does not keep the
// interface thread busy with frames nobody can see.
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

namespace wolan::capture {

class VideoSource;

inline constexpr int kPreviewIntervalMs = 15;
inline const QString kConnectingText = QStringLiteral("正在连接视频设备…");

class VideoBox : public QWidget {
    Q_OBJECT
public:
    explicit VideoBox(QWidget* parent = nullptr);

    void setSource(VideoSource* source);
    // Frames drawn since the box was made.
    quint64 paintedFrames() const { return m_painted; }
    // What the box says over its black ground ("" while it shows frames or
    // nothing).
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void frameArrived();

    VideoSource* m_source = nullptr;
    QElapsedTimer m_sinceUpdate;
    bool m_updateQueued = false;
    quint64 m_painted = 0;
};

} // namespace wolan::capture
