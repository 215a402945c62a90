#pragma once
// The grabbed pictures on the diagnosis page: the picture list with its
// thumbnails, menu and clear buttons, the diagnosis canvas that shows the
// one or two diagnosis pictures, the viewer window "图片", and the grab
// itself. Pictures are put on the canvas by dragging a thumbnail or by
// dropping a file from outside.
#include "window/widgets/workstation.h"
#include "capture/capture_session.h"
#include "capture/diagnosis_pictures.h"
#include "capture/picture_list.h"

#include <QLabel>
#include <QObject>
#include <QPointer>

class QListWidget;
class QMenu;
class QPushButton;
class QWidget;

namespace wolan {

class HintLine;

class PicturePanel : public QObject {
    Q_OBJECT
public:
    PicturePanel(QWidget* canvas, Workstation& workstation, HintLine& hints, capture::CaptureSession& session,
                 QObject* parent = nullptr);
    ~PicturePanel() override;

    // "采集图像" (fromButton) and the grab key: a frame into the picture
    // folder and the list. Nothing while the video does not run.
    void grab(bool fromButton);
    // "新建" with a right click: a frame straight into the diagnosis picture.
    void grabIntoDiagnosis();

    // The report picture: the composition canvas's whole content.
    QImage reportPicture() const { return m_pictures.composition(); }
    // The picture an examination stores: the report picture, or none while
    // no picture was grabbed or dropped (the white canvas is no picture).
    QImage storedPicture() const { return m_pictures.holdsPicture() ? reportPicture() : QImage(); }
    // "新建": both pictures, or only the first when a grab follows.
    void clearPictures(bool firstOnly);

    // A picture's bytes put with the pointer at window x.
    void putPicture(const QByteArray& bytes, int windowX);
    // A double click at x within the diagnosis canvas.
    void removeAt(int canvasX);

    void viewItem(int index);
    void openItemWith(int index);
    void removeItem(int index, bool deleteFile);
    void clearList(bool deleteFiles);

    const capture::DiagnosisPictures& pictures() const { return m_pictures; }
    const capture::PictureList& list() const { return m_list; }
    QListWidget* listWidget() const { return m_listWidget; }
    QLabel* diagnosisCanvas() const { return m_canvas; }
    QMenu* listMenu() const { return m_listMenu; }
    QMenu* canvasMenu() const { return m_canvasMenu; }
    QWidget* viewer() const { return m_viewer; }
    // The middle of the diagnosis canvas in window x.
    int canvasMiddle() const;

signals:
    // A thumbnail was dropped on the diagnosis picture (the save button's
    // caption goes back to "记录备案").
    void pictureDropped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addToList(const QString& path, const QImage& picture);
    void rebuildList();
    void showPictures();
    void resizeCanvases(const capture::CanvasSizes& sizes);
    bool listEvent(QEvent* event);
    bool canvasEvent(QEvent* event);
    QString takeFramePath(QImage& picture);

    Workstation& m_ws;
    HintLine& m_hints;
    capture::CaptureSession& m_session;
    capture::DiagnosisPictures m_pictures;
    capture::PictureList m_list;
    QListWidget* m_listWidget = nullptr;
    QLabel* m_canvas = nullptr;
    QMenu* m_listMenu = nullptr;
    QMenu* m_canvasMenu = nullptr;
    QPointer<QWidget> m_viewer;
    QString m_draggedPath;
    bool m_following = false;
};

} // namespace wolan
