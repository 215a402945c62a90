#pragma once
// The video group of the diagnosis page: the video box with its buttons,
// the labels of a failed connect, the four blue bars of the capture area,
// the capture-mode menu "采集方式右键" and the settings page's two mode
// radio buttons. The state lives in the capture session; this panel shows
// it and turns clicks and drags into its operations.
#include "window/widgets/workstation.h"
#include "capture/capture_area.h"
#include "capture/capture_session.h"

#include <QObject>
#include <QPoint>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QWidget;

namespace wolan {

class HintLine;
namespace capture { class VideoBox; }

class VideoPanel : public QObject {
    Q_OBJECT
public:
    static inline const QString kReasons = QStringLiteral(
        "\r\n    1、您的视频设备没有安装驱动程序？\r\n\r\n    2、您的视频设备没有连接到电脑？或者接触不良？\r\n\r\n"
        "    3、其他软件正占用视频设备？请关闭其他工作站软件。\r\n\r\n    4、您还没有视频设备？");

    VideoPanel(QWidget* canvas, Workstation& workstation, HintLine& hints, QObject* parent = nullptr);
    ~VideoPanel() override;

    capture::CaptureSession& session() { return *m_session; }
    QGroupBox* group() const { return m_group; }
    capture::VideoBox* videoBox() const { return m_box; }
    QMenu* modeMenu() const { return m_modeMenu; }
    QLabel* bar(capture::Bar bar) const { return m_bars[int(bar)]; }

    // The window's first activation: the video box gets its source and the
    // video is connected.
    void activate();
    // Left click on "启动/停止": starts connecting and returns; the group
    // shows the outcome when it comes. Right click: stop.
    void connectVideo();
    void stopVideo();
    // Shutdown: the device is released.
    void shutdown();

    // From the radio buttons or the menu: writes `cjfs`, shows the mode in
    // both places, then probes or sets the raw size and recomputes.
    void setCardMode(bool card);
    // "采集区域" / "确认设置".
    void toggleAreaSetting();
    bool settingArea() const;

    // The two radio buttons on the settings page.
    void attachSettingsPage(QWidget* settingsPage);

    // The capture area as it is shown; the settings are written on release.
    void placeBars();

    // The source and format dialogs ("视频设备", "视频格式").
    void openSourceDialog();
    void openFormatDialog();

signals:
    // "采集图像" clicked.
    void grabClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showState();
    void applyChoice(const capture::SourceChoice& choice);
    void showMode();
    void writeArea(capture::Bar bar);
    QImage grabBox() const;

    Workstation& m_ws;
    HintLine& m_hints;
    capture::CaptureSession* m_session = nullptr;
    const capture::BarLayout& m_layout;
    QGroupBox* m_group = nullptr;
    capture::VideoBox* m_box = nullptr;
    QLabel* m_backdrop = nullptr;
    QPushButton* m_startStop = nullptr;
    QPushButton* m_device = nullptr;
    QPushButton* m_format = nullptr;
    QPushButton* m_grab = nullptr;
    QPushButton* m_area = nullptr;
    QLabel* m_failedHint = nullptr;
    QLabel* m_failedReasons = nullptr;
    QLabel* m_bars[4] = {};
    QMenu* m_modeMenu = nullptr;
    QAction* m_cardAction = nullptr;
    QAction* m_boxAction = nullptr;
    QRadioButton* m_cardRadio = nullptr;
    QRadioButton* m_boxRadio = nullptr;
    std::optional<capture::BarDrag> m_drag;
    bool m_activated = false;
    bool m_stopped = false;
};

} // namespace wolan
