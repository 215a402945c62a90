// Grabbed pictures on the real main window: grabs in both modes with their
// files and list items, the drag of a thumbnail onto the diagnosis picture
// (with the save button's caption reset), files dropped from outside,
// removal by double click, the list's menu, clear buttons, the viewer and
// "打开方式".
#include "capture/picture_decode.h"
#include "capture/picture_folder.h"
#include "gui/capture_fixture.h"
#include "support/files.h"
#include "support/gui_window.h"

#include <QDropEvent>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

using namespace wolan;
using namespace wolan::test;

namespace {

// Gives bare file names sorted by name, and an empty list if the folder does not exist. The filter
// leaves out the notice text file kept beside the pictures.
QStringList picturesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name);
}

QImage plain(QSize size, Qt::GlobalColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Presses on list item `row`, moves, and releases at window point `to`.
void dragItem(QListWidget* list, int row, QPoint to)
{
    // The release point is given in window coordinates and translated to the viewport's. The
    // release is still sent to the list's viewport, even when the point lies far outside it, as Qt
    // does for the widget that took the press.
    QWidget* viewport = list->viewport();
    const QPoint start = list->visualItemRect(list->item(row)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // The move covers 10 + 5 = 15 pixels, more than Qt's usual drag threshold of 10, so it counts
    // as a drag and not as a shaky click.
    QTest::mouseMove(viewport, start + QPoint(10, 5));
    const QPoint release = viewport->mapFrom(viewport->window(), to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, release);
}

// A file dropped from outside on the diagnosis canvas at canvas x.
void dropFile(QLabel* canvas, const QString& path, int x)
{
    // Both events only point to this object. It may live on the stack because sendEvent returns
    // after the event has been handled.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // Only x varies between callers, since it decides the half of the canvas; y is the middle of
    // the height.
    const QPointF at(x, canvas->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &enter);
    // Qt offers a drop only to a widget that accepted the enter event, so the drop is not sent
    // otherwise. The assertion leaves this helper, not the calling test.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &drop);
}

} // namespace

// Grabs once from the card and once from the video box in each layout. The picture sizes are the
// same in both layouts; only the thumbnails differ.
TEST(CapturePictures, GrabsInBothModes)
{
    for (int screen : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(screen);
        CaptureWindow w(screen);
        w.open();
        ASSERT_TRUE(w.video().session().running());
        auto* list = w.find<QListWidget>(QStringLiteral("截图超级列表框"));

        // Card mode: the card's 720 by 576 frame.
        w.click(QStringLiteral("采集图像按钮"));
        EXPECT_EQ(w.window->hintLine().text(), QStringLiteral("如果对所采集的图像位置不满意，可点击<采集区域>按钮重新设置。"));
        // Video-box mode: the box's 458 by 343 pixels on screen.
        w.video().setCardMode(false);
        w.click(QStringLiteral("采集图像按钮"));
        // Files are written in the background. Waiting here makes sure both are complete before
        // their sizes are read.
        w.settle();

        ASSERT_EQ(w.pictures().list().count(), 2);
        // The panel's own list and the list widget are counted separately, because they have to
        // stay in step.
        ASSERT_EQ(list->count(), 2);
        const QStringList paths = w.pictures().list().paths();
        EXPECT_NE(paths[0], paths[1]); // even within one second
        EXPECT_EQ(QImageReader(paths[0]).size(), QSize(720, 576));
        EXPECT_EQ(QImageReader(paths[1]).size(), QSize(458, 343));
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(QFileInfo(paths[i]).absolutePath(), w.pictureFolder());
            EXPECT_EQ(list->item(i)->text(), capture::pictureCaption(paths[i]));
            EXPECT_TRUE(list->item(i)->text().startsWith(QLatin1Char(' ')));
        }
        // Thumbnails are square in both layouts, although the grabbed pictures are wider than
        // high.
        const int thumb = screen == kSmallScreen ? 64 : 75;
        EXPECT_EQ(w.pictures().list().thumbnails()[0].size(), QSize(thumb, thumb));
        EXPECT_EQ(list->iconSize(), QSize(thumb, thumb));
        EXPECT_EQ(readFile(w.pictureFolder() + QStringLiteral("/说明.txt")), capture::noticeFileBytes());
        // The whole frame also went to the temporary picture.
        EXPECT_EQ(QImageReader(w.dir.inAttached(QStringLiteral("临时图片.bmp"))).size(), QSize(458, 343));
    }
}

// Five clicks without waiting between them. If two grabs within the same second shared a file
// name, one file would replace the other and the folder would hold fewer than five.
TEST(CapturePictures, GrabKeepsUpWithQuickClicks)
{
    CaptureWindow w(kLargeScreen);
    w.open();
    for (int i = 0; i < 5; ++i)
        w.click(QStringLiteral("采集图像按钮"));
    w.settle();
    EXPECT_EQ(w.pictures().list().count(), 5);
    EXPECT_EQ(picturesIn(w.pictureFolder()).size(), 5);
}

// Follows one canvas through its states: empty, one picture, two pictures, one again after a
// double click, and empty after the menu command. Each step relies on the state left by the one
// before.
TEST(CapturePictures, DragFromTheListOntoTheDiagnosisPicture)
{
    for (int screen : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(screen);
        CaptureWindow w(screen);
        w.open();
        w.video().setCardMode(false);
        w.click(QStringLiteral("采集图像按钮"));
        w.click(QStringLiteral("采集图像按钮"));
        auto* list = w.find<QListWidget>(QStringLiteral("截图超级列表框"));
        QLabel* canvas = w.find<QLabel>(QStringLiteral("诊断画板"));
        auto* save = w.find<QPushButton>(QStringLiteral("记录备案按钮"));
        const QRect target = canvas->geometry(); // window coordinates
        EXPECT_EQ(target.size(), screen == kSmallScreen ? QSize(472, 184) : QSize(592, 231));
        // Both values are larger than the canvas widths of 472 and 592, so the middle is a window
        // coordinate, like the points given to dragItem.
        EXPECT_EQ(w.pictures().canvasMiddle(), screen == kSmallScreen ? 733 : 950);

        // A release outside the canvas changes nothing.
        save->setText(QStringLiteral("记录成功！"));
        // Five pixels left of and above the corner. The caption set beforehand serves as a marker:
        // it would change back to "记录备案" if the drop had been taken.
        dragItem(list, 0, target.topLeft() - QPoint(5, 5));
        EXPECT_TRUE(w.pictures().pictures().current().isEmpty());
        EXPECT_EQ(save->text(), QStringLiteral("记录成功！"));
        // Nor does a release over the list itself.
        dragItem(list, 0, list->geometry().center());
        EXPECT_TRUE(w.pictures().pictures().current().isEmpty());

        // Right half of an empty canvas: one picture.
        dragItem(list, 0, QPoint(target.right() - 20, target.center().y()));
        EXPECT_FALSE(w.pictures().pictures().current().isEmpty());
        // With no other picture present the side does not matter; a drop on the right half still
        // gives the single arrangement.
        EXPECT_EQ(w.pictures().pictures().arrangement(), capture::DiagnosisPictures::Single);
        EXPECT_EQ(save->text(), QStringLiteral("记录备案"));
        EXPECT_FALSE(canvas->pixmap().isNull());

        // The second on the left half, at the very edge (bounds included):
        // the newer stands left.
        save->setText(QStringLiteral("记录失败！"));
        // The top left pixel of the canvas belongs to it, so a release exactly there must count as
        // a drop on the left half.
        dragItem(list, 1, QPoint(target.left(), target.top()));
        EXPECT_EQ(w.pictures().pictures().arrangement(), capture::DiagnosisPictures::CurrentLeft);
        EXPECT_EQ(save->text(), QStringLiteral("记录备案"));
        // The pictures keep the bytes of the files as they are, so they can be compared with the
        // files directly, without decoding.
        EXPECT_EQ(w.pictures().pictures().previous(), readFile(w.pictures().list().paths()[0]));
        EXPECT_EQ(w.pictures().pictures().current(), readFile(w.pictures().list().paths()[1]));
        // The width follows the canvas's proportions at a height of 358: 358 × 472 / 184 is about
        // 918.3 and 358 × 592 / 231 about 917.5, each cut to whole pixels.
        EXPECT_EQ(w.pictures().reportPicture().size(), screen == kSmallScreen ? QSize(918, 358) : QSize(917, 358));

        // Double click on the left half removes the newer one.
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(20, 20));
        // With the newer picture removed, the older one moves from previous to current, so current
        // now equals the first file.
        EXPECT_TRUE(w.pictures().pictures().previous().isEmpty());
        EXPECT_EQ(w.pictures().pictures().current(), readFile(w.pictures().list().paths()[0]));
        // And "清空图片" removes the last.
        QMenu* menu = w.pictures().canvasMenu();
        EXPECT_EQ(menu->objectName(), QStringLiteral("诊断图片框右键"));
        // The command is taken by position, so "清空图片" must stay first in this menu.
        menu->actions().first()->trigger();
        EXPECT_TRUE(w.pictures().pictures().current().isEmpty());
        EXPECT_TRUE(canvas->pixmap().isNull());
    }
}

TEST(CapturePictures, PictureDroppedSignalOnlyForThumbnails)
{
    CaptureWindow w(kLargeScreen);
    w.open();
    w.click(QStringLiteral("采集图像按钮"));
    // The spy has to exist before the drag, since it counts only signals emitted after its
    // creation.
    QSignalSpy dropped(&w.pictures(), &PicturePanel::pictureDropped);
    QLabel* canvas = w.find<QLabel>(QStringLiteral("诊断画板"));
    dragItem(w.find<QListWidget>(QStringLiteral("截图超级列表框")), 0, canvas->geometry().center());
    EXPECT_EQ(dropped.size(), 1);
    // A file from outside leaves the save button alone.
    auto* save = w.find<QPushButton>(QStringLiteral("记录备案按钮"));
    save->setText(QStringLiteral("记录成功！"));
    QTemporaryDir outside;
    // The name has Chinese characters and a space, so the path must survive the way into a file
    // URL and back.
    const QString file = outside.filePath(QStringLiteral("外来 图片.png"));
    ASSERT_TRUE(plain(QSize(300, 200), Qt::magenta).save(file));
    // x = 10 lies in the left half, so the outside picture becomes the current one and stands left
    // of the thumbnail dropped before.
    dropFile(canvas, file, 10);
    // Still one: the count from the drag has not grown, so the file drop emitted no signal.
    EXPECT_EQ(dropped.size(), 1);
    EXPECT_EQ(save->text(), QStringLiteral("记录成功！"));
    EXPECT_EQ(w.pictures().pictures().current(), readFile(file));
    EXPECT_EQ(w.pictures().pictures().arrangement(), capture::DiagnosisPictures::CurrentLeft);
}

// Drops a cut bitmap, a text file, a bitmap with an enormous claimed size and a path with no file.
// In each case the report picture must still be composed.
TEST(CapturePictures, OutsideFilesThatAreNoPictures)
{
    CaptureWindow w(kSmallScreen, false); // no video needed
    w.open();
    QLabel* canvas = w.find<QLabel>(QStringLiteral("诊断画板"));
    w.pictures().clearPictures(false);
    QTemporaryDir outside;

    const QString text = outside.filePath(QStringLiteral("notes.txt"));
    writeFile(text, "just some text");
    const QString damaged = outside.filePath(QStringLiteral("damaged.bmp"));
    QByteArray bytes = capture::bmpBytes(plain(QSize(200, 200), Qt::red));
    // 200 by 200 pixels need far more than 200 bytes, so the header survives but nearly all pixel
    // data is gone.
    bytes.truncate(200);
    writeFile(damaged, bytes);
    // A header claiming 20000 by 20000 pixels.
    const QString huge = outside.filePath(QStringLiteral("huge.bmp"));
    QByteArray hugeBytes = capture::bmpBytes(plain(QSize(4, 4), Qt::red));
    // Width and height stand at offsets 18 and 22 of a bitmap file, four bytes each with the
    // lowest first. 20000 is 0x4E20, so the bytes written are 20 4E 00 00, while the pixel data
    // remains that of a 4 by 4 image.
    for (int offset : {18, 22}) {
        const qint32 v = 20000;
        for (int i = 0; i < 4; ++i)
            hugeBytes[offset + i] = char((v >> (8 * i)) & 0xFF);
    }
    writeFile(huge, hugeBytes);

    // A bitmap cut short reads as far as it goes, or not at all; nothing breaks.
    dropFile(canvas, damaged, 400);
    // Only the size is checked, because how much of the cut picture can be read is left open.
    EXPECT_EQ(w.pictures().reportPicture().size(), QSize(918, 358));

    for (const QString& file : {text, huge, outside.filePath(QStringLiteral("missing.bmp"))}) {
        SCOPED_TRACE(file.toStdString());
        // Clears first, so that each file meets an empty canvas and a picture from the previous
        // round cannot hide the result.
        w.pictures().clearPictures(false);
        dropFile(canvas, file, 400);
        // The composition shows white where the picture would be.
        const QImage report = w.pictures().reportPicture();
        ASSERT_FALSE(report.isNull());
        // Samples the middle of the composition, where a lone picture would stand.
        EXPECT_EQ(QColor(report.pixel(report.width() / 2, report.height() / 2)), QColor(Qt::white));
    }
}

TEST(CapturePictures, ListMenuAndClearButtons)
{
    CaptureWindow w(kLargeScreen);
    w.open();
    for (int i = 0; i < 3; ++i)
        w.click(QStringLiteral("采集图像按钮"));
    w.settle();
    auto* list = w.find<QListWidget>(QStringLiteral("截图超级列表框"));
    // Copied before anything is removed: the later checks need the paths of entries that are no
    // longer in the list.
    const QStringList paths = w.pictures().list().paths();
    QMenu* menu = w.pictures().listMenu();
    EXPECT_EQ(menu->objectName(), QStringLiteral("图片列表右键"));
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Separators count as actions, so the two delete commands have the indexes 3 and 4 that are
    // used below.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("查看图片"), QStringLiteral("打开方式"), QStringLiteral("-"),
                                     QStringLiteral("删此项不删文件"), QStringLiteral("删此项且删文件")}));

    // "删此项且删文件" on the second of three.
    list->setCurrentRow(1);
    EXPECT_EQ(w.window->hintLine().text(),
              QStringLiteral("图片列表中的图片可以直接拖放到诊断图片框中。双击图片列表框中某图片，可展开查看该图片。"));
    // The menu works on the current row, which is why a row is selected before each command.
    menu->actions()[4]->trigger();
    EXPECT_FALSE(QFile::exists(paths[1]));
    ASSERT_EQ(list->count(), 2);
    // The remaining entries close up in their old order, so the third picture is now in row 1 with
    // its own caption.
    EXPECT_EQ(w.pictures().list().paths(), (QStringList{paths[0], paths[2]}));
    EXPECT_EQ(list->item(1)->text(), capture::pictureCaption(paths[2]));

    // "删此项不删文件" on the first.
    list->setCurrentRow(0);
    menu->actions()[3]->trigger();
    EXPECT_TRUE(QFile::exists(paths[0]));
    EXPECT_EQ(w.pictures().list().paths(), QStringList{paths[2]});

    // Another file in the folder is never touched by the clear buttons.
    const QString other = w.pictureFolder() + QStringLiteral("/2001-1-1 1-1-1.bmp");
    // Named like a grabbed picture and placed in the same folder, but never added to the list.
    writeFile(other, "older picture");
    w.click(QStringLiteral("采集图像按钮"));
    w.settle();
    // Holds two paths: the third of the original grabs, which outlived both menu commands, and the
    // new one.
    const QStringList now = w.pictures().list().paths();
    w.click(QStringLiteral("清空不删除按钮"));
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(QFile::exists(now[0]) && QFile::exists(now[1]));
    w.click(QStringLiteral("采集图像按钮"));
    w.click(QStringLiteral("采集图像按钮"));
    // Read before the click, because the list is empty afterwards.
    const QStringList last = w.pictures().list().paths();
    w.click(QStringLiteral("清空且删除按钮"));
    EXPECT_EQ(list->count(), 0);
    // Neither file may exist any more; one left over would be enough to fail.
    EXPECT_FALSE(QFile::exists(last[0]) || QFile::exists(last[1]));
    EXPECT_TRUE(QFile::exists(other));
    // This file was taken off the list by the earlier clear, so the deleting clear must not reach
    // it: deletion goes by the list, not by the folder.
    EXPECT_TRUE(QFile::exists(now[0]));
}

TEST(CapturePictures, ViewerAndOpenWith)
{
    CaptureWindow w(kSmallScreen);
    w.open();
    w.video().setCardMode(false);
    w.click(QStringLiteral("采集图像按钮"));
    w.settle();
    const QString path = w.pictures().list().paths().first();

    w.pictures().viewItem(0);
    QWidget* viewer = w.pictures().viewer();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("图片"));
    // The window is as wide as the picture and 31 pixels higher, which gives 458 by 374.
    EXPECT_EQ(viewer->size(), QSize(458, 343 + 31));
    EXPECT_EQ(viewer->findChild<QToolButton*>(QStringLiteral("关闭按钮"))->x(), 458 - 26);
    EXPECT_EQ(viewer->findChild<QLabel*>(QStringLiteral("查看图片标签"))->pos(), QPoint(8, 4));
    viewer->findChild<QToolButton*>(QStringLiteral("关闭按钮"))->click();
    // Closing need not take effect within the click, so the test keeps processing events until the
    // panel reports no viewer.
    QTRY_VERIFY(!w.pictures().viewer());

    // The chosen program gets the path as one argument, no shell between.
    QTemporaryDir bin;
    const QString program = bin.filePath(QStringLiteral("viewer.sh"));
    const QString out = bin.filePath(QStringLiteral("args.txt"));
    // The script writes the number of its arguments and then the first one, each on its own line.
    // arg() replaces only %1, the output path; the %s stays for printf.
    writeFile(program, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '%1'\n").arg(out).toUtf8());
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The answer to the file dialog is prepared before the menu command that opens it.
    w.dialogs.open(program);
    w.pictures().listWidget()->setCurrentRow(0);
    w.pictures().listMenu()->actions()[1]->trigger();
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{fileDialog(ShownDialog::OpenFile, QStringLiteral("选择程序"),
                                                              QStringLiteral("/usr/bin"), QStringLiteral("程序（*）|*"))});
    // The program runs on its own, and the shell creates the output file before writing to it.
    // Waiting for two line ends avoids reading it empty or half written.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out) && readFile(out).endsWith('\n') && readFile(out).count('\n') == 2, 5000);
    // The leading 1 proves that the path arrived as a single argument; split at a space, it would
    // give a larger count.
    EXPECT_EQ(QString::fromUtf8(readFile(out)), QStringLiteral("1\n") + path + QLatin1Char('\n'));
}

TEST(CapturePictures, NewWithARightClickGrabsIntoTheDiagnosisPicture)
{
    CaptureWindow w(kLargeScreen);
    w.open();
    w.click(QStringLiteral("采集图像按钮"));
    QLabel* canvas = w.find<QLabel>(QStringLiteral("诊断画板"));
    dragItem(w.find<QListWidget>(QStringLiteral("截图超级列表框")), 0, canvas->geometry().center());
    // Dropping the same thumbnail twice fills both places, so the test can see the previous
    // picture go as well as the current one being replaced.
    dragItem(w.find<QListWidget>(QStringLiteral("截图超级列表框")), 0, canvas->geometry().center());
    ASSERT_FALSE(w.pictures().pictures().previous().isEmpty());

    // "新建" with a right click: the first picture goes, a frame comes in.
    rightClick(w.find(QStringLiteral("新建按钮")));
    w.settle();
    EXPECT_TRUE(w.pictures().pictures().previous().isEmpty());
    // One entry from the first click and one from the right click: the new frame also joins the
    // list.
    EXPECT_EQ(w.pictures().list().count(), 2);
    EXPECT_EQ(w.pictures().pictures().arrangement(), capture::DiagnosisPictures::Single);
    EXPECT_EQ(capture::decodePicture(w.pictures().pictures().current()).size(), QSize(720, 576));
    // Here the height is that of the 576 line frame, and the width again follows the canvas: 576 ×
    // 592 / 231 is about 1476.2.
    EXPECT_EQ(w.pictures().reportPicture().size(), QSize(1476, 576));
    EXPECT_FALSE(canvas->pixmap().isNull());
    EXPECT_EQ(w.window->hintLine().text(), QStringLiteral("如果对所采集的图像位置不满意，可点击<采集区域>按钮重新设置。"));

    // A left click clears both.
    w.click(QStringLiteral("新建按钮"));
    // A left click brings in no new frame, so the current picture is empty as well and the report
    // picture shows white.
    EXPECT_TRUE(w.pictures().pictures().current().isEmpty());
    EXPECT_TRUE(canvas->pixmap().isNull());
    EXPECT_EQ(QColor(w.pictures().reportPicture().pixel(700, 300)), QColor(Qt::white));
}
