/*
 * Runs the picture side of the diagnosis page: grabbed frames become files and list items, and
 * pictures dragged from the list or dropped as files land on the diagnosis canvas. A grab takes a
 * frame from the session, picks an unused path, queues the file with the session's writer and then
 * adds the thumbnail, so an item can be listed before its file exists. For that reason each read
 * or deletion of a picture file first waits for the writer. Widget row i must stay equal to item i
 * of m_list, since menus, double clicks and drags turn a row into a path. Mouse and drop events
 * reach the panel through an event filter on the list's viewport and on the canvas.
 */
#include "capture/widgets/capture_picture_panel.h"

#include "window/widgets/diagnosis_geometry.h"
#include "window/widgets/hint_line.h"
#include "capture/picture_decode.h"
#include "capture/picture_folder.h"
#include "window/widgets/place_control.h"
#include "window/widgets/user_dialogs.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

namespace wolan {

namespace {

const QString kListHint = QStringLiteral(
    "图片列表中的图片可以直接拖放到诊断图片框中。双击图片列表框中某图片，可展开查看该图片。");
const QString kCanvasHint = QStringLiteral(
    "诊断图片为一幅时双击可清除，诊断图片为两幅时，其中一幅图片被双击，可将其清除。");
const QString kClearKeepHint = QStringLiteral(
    "点击<清空不删除图片>按钮可清空图片列表项目但不册除桌面<超声检查图片>文件夹中的相应图片文件。");
const QString kClearDeleteHint = QStringLiteral(
    "点击<清空且删除图片>按钮可清空图片列表项目同时册除桌面<超声检查图片>文件夹中的相应图片文件。");
const QString kAfterGrabHint = QStringLiteral("如果对所采集的图像位置不满意，可点击<采集区域>按钮重新设置。");
constexpr int kPictureViewerHeader = 31;

// The viewer window "图片": a caption label, a close button and the picture
// below a 31-pixel header.
class PictureViewer : public QWidget {
public:
    // The window has no parent and no system frame, so the label and the button stand in for a
    // title bar, and the panel's destructor has to delete it.
    PictureViewer() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setObjectName(QStringLiteral("图片"));
        setWindowTitle(QStringLiteral("图片"));
        // Closing destroys the window, so the next picture viewed after that gets a new one; while
        // it stays open, viewItem loads into the same window.
        setAttribute(Qt::WA_DeleteOnClose);
        auto* caption = new QLabel(QStringLiteral("查看图片"), this);
        caption->setObjectName(QStringLiteral("查看图片标签"));
        caption->move(8, 4);
        m_close = new QToolButton(this);
        m_close->setObjectName(QStringLiteral("关闭按钮"));
        m_close->setText(QStringLiteral("×"));
        m_close->resize(22, 22);
        connect(m_close, &QToolButton::clicked, this, &QWidget::close);
        m_picture = new QLabel(this);
        m_picture->setObjectName(QStringLiteral("图片框"));
        m_picture->move(0, kPictureViewerHeader);
    }

    // Can be called again on an open viewer to replace its picture. Bytes that cannot be read or
    // decoded give a null image, and the window shrinks to 200 by 31 pixels, the bare header.
    void load(const QString& path)
    {
        const QImage image = capture::decodePicture(capture::readPictureFile(path));
        const QSize size = image.isNull() ? QSize(200, 0) : image.size();
        m_picture->resize(size);
        m_picture->setPixmap(QPixmap::fromImage(image));
        // At least 60 pixels wide, so that a very narrow picture still leaves room for the close
        // button: at 60 it starts at x 34 and ends at 56. The button is placed after the resize
        // because its position comes from the new width.
        resize(std::max(size.width(), 60), size.height() + kPictureViewerHeader);
        m_close->move(width() - 26, 4);
        show();
        raise();
        activateWindow();
    }

private:
    QToolButton* m_close;
    QLabel* m_picture;
};

} // namespace

PicturePanel::PicturePanel(QWidget* canvas, Workstation& ws, HintLine& hints, capture::CaptureSession& session,
                           QObject* parent)
    : QObject(parent), m_ws(ws), m_hints(hints), m_session(session),
      m_list(ws.layout == Layout::Small ? QSize(64, 64) : QSize(75, 75))
{
    const Layout layout = ws.layout;
    const DiagnosisGeometry& g = diagnosisGeometry(layout);

    m_listWidget = place<QListWidget>(layout, canvas, QStringLiteral("截图超级列表框"), g.pictureList);
    m_listWidget->setViewMode(QListView::IconMode);
    m_listWidget->setMovement(QListView::Static);
    m_listWidget->setResizeMode(QListView::Adjust);
    m_listWidget->setFlow(QListView::LeftToRight);
    m_listWidget->setWrapping(true);
    // Qt's own item dragging is off because listEvent follows the mouse itself, from press to
    // release.
    m_listWidget->setDragEnabled(false);
    m_listWidget->setIconSize(m_list.thumbnailSize());
    m_listWidget->setSpacing(2);
    m_listWidget->setContextMenuPolicy(Qt::NoContextMenu);
    // A list view receives its mouse events on the viewport, so a filter on the list widget itself
    // would miss the presses and moves.
    m_listWidget->viewport()->installEventFilter(this);
    // The list's hint comes when an item is chosen and stays while the
    // pointer moves over the list, until another control's hint replaces it.
    m_hints.keep(m_listWidget);
    m_hints.keep(m_listWidget->viewport());
    connect(m_listWidget, &QListWidget::currentRowChanged, this, [this] { m_hints.setHint(kListHint); });
    connect(m_listWidget, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { viewItem(m_listWidget->row(item)); });

    m_listMenu = new QMenu(m_listWidget);
    m_listMenu->setObjectName(QStringLiteral("图片列表右键"));
    connect(m_listMenu->addAction(QStringLiteral("查看图片")), &QAction::triggered, this,
            [this] { viewItem(m_listWidget->currentRow()); });
    connect(m_listMenu->addAction(QStringLiteral("打开方式")), &QAction::triggered, this,
            [this] { openItemWith(m_listWidget->currentRow()); });
    m_listMenu->addSeparator();
    connect(m_listMenu->addAction(QStringLiteral("删此项不删文件")), &QAction::triggered, this,
            [this] { removeItem(m_listWidget->currentRow(), false); });
    connect(m_listMenu->addAction(QStringLiteral("删此项且删文件")), &QAction::triggered, this,
            [this] { removeItem(m_listWidget->currentRow(), true); });
    // Returns the keyboard focus to the list once the menu closes, with or without a choice.
    connect(m_listMenu, &QMenu::aboutToHide, this, [this] { m_listWidget->setFocus(); });

    auto* keep = place<QPushButton>(layout, canvas, QStringLiteral("清空不删除按钮"), g.clearKeepButton,
                                    QStringLiteral(" 清空不删除图片"));
    auto* remove = place<QPushButton>(layout, canvas, QStringLiteral("清空且删除按钮"), g.clearDeleteButton,
                                      QStringLiteral(" 清空且删除图片"));
    connect(keep, &QPushButton::clicked, this, [this] { clearList(false); });
    connect(remove, &QPushButton::clicked, this, [this] { clearList(true); });
    m_hints.attach(keep, kClearKeepHint);
    m_hints.attach(remove, kClearDeleteHint);

    m_canvas = place<QLabel>(layout, canvas, QStringLiteral("诊断画板"), g.diagnosisCanvas);
    m_canvas->setAlignment(Qt::AlignCenter);
    m_canvas->setAutoFillBackground(true);
    m_canvas->setStyleSheet(QStringLiteral("background: white;"));
    // Without this no drag or drop event would reach canvasEvent.
    m_canvas->setAcceptDrops(true);
    m_canvas->installEventFilter(this);
    m_hints.attach(m_canvas, kCanvasHint);
    m_canvasMenu = new QMenu(m_canvas);
    m_canvasMenu->setObjectName(QStringLiteral("诊断图片框右键"));
    connect(m_canvasMenu->addAction(QStringLiteral("清空图片")), &QAction::triggered, this, [this] {
        m_pictures.clear();
        showPictures();
    });

    // The sizes already known are applied by hand, since the signal tells only of later changes.
    resizeCanvases(m_session.canvasSizes());
    connect(&m_session, &capture::CaptureSession::canvasSizesChanged, this, &PicturePanel::resizeCanvases);
}

PicturePanel::~PicturePanel()
{
    // Destroyed in the middle of a drag, the panel must give the mouse back, or the viewport would
    // go on receiving all mouse input.
    if (m_following)
        m_listWidget->viewport()->releaseMouse();
    // Pictures still queued are written when the session's writer goes.
    delete m_viewer.data();
}

void PicturePanel::resizeCanvases(const capture::CanvasSizes& sizes)
{
    m_pictures.setCanvasSizes(sizes.composition, sizes.merge);
    showPictures();
}

// The middle in the coordinates of the canvas's parent, which is what putPicture compares with. A
// canvas at x 100 and 301 wide gives 250; a pointer at exactly 250 counts as left.
int PicturePanel::canvasMiddle() const
{
    const QRect g = m_canvas->geometry();
    return g.x() + g.width() / 2;
}

void PicturePanel::showPictures()
{
    const QImage& shown = m_pictures.shown();
    if (shown.isNull()) {
        m_canvas->clear();
        return;
    }
    // Centred and scaled down to fit, proportions kept.
    QImage fitted = shown;
    // Scales when either side is too large: a picture of 800 by 300 on a canvas of 400 by 300 is
    // shown at 400 by 150. Smaller pictures keep their size, and the scaling touches just the copy
    // on screen, not what m_pictures holds.
    if (shown.width() > m_canvas->width() || shown.height() > m_canvas->height())
        fitted = shown.scaled(m_canvas->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_canvas->setPixmap(QPixmap::fromImage(fitted));
}

// Shared by both kinds of grab. Fills `picture` and returns the path its file will have; an empty
// path means no frame was to be had, and nothing was queued.
QString PicturePanel::takeFramePath(QImage& picture)
{
    picture = m_session.takeFrame();
    if (picture.isNull())
        return {};
    const QString folder = capture::pictureFolder(m_ws.desktopDir);
    // Both sets are needed. Pending paths cover files not on disk yet, even if their item has left
    // the list; listed paths keep two items from sharing one file when a listed file was deleted
    // elsewhere.
    QSet<QString> taken = m_session.writer().pending();
    for (const QString& p : m_list.paths())
        taken.insert(p);
    const QString path = capture::newPicturePath(folder, QDateTime::currentDateTime(), taken);
    // The folder goes along with the job, so the worker creates it when missing and the grab does
    // not wait for the disk.
    m_session.writer().write(path, picture, folder);
    return path;
}

void PicturePanel::grab(bool fromButton)
{
    if (!m_session.running())
        return;
    QImage picture;
    const QString path = takeFramePath(picture);
    if (path.isEmpty())
        return;
    addToList(path, picture);
    if (fromButton)
        m_hints.setHint(kAfterGrabHint);
}

void PicturePanel::grabIntoDiagnosis()
{
    if (!m_session.running())
        return;
    QImage picture;
    const QString path = takeFramePath(picture);
    if (path.isEmpty())
        return;
    // The bytes are encoded from the picture in memory, so this need not wait for the file just
    // queued.
    m_pictures.setCurrent(picture, capture::bmpBytes(picture));
    showPictures();
    addToList(path, picture);
    m_hints.setHint(kAfterGrabHint);
}

// The list is extended first, because the icon is its newest thumbnail; appending to both at the
// end keeps the row numbers equal.
void PicturePanel::addToList(const QString& path, const QImage& picture)
{
    m_list.append(path, picture);
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(m_list.thumbnails().last())),
                                     capture::pictureCaption(path));
    m_listWidget->addItem(item);
}

void PicturePanel::rebuildList()
{
    // Clearing the widget changes its current row, which would bring up the list's hint if signals
    // were not blocked. Afterwards no row is current, and the index checks of the menu actions
    // turn the resulting -1 away.
    const QSignalBlocker block(m_listWidget);
    m_listWidget->clear();
    for (int i = 0; i < m_list.count(); ++i) {
        m_listWidget->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(m_list.thumbnails()[i])),
                                                  capture::pictureCaption(m_list.paths()[i])));
    }
}

// With `firstOnly` the previous picture goes and the current one is kept in memory although the
// canvas turns blank.
void PicturePanel::clearPictures(bool firstOnly)
{
    if (firstOnly)
        m_pictures.clearFirst();
    else
        m_pictures.clear();
    showPictures();
}

// `windowX` is in the coordinates of the canvas's parent, not relative to the canvas, unlike the x
// that removeAt takes.
void PicturePanel::putPicture(const QByteArray& bytes, int windowX)
{
    m_pictures.put(bytes, windowX > canvasMiddle());
    showPictures();
}

void PicturePanel::removeAt(int canvasX)
{
    m_pictures.removeAt(canvasX, m_canvas->width());
    showPictures();
}

void PicturePanel::viewItem(int index)
{
    if (index < 0 || index >= m_list.count())
        return;
    const QString path = m_list.paths()[index];
    // A picture viewed right after its grab may still be in the queue; without the wait the viewer
    // would find a missing or partial file.
    m_session.writer().waitFor(path);
    if (!m_viewer) {
        auto* viewer = new PictureViewer;
        viewer->move(0, 0);
        m_viewer = viewer;
    }
    static_cast<PictureViewer*>(m_viewer.data())->load(path);
}

void PicturePanel::openItemWith(int index)
{
    if (index < 0 || index >= m_list.count())
        return;
    const QString program = UserDialogs::current().openFileName(
        m_listWidget->window(), QStringLiteral("选择程序"), QStringLiteral("/usr/bin"), QStringLiteral("程序（*）|*"));
    if (program.isEmpty())
        return;
    const QString path = m_list.paths()[index];
    // The other program reads the file on its own and cannot wait for the writer, so the file must
    // be complete before it starts.
    m_session.writer().waitFor(path);
    // No shell: the path (which holds a space) is one argument.
    QProcess::startDetached(program, {path});
}

void PicturePanel::removeItem(int index, bool deleteFile)
{
    if (index < 0 || index >= m_list.count())
        return;
    // Deleting before the queued write is done would let the writer create the file again. When
    // the file is kept, the write can simply go on.
    if (deleteFile)
        m_session.writer().waitFor(m_list.paths()[index]);
    m_list.removeAt(index, deleteFile);
    rebuildList();
}

void PicturePanel::clearList(bool deleteFiles)
{
    // Waits for the whole queue for the same reason as removeItem: a write finishing after the
    // deletion would leave a file behind.
    if (deleteFiles)
        m_session.writer().waitAll();
    m_list.clear(deleteFiles);
    const QSignalBlocker block(m_listWidget);
    m_listWidget->clear();
}

// True means the event was used up here and the widget does not see it; false lets the widget
// handle it as usual.
bool PicturePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_listWidget->viewport() && listEvent(event))
        return true;
    if (watched == m_canvas && canvasEvent(event))
        return true;
    return QObject::eventFilter(watched, event);
}

bool PicturePanel::listEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The pressed item becomes current; it is the one dragged.
        QListWidgetItem* item = m_listWidget->itemAt(mouse->position().toPoint());
        const int row = item ? m_listWidget->row(item) : -1;
        // Keeps the path rather than the row, so the drop still means the pressed picture if rows
        // shift during the drag. A press on empty space leaves it empty, and no drag can begin.
        m_draggedPath = row >= 0 && row < m_list.count() ? m_list.paths()[row] : QString();
        // The list must still see the press, since it is what selects the item.
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The first move with the left button down starts the drag. Grabbing the mouse brings the
        // release to the viewport even over the canvas, and swallowing the moves keeps the list
        // from changing its selection meanwhile.
        if ((mouse->buttons() & Qt::LeftButton) && !m_draggedPath.isEmpty() && !m_following) {
            m_following = true;
            m_listWidget->viewport()->grabMouse(Qt::ClosedHandCursor);
        }
        return m_following;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const bool wasFollowing = m_following;
        if (m_following) {
            m_listWidget->viewport()->releaseMouse();
            m_following = false;
        }
        // Cleared on each left release, so a later move cannot resume an old drag. A plain click
        // returns false and is left to the list.
        const QString path = std::exchange(m_draggedPath, QString());
        if (!wasFollowing || path.isEmpty())
            return false;
        QWidget* window = m_canvas->window();
        // The pointer and the canvas have different parents, so both are mapped to window
        // coordinates before they are compared.
        const QPoint at = m_listWidget->viewport()->mapTo(window, mouse->position().toPoint());
        const QRect target = m_canvas->geometry();
        const QPoint inWindow = m_canvas->parentWidget()->mapTo(window, target.topLeft());
        const QRect bounds(inWindow, target.size());
        // Bounds included on all four sides.
        if (at.x() >= bounds.left() && at.x() <= bounds.left() + bounds.width() && at.y() >= bounds.top()
            && at.y() <= bounds.top() + bounds.height()) {
            m_session.writer().waitFor(path);
            // Turns the window x back into the canvas parent's coordinates for putPicture. With
            // the canvas at 300 in its parent and at 320 in the window, a release at 400 becomes
            // 380.
            putPicture(capture::readPictureFile(path), at.x() - inWindow.x() + target.x());
            emit pictureDropped();
        }
        return true;
    }
    case QEvent::ContextMenu: {
        // A row can be current without being selected, so both are checked; otherwise the menu
        // would act on an item that is not highlighted.
        if (m_listWidget->currentRow() < 0 || !m_listWidget->currentItem()
            || !m_listWidget->currentItem()->isSelected())
            return true;
        m_listMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    default:
        return false;
    }
}

bool PicturePanel::canvasEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            removeAt(int(mouse->position().x()));
        return true;
    }
    case QEvent::ContextMenu:
        m_canvasMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        // Any URL is welcome here; whether it names a local file is decided at the drop, where the
        // first URL alone counts.
        if (drag->mimeData()->hasUrls())
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::DragMove:
        static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<QUrl> urls = drop->mimeData()->urls();
        if (urls.isEmpty() || !urls.first().isLocalFile())
            return true;
        drop->acceptProposedAction();
        const QString path = urls.first().toLocalFile();
        // The dropped file may be a grab dragged from the picture folder while the writer is still
        // busy with it.
        m_session.writer().waitFor(path);
        // The canvas's x in window coordinates: the canvas stands on the
        // page's window-aligned canvas.
        putPicture(capture::readPictureFile(path), m_canvas->x() + int(drop->position().x()));
        return true;
    }
    default:
        return false;
    }
}

} // namespace wolan
