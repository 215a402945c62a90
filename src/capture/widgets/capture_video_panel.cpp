/*
 * Builds the video group and keeps its widgets in step with the capture session. Clicks, the right
 * click on the start/stop button and bar drags become calls on the session; its connectFinished
 * and videoLost signals lead back to showState, which works out title and visibility from
 * connecting(), running() and m_stopped. The capture area goes from the settings into the session
 * in the constructor, from the session to the bars in placeBars, and back to the settings in
 * writeArea when a bar is released. The capture mode is kept in both settings and session, and
 * showMode copies it from the session to the menu and, once attachSettingsPage has made them, to
 * the radio buttons.
 */
#include "capture/widgets/capture_video_panel.h"

#include "capture/widgets/capture_geometry.h"
#include "window/widgets/diagnosis_geometry.h"
#include "window/widgets/hint_line.h"
#include "window/widgets/layout_geometry.h"
#include "capture/widgets/source_dialogs.h"
#include "capture/widgets/video_box.h"
#include "capture/widgets/source_dialogs.h"
#include "capture/widgets/video_box.h"
#include "window/widgets/place_control.h"
#include "window/widgets/user_dialogs.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>

namespace wolan {

using capture::Bar;

namespace {

const QString kStartHint = QStringLiteral(
    "鼠标左键单击<启动/停止>按钮可启动视频采集卡，鼠标右键单击<启动/停止>按钮可关闭视频采集卡。");
const QString kDeviceHint = QStringLiteral("单击<视频设备>按钮可选择视频设备、视频采集端口及视频效果等。");
const QString kFormatHint = QStringLiteral("单击<视频格式>按钮可设置视频图象分辨率、色彩、压缩等。");
const QString kGrabHint = QStringLiteral(
    "单击<采集图像>按钮将当前图象保存到桌面<超声检查图片>文件夹，显示在图片列表框中。右击可选择采集方式。");
const QString kAreaHint = QStringLiteral("单击<采集区域>按钮可设置视频中的截图区域。");
const QString kSettingAreaHint = QStringLiteral(
    "拖动蓝条可设置采集区域（即4根蓝条包围的区域），设置完毕点击<确认设置>按钮将蓝条隐藏。");
const QString kAreaCaption = QStringLiteral("采集区域");
const QString kConfirmCaption = QStringLiteral("确认设置");

// The order is x, width, y, height, not QRect's own: QRect(10, 20, 300, 200) becomes {10, 300, 20,
// 200}.
capture::Area areaOf(const QRect& region)
{
    return {region.x(), region.width(), region.y(), region.height()};
}

} // namespace

// m_layout is a reference into the geometry returned for this layout, so that geometry must
// outlive the panel. Nothing connects here; the first activate() does that.
VideoPanel::VideoPanel(QWidget* canvas, Workstation& ws, HintLine& hints, QObject* parent)
    : QObject(parent), m_ws(ws), m_hints(hints),
      m_session(new capture::CaptureSession(ws.paths.tempBitmap,
                                            captureGeometry(ws.layout).bars.diagnosisCanvas, this)),
      m_layout(captureGeometry(ws.layout).bars)
{
    const Layout layout = ws.layout;
    const CaptureGeometry& g = captureGeometry(layout);

    // Source, area and mode must be in the session before placeBars and showMode run further down,
    // because both read them back from there.
    m_session->setChoice(capture::readSourceChoice(ws.settings->file()));
    m_session->setArea(areaOf(ws.settings->captureRegion()));
    m_session->setCardMode(ws.settings->captureCard());

    m_group = place<QGroupBox>(layout, canvas, QStringLiteral("视频分组框"), diagnosisGeometry(layout).videoGroup,
                               QStringLiteral("视频"));

    // In the other layouts m_backdrop stays null, which is why showState tests it.
    if (layout == Layout::Large) {
        m_backdrop = placeNamed<QLabel>(m_group, QStringLiteral("视频背景标签"), g.backdrop);
        m_backdrop->setStyleSheet(QStringLiteral("background: #202020;"));
    }
    m_box = place<capture::VideoBox>(layout, m_group, QStringLiteral("视频标签"), g.videoBox);
    m_box->setSource(&m_session->source());

    auto button = [&](const QString& name, const QString& caption, const QRect& rect) {
        return place<QPushButton>(layout, m_group, name, rect, caption);
    };
    m_startStop = button(QStringLiteral("启动视频按钮"), QStringLiteral("启动/停止"), g.buttons[0]);
    m_device = button(QStringLiteral("视频设备按钮"), QStringLiteral("视频设备"), g.buttons[1]);
    m_format = button(QStringLiteral("视频格式按钮"), QStringLiteral("视频格式"), g.buttons[2]);
    m_grab = button(QStringLiteral("采集图像按钮"), QStringLiteral("采集图像"), g.buttons[3]);
    m_area = button(QStringLiteral("采集区域按钮"), kAreaCaption, g.buttons[4]);

    m_failedHint = place<QLabel>(layout, m_group, QStringLiteral("无法连接提示标签"), g.failedHint,
                                 QStringLiteral("      无法连接视频设备哦"));
    m_failedHint->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    m_failedReasons = place<QLabel>(layout, m_group, QStringLiteral("无法连接原因标签"), g.failedReasons, kReasons);
    m_failedReasons->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_failedHint->hide();
    m_failedReasons->hide();

    const QString barNames[4] = {QStringLiteral("左标签"), QStringLiteral("右标签"), QStringLiteral("上标签"),
                                 QStringLiteral("下标签")};
    // The index doubles as the Bar value, since eventFilter turns it back with Bar(i). Names,
    // cursors and the enum therefore have to keep one order: left, right, top, bottom.
    for (int i = 0; i < 4; ++i) {
        m_bars[i] = new QLabel(m_group);
        m_bars[i]->setObjectName(prefixedName(layout, barNames[i]));
        m_bars[i]->setStyleSheet(QStringLiteral("background: #0000ff;"));
        m_bars[i]->setCursor(i < 2 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        m_bars[i]->installEventFilter(this);
        m_bars[i]->hide();
    }
    placeBars();

    m_modeMenu = new QMenu(m_group);
    m_modeMenu->setObjectName(QStringLiteral("采集方式右键"));
    m_cardAction = m_modeMenu->addAction(QStringLiteral("通过采集卡取图"));
    m_boxAction = m_modeMenu->addAction(QStringLiteral("通过视频框取图"));
    m_cardAction->setCheckable(true);
    m_boxAction->setCheckable(true);
    // Connected to triggered, which setChecked does not emit, so showMode can set the check marks
    // without coming back here. Clicking the entry that is already checked unchecks it first; the
    // showMode call inside setCardMode checks it again.
    connect(m_cardAction, &QAction::triggered, this, [this] { setCardMode(true); });
    connect(m_boxAction, &QAction::triggered, this, [this] { setCardMode(false); });
    showMode();

    // clicked comes from the left button only. The right click that stops the video is caught by
    // the event filter installed on the next line.
    connect(m_startStop, &QPushButton::clicked, this, [this] { connectVideo(); });
    m_startStop->installEventFilter(this);
    m_grab->installEventFilter(this);
    connect(m_device, &QPushButton::clicked, this, &VideoPanel::openSourceDialog);
    connect(m_format, &QPushButton::clicked, this, &VideoPanel::openFormatDialog);
    connect(m_grab, &QPushButton::clicked, this, &VideoPanel::grabClicked);
    connect(m_area, &QPushButton::clicked, this, &VideoPanel::toggleAreaSetting);
    m_hints.attach(m_startStop, kStartHint);
    m_hints.attach(m_device, kDeviceHint);
    m_hints.attach(m_format, kFormatHint);
    m_hints.attach(m_grab, kGrabHint);
    // Passed as a function because the fitting text depends on whether the bars are being set.
    m_hints.attach(m_area, [this] { return settingArea() ? kSettingAreaHint : kAreaHint; });

    // In box mode the picture comes from the widget, which the session does not know, so it gets
    // grabBox as a callback.
    m_session->setBoxGrabber([this] { return grabBox(); });
    connect(m_session, &capture::CaptureSession::videoLost, this, &VideoPanel::showState);
    connect(m_session, &capture::CaptureSession::connectFinished, this, &VideoPanel::showState);
}

// The bars are children of m_group, not of this object, so a bar still holding the mouse in the
// middle of a drag would keep it after the panel is gone.
VideoPanel::~VideoPanel()
{
    if (m_drag)
        m_bars[int(m_drag->bar())]->releaseMouse();
}

void VideoPanel::activate()
{
    // Only the first activation connects. Later ones must not restart a video the user has
    // stopped.
    if (m_activated)
        return;
    m_activated = true;
    connectVideo();
}

void VideoPanel::connectVideo()
{
    // Cleared before showState runs, so that a connect without result shows as failed and not as
    // stopped by the user.
    m_stopped = false;
    m_session->connectVideo();
    showState();
}

void VideoPanel::stopVideo()
{
    // If the session returns false, m_stopped and the display stay as they are. Otherwise
    // m_stopped is what lets showState tell a wanted stop from a failure, as running() is false in
    // both cases.
    if (!m_session->stopVideo())
        return;
    m_stopped = true;
    showState();
}

void VideoPanel::shutdown()
{
    // The drag is reset after the mouse is released, so the destructor does not release it a
    // second time.
    if (m_drag) {
        m_bars[int(m_drag->bar())]->releaseMouse();
        m_drag.reset();
    }
    m_session->disconnectVideo();
}

void VideoPanel::showState()
{
    // While connecting the box says so and the caption keeps telling the
    // last outcome until the new one is known.
    const bool connecting = m_session->connecting();
    const bool running = m_session->running();
    // Failed is what remains when the video neither runs, nor is being connected, nor was stopped
    // on purpose. With running false and m_stopped false, it is false while connecting and turns
    // true once connecting() ends without a picture.
    const bool failed = !running && !m_stopped && !connecting;
    if (!connecting)
        m_group->setTitle(running ? QStringLiteral("视频") : m_stopped ? QStringLiteral("视频已停止")
                                                                     : QStringLiteral("视频未启动"));
    m_box->setVisible(!failed);
    if (m_backdrop)
        m_backdrop->setVisible(!failed);
    for (QPushButton* b : {m_format, m_grab, m_area})
        b->setVisible(running);
    // Without a device that answers, the source can still be chosen (the
    // built-in test pattern among others).
    m_device->setVisible(running || failed);
    m_failedHint->setVisible(failed);
    m_failedReasons->setVisible(failed);
    // Losing or stopping the video also ends the area setting. Restoring the caption is what ends
    // it, since settingArea() reads nothing else.
    if (!running && settingArea()) {
        // The bars go with the video.
        m_area->setText(kAreaCaption);
        for (QLabel* bar : m_bars)
            bar->hide();
    }
    m_box->update();
}

// Reached from the menu and from the radio buttons. showMode comes last because it reads the mode
// back from the session, so the place that was not clicked follows the one that was.
void VideoPanel::setCardMode(bool card)
{
    m_ws.settings->setCaptureCard(card);
    m_session->setCardMode(card);
    showMode();
}

void VideoPanel::showMode()
{
    const bool card = m_session->cardMode();
    m_cardAction->setChecked(card);
    m_boxAction->setChecked(!card);
    // The radio buttons are null until attachSettingsPage has run. Without the blockers, a changed
    // check would emit toggled and run setCardMode a second time for the same switch.
    if (m_cardRadio) {
        const QSignalBlocker a(m_cardRadio);
        const QSignalBlocker b(m_boxRadio);
        m_cardRadio->setChecked(card);
        m_boxRadio->setChecked(!card);
    }
}

void VideoPanel::attachSettingsPage(QWidget* settingsPage)
{
    const Layout layout = m_ws.layout;
    auto* group = place<QGroupBox>(layout, settingsPage, QStringLiteral("取图方式分组框"), captureGeometry(layout).modeGroup,
                                   QStringLiteral("取图方式"));
    const int rowTop = layout == Layout::Small ? 18 : 22;
    // For a group 300 wide, half is 150: the first button spans 12 to 146 and the second 154 to
    // 288, which leaves 12 free at both edges.
    const int half = group->width() / 2;
    m_cardRadio = place<QRadioButton>(layout, group, QStringLiteral("采集卡取图单选框"), QRect(12, rowTop, half - 16, 22),
                                      QStringLiteral("通过采集卡取图"));
    m_boxRadio = place<QRadioButton>(layout, group, QStringLiteral("视频框取图单选框"),
                                     QRect(half + 4, rowTop, half - 16, 22), QStringLiteral("通过视频框取图"));
    showMode();
    // One switch makes both buttons emit toggled, one with true and one with false. Acting on true
    // alone gives a single setCardMode call.
    connect(m_cardRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setCardMode(true);
    });
    connect(m_boxRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setCardMode(false);
    });
}

// The button's caption is the state itself, with no separate flag. Code that starts or ends the
// setting has to change the caption, and the two captions must stay different.
bool VideoPanel::settingArea() const
{
    return m_area->text() == kConfirmCaption;
}

void VideoPanel::toggleAreaSetting()
{
    // Starting needs a running video; ending does not.
    if (!settingArea()) {
        if (!m_session->running()) {
            UserDialogs::current().message(m_group->window(), QStringLiteral("提示："),
                                           QStringLiteral("显示视频后才能设置采集区域"),
                                           UserDialogs::Icon::Information);
            return;
        }
        m_area->setText(kConfirmCaption);
        // Placed before they are shown, so the bars appear at the session's present area, then
        // raised above the other widgets of the group.
        placeBars();
        for (QLabel* bar : m_bars) {
            bar->show();
            bar->raise();
        }
        m_hints.setHint(kSettingAreaHint);
        return;
    }
    // Confirming only hides the bars. The area was already stored by writeArea at each release.
    m_area->setText(kAreaCaption);
    for (QLabel* bar : m_bars)
        bar->hide();
    m_hints.setHint(QString());
}

// barRect takes the whole area, so all four bars are placed again even when only one was dragged.
void VideoPanel::placeBars()
{
    for (Bar bar : {Bar::Left, Bar::Right, Bar::Top, Bar::Bottom})
        m_bars[int(bar)]->setGeometry(capture::barRect(bar, m_session->area(), m_layout));
}

void VideoPanel::writeArea(Bar bar)
{
    const capture::Area& a = m_session->area();
    // Only the edges the bar moved are written.
    using Key = WorkstationSettings::Key;
    WorkstationSettings& settings = *m_ws.settings;
    // The left bar changes the start and with it the width; the right bar changes the width only.
    // Going from left 100, width 400 to left 120, width 380 writes both numbers, while a right bar
    // that ends at width 380 writes just that one. Top and bottom work the same way with the
    // height.
    if (bar == Bar::Left)
        settings.setNumber(Key::CaptureLeft, a.left);
    if (bar == Bar::Left || bar == Bar::Right)
        settings.setNumber(Key::CaptureWidth, a.width);
    if (bar == Bar::Top)
        settings.setNumber(Key::CaptureTop, a.top);
    if (bar == Bar::Top || bar == Bar::Bottom)
        settings.setNumber(Key::CaptureHeight, a.height);
}

// Serves the start/stop button, the grab button and the four bars. Returning true keeps the event
// from the widget; what is not handled goes on, so left clicks still reach the buttons.
bool VideoPanel::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_startStop && type == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        stopVideo();
        return true;
    }
    if (watched == m_grab && type == QEvent::ContextMenu) {
        m_modeMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    for (int i = 0; i < 4; ++i) {
        if (watched != m_bars[i])
            continue;
        // The cast is made before the event type is known, so mouse may be used only after a test
        // for a mouse type, as in each condition below.
        auto* mouse = static_cast<QMouseEvent*>(event);
        const Bar bar = Bar(i);
        const bool vertical = bar == Bar::Left || bar == Bar::Right;
        // Global positions are used because the bar moves under the pointer during the drag, and a
        // position relative to the bar would shift along with it.
        auto along = [vertical](const QMouseEvent* e) {
            return vertical ? int(e->globalPosition().x()) : int(e->globalPosition().y());
        };
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // The drag starts from the area as it is at the press. Afterwards moveTo is given the
            // pointer's absolute position, not a step since the last event.
            m_drag.emplace(bar, m_session->area(), m_layout, along(mouse));
            // Moves outside the bar and the window still reach it.
            m_bars[i]->grabMouse();
            return true;
        }
        // Moving updates only the session and the bars. Writing the settings and recomputing wait
        // for the release, so they happen once per drag.
        if (type == QEvent::MouseMove && m_drag && m_drag->bar() == bar) {
            m_session->setArea(m_drag->moveTo(along(mouse)));
            placeBars();
            return true;
        }
        // The last position goes into the session first, because writeArea reads the area from
        // there.
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && m_drag && m_drag->bar() == bar) {
            m_session->setArea(m_drag->moveTo(along(mouse)));
            placeBars();
            m_drag.reset();
            writeArea(bar);
            m_session->recompute();
            m_bars[i]->releaseMouse();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QImage VideoPanel::grabBox() const
{
    // What the screen shows inside the box; when the platform cannot read
    // the screen (no window system), the box draws itself.
    QWidget* top = m_box->window();
    QScreen* screen = top->screen();
    // windowHandle() is null until the top-level window has a native window, and then there is
    // nothing on the screen to read.
    if (screen && top->windowHandle()) {
        const QPoint origin = m_box->mapTo(top, QPoint(0, 0));
        QPixmap shot = screen->grabWindow(top->winId(), origin.x(), origin.y(), m_box->width(), m_box->height());
        // A shot of another pixel size is not used. On a screen scaled by 1.5, a 400x300 box can
        // come back as 600x450, and then the box draws itself below.
        if (!shot.isNull() && shot.size() == m_box->size())
            return shot.toImage();
    }
    return m_box->grab().toImage();
}

void VideoPanel::applyChoice(const capture::SourceChoice& choice)
{
    capture::writeSourceChoice(m_ws.settings->file(), choice);
    // Taken before m_stopped is cleared; otherwise a video the user had stopped would count as
    // failed and be connected below.
    const bool failed = !m_session->running() && !m_session->connecting() && !m_stopped;
    m_stopped = false;
    // A source chosen after a failed connect is tried at once.
    if (!m_session->setChoice(choice) && failed)
        m_session->connectVideo();
    // The new source runs at once (when the video ran); the card mode's
    // raw size follows its frames.
    showState();
}

// Choices are applied through applyChoice while exec() is still running, so the source may already
// be another one when the dialog closes.
void VideoPanel::openSourceDialog()
{
    capture::SourceDialog dialog(m_session->choice(), m_session->source().devicePath(), m_group->window());
    connect(&dialog, &capture::SourceDialog::choiceChanged, this, &VideoPanel::applyChoice);
    dialog.exec();
    // In card mode the frame size of the source now running is probed first, as recompute follows
    // it. This is done once after closing, not for each choice tried.
    if (m_session->running() && m_session->cardMode()) {
        m_session->probeFrameSize();
        m_session->recompute();
    }
}

void VideoPanel::openFormatDialog()
{
    capture::FormatDialog dialog(m_session->choice(), m_session->source().devicePath(), m_group->window());
    connect(&dialog, &capture::FormatDialog::choiceChanged, this, &VideoPanel::applyChoice);
    dialog.exec();
    // A new format can bring another resolution, so the same probe and recompute follow here.
    if (m_session->running() && m_session->cardMode()) {
        m_session->probeFrameSize();
        m_session->recompute();
    }
}

} // namespace wolan
