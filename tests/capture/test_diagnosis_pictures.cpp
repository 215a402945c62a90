// The diagnosis pictures: the fit rule, putting one and two pictures in
// both arrangements, removal by double click, clearing, and canvases that
// change size.
#include "capture/diagnosis_pictures.h"
#include "capture/picture_folder.h"

#include <QColor>
#include <gtest/gtest.h>

using namespace wolan::capture;

namespace {

// A one-colour picture in RGB32, the format of the canvases made in these tests, so whole images
// can be compared with ==. QImage leaves new pixels undefined, hence the fill.
QImage plain(QSize size, Qt::GlobalColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// put() takes encoded picture bytes, not a QImage, and current() and previous() give the same
// bytes back for comparison.
QByteArray bmp(QSize size, Qt::GlobalColor colour)
{
    return bmpBytes(plain(size, colour));
}

QColor at(const QImage& image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

// The small window's canvases for the default area in video-box mode.
DiagnosisPictures smallPictures()
{
    DiagnosisPictures p;
    // The composition size comes first, then the size of one half. The right half starts at 918 -
    // 457 + 1 = 462, so columns 457 to 461 belong to neither half. Column 459 and row 179, sampled
    // below, are the middle of the canvas.
    p.setCanvasSizes(QSize(918, 358), QSize(457, 358));
    return p;
}

} // namespace

TEST(FitInto, WidePictureFillsTheWidthAndIsCentredVertically)
{
    QImage canvas(100, 100, QImage::Format_RGB32);
    // The canvas is not filled here, so the white around the picture has to come from fitInto.
    fitInto(plain(QSize(200, 50), Qt::red), canvas);
    // drawn 100 by 25 at y (100 - 25) / 2 = 37
    EXPECT_EQ(at(canvas, 50, 36), QColor(Qt::white));
    EXPECT_EQ(at(canvas, 50, 37), QColor(Qt::red));
    EXPECT_EQ(at(canvas, 0, 61), QColor(Qt::red));
    EXPECT_EQ(at(canvas, 99, 62), QColor(Qt::white));
}

TEST(FitInto, TallPictureFillsTheHeightAndIsCentredHorizontally)
{
    QImage canvas(100, 50, QImage::Format_RGB32);
    // The height limits here: 50 / 60 of 30 gives 25 columns, 37 to 61.
    fitInto(plain(QSize(30, 60), Qt::blue), canvas);
    // drawn 25 by 50 at x (100 - 25) / 2 = 37
    EXPECT_EQ(at(canvas, 36, 25), QColor(Qt::white));
    EXPECT_EQ(at(canvas, 37, 0), QColor(Qt::blue));
    EXPECT_EQ(at(canvas, 61, 49), QColor(Qt::blue));
    EXPECT_EQ(at(canvas, 62, 25), QColor(Qt::white));
}

TEST(FitInto, NullPictureLeavesTheCanvasWhite)
{
    QImage canvas(10, 10, QImage::Format_RGB32);
    // Black beforehand, so an all-white result shows that fitInto clears the canvas even with
    // nothing to draw.
    canvas.fill(Qt::black);
    fitInto(QImage(), canvas);
    EXPECT_EQ(canvas, plain(QSize(10, 10), Qt::white));
}

TEST(DiagnosisPictures, OnePictureThenASecondOnEitherSide)
{
    for (bool right : {false, true}) {
        SCOPED_TRACE(right);
        DiagnosisPictures p = smallPictures();
        const QByteArray older = bmp(QSize(458, 343), Qt::red);
        const QByteArray newer = bmp(QSize(458, 343), Qt::blue);
        // The side has no effect on a first picture, which stands alone in the middle. Fitted to
        // the height it is about 458 * 358 / 343 = 478 columns wide and covers column 459.
        p.put(older, true);
        EXPECT_EQ(p.arrangement(), DiagnosisPictures::Single);
        EXPECT_EQ(p.shown().size(), QSize(458, 343)); // the picture itself
        EXPECT_EQ(at(p.composition(), 459, 179), QColor(Qt::red));

        p.put(newer, right);
        EXPECT_EQ(p.current(), newer);
        EXPECT_EQ(p.previous(), older);
        // The flag places the newer picture, so putting it right leaves the older one on the left.
        EXPECT_EQ(p.arrangement(), right ? DiagnosisPictures::PreviousLeft : DiagnosisPictures::CurrentLeft);
        const QColor left = right ? QColor(Qt::red) : QColor(Qt::blue);
        const QColor other = right ? QColor(Qt::blue) : QColor(Qt::red);
        EXPECT_EQ(at(p.composition(), 10, 179), left);
        EXPECT_EQ(at(p.composition(), 907, 179), other);
        // The right half starts at composition width - merge width + 1.
        EXPECT_EQ(at(p.composition(), 462, 179), other);
        EXPECT_EQ(p.shown(), p.composition());
    }
}

TEST(DiagnosisPictures, AThirdPutDropsTheOldest)
{
    DiagnosisPictures p = smallPictures();
    const QByteArray a = bmp(QSize(40, 30), Qt::red);
    const QByteArray b = bmp(QSize(40, 30), Qt::green);
    const QByteArray c = bmp(QSize(40, 30), Qt::blue);
    p.put(a, false);
    p.put(b, false);
    p.put(c, true);
    // Each put moves the current picture to previous, whichever side was asked for, so a is gone.
    EXPECT_EQ(p.previous(), b);
    EXPECT_EQ(p.current(), c);
}

TEST(DiagnosisPictures, DoubleClickRemovesThePictureOnItsSide)
{
    struct Case {
        const char* what;
        bool secondRight; // where the second picture was put
        int x;            // double click on a 472-wide canvas
        Qt::GlobalColor remaining;
    };
    const Case cases[] = {
        {"arrangement 0, left half: the older goes", true, 100, Qt::blue},
        {"arrangement 0, right half: the newer goes", true, 300, Qt::red},
        {"arrangement 1, left half: the newer goes", false, 100, Qt::red},
        {"arrangement 1, right half: the older goes", false, 300, Qt::blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiagnosisPictures p = smallPictures();
        p.put(bmp(QSize(458, 343), Qt::red), true);
        p.put(bmp(QSize(458, 343), Qt::blue), c.secondRight);
        // The side follows from the width passed in, not from the 918-wide composition: the middle
        // is 472 / 2 = 236, so 100 is left and 300 is right.
        p.removeAt(c.x, 472);
        EXPECT_TRUE(p.previous().isEmpty());
        // The survivor is current whichever picture went: when the newer one is removed, the older
        // one moves up from previous.
        EXPECT_EQ(p.current(), bmp(QSize(458, 343), c.remaining));
        EXPECT_EQ(at(p.composition(), 459, 179), QColor(c.remaining));
        // The corner is coloured because shown() is the bare picture again, not the composition
        // with its white margins.
        EXPECT_EQ(at(p.shown(), 0, 0), QColor(c.remaining));
        // A following double click removes the last one.
        p.removeAt(c.x, 472);
        // With one picture left the side no longer matters: 100 and 300 both remove it.
        EXPECT_TRUE(p.current().isEmpty());
        EXPECT_TRUE(p.shown().isNull());
        EXPECT_EQ(at(p.composition(), 459, 179), QColor(Qt::white));
    }
}

TEST(DiagnosisPictures, DoubleClickOnTheMiddleBlanksButKeepsBoth)
{
    DiagnosisPictures p = smallPictures();
    p.put(bmp(QSize(10, 10), Qt::red), true);
    p.put(bmp(QSize(10, 10), Qt::blue), true);
    // 236 is exactly half of 472 and counts as neither side. A null shown() therefore does not
    // prove that no picture is held.
    p.removeAt(236, 472);
    EXPECT_FALSE(p.current().isEmpty());
    EXPECT_FALSE(p.previous().isEmpty());
    EXPECT_TRUE(p.shown().isNull());
    EXPECT_EQ(at(p.composition(), 10, 179), QColor(Qt::white));
}

TEST(DiagnosisPictures, ClearAndClearFirst)
{
    DiagnosisPictures p = smallPictures();
    p.removeAt(10, 472); // nothing there: stays empty
    EXPECT_TRUE(p.shown().isNull());
    p.put(bmp(QSize(10, 10), Qt::red), true);
    p.put(bmp(QSize(10, 10), Qt::blue), true);
    p.clear();
    EXPECT_TRUE(p.current().isEmpty());
    EXPECT_TRUE(p.previous().isEmpty());
    EXPECT_EQ(at(p.composition(), 459, 179), QColor(Qt::white));

    // "新建" with a grab: the first picture goes, the grab becomes current.
    p.put(bmp(QSize(10, 10), Qt::red), true);
    p.put(bmp(QSize(10, 10), Qt::blue), true);
    p.clearFirst();
    EXPECT_TRUE(p.previous().isEmpty());
    EXPECT_TRUE(p.shown().isNull());
    const QImage grabbed = plain(QSize(458, 343), Qt::green);
    p.setCurrent(grabbed, bmpBytes(grabbed));
    EXPECT_EQ(p.arrangement(), DiagnosisPictures::Single);
    EXPECT_EQ(p.shown(), grabbed);
    EXPECT_EQ(at(p.composition(), 459, 179), QColor(Qt::green));
}

TEST(DiagnosisPictures, UnreadablePicturesShowWhite)
{
    DiagnosisPictures p = smallPictures();
    p.put(QByteArray("not a picture at all"), true);
    EXPECT_EQ(at(p.composition(), 459, 179), QColor(Qt::white));
    // In its half a 10 by 10 picture is enlarged to 358 by 358 and covers columns 49 to 406, so
    // 200 hits it. On the right the same place is 511 to 868, where 700 would be coloured if the
    // first bytes were readable.
    p.put(bmp(QSize(10, 10), Qt::red), false);
    // The damaged one stands right, white; the good one left.
    EXPECT_EQ(at(p.composition(), 200, 179), QColor(Qt::red));
    EXPECT_EQ(at(p.composition(), 700, 179), QColor(Qt::white));
}

TEST(DiagnosisPictures, NewCanvasSizesRedrawThePictures)
{
    DiagnosisPictures p = smallPictures();
    p.put(bmp(QSize(458, 343), Qt::red), true);
    p.put(bmp(QSize(458, 343), Qt::blue), true);
    // No put follows, so this call itself has to redraw the stored pictures. The right half now
    // starts at 1477 - 735 + 1 = 743, which puts 300 and 1100 in different halves.
    p.setCanvasSizes(QSize(1477, 576), QSize(735, 576));
    EXPECT_EQ(p.composition().size(), QSize(1477, 576));
    EXPECT_EQ(at(p.composition(), 300, 288), QColor(Qt::red));
    EXPECT_EQ(at(p.composition(), 1100, 288), QColor(Qt::blue));
}
