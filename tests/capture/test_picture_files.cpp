// The picture folder with its notice file, picture names, captions, the
// picture list with thumbnails and removal, and the background writer.
#include "capture/picture_decode.h"
#include "capture/picture_folder.h"
#include "capture/picture_list.h"
#include "capture/picture_writer.h"
#include "platform/gbk.h"
#include "support/files.h"

#include <QColor>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::capture;
using wolan::test::readFile;
using wolan::test::writeFile;

namespace {

QImage plain(QSize size, Qt::GlobalColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(PictureFolder, NoticeFileIsTheTwoHundredBytes)
{
    const QByteArray bytes = noticeFileBytes();
    // In GBK the 81 Chinese characters and punctuation marks take two bytes each: 162, plus 30
    // spaces and four line breaks of two bytes, makes 200.
    EXPECT_EQ(bytes.size(), 200);
    const QString ten(10, QLatin1Char(' '));
    EXPECT_EQ(gbk::toUnicode(bytes),
              QStringLiteral("说明：\r\n\r\n") + ten
                  + QStringLiteral("软件每次截图都会保存到当前文件夹中，并显示到图片列表框中。文件夹中的图片发完报告完毕均可删除，有价值的图片也可保留。\r\n")
                  + ten + QStringLiteral("\r\n") + ten + QStringLiteral("本文件夹中图片可以直接拖放到诊断图片框。"));
    EXPECT_FALSE(bytes.endsWith("\r\n"));

    QTemporaryDir desktop;
    const QString folder = pictureFolder(desktop.path());
    EXPECT_EQ(folder, desktop.path() + QStringLiteral("/超声检查图片"));
    // This call makes the folder and puts the notice in it. ASSERT stops the test here on failure,
    // since the reads below need the file.
    ASSERT_TRUE(ensurePictureFolder(folder));
    EXPECT_EQ(readFile(folder + QStringLiteral("/说明.txt")), bytes);
    // An existing folder is left as it is.
    writeFile(folder + QStringLiteral("/说明.txt"), "changed");
    ASSERT_TRUE(ensurePictureFolder(folder));
    EXPECT_EQ(readFile(folder + QStringLiteral("/说明.txt")), QByteArray("changed"));
}

TEST(PictureFolder, NamesAndCaptions)
{
    const QDateTime t(QDate(2015, 3, 7), QTime(9, 5, 3));
    // Month, day and time parts carry no leading zeros, so names do not sort by time: "10-0-0"
    // comes before "9-5-3" as text.
    EXPECT_EQ(pictureFileName(t), QStringLiteral("2015-3-7 9-5-3.bmp"));
    EXPECT_EQ(pictureFileName(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58))), QStringLiteral("2024-12-31 23-59-58.bmp"));
    // The caption is the time part with its leading space, without the extension. The space in the
    // folder name "a b" must not be taken for the one before the time.
    EXPECT_EQ(pictureCaption(QStringLiteral("/home/a b/超声检查图片/2015-3-7 9-5-3.bmp")), QStringLiteral(" 9-5-3"));
    EXPECT_EQ(pictureCaption(QStringLiteral("/d/2015-3-7 9-5-3(2).bmp")), QStringLiteral(" 9-5-3(2)"));

    // A second grab in the same second gets its own file.
    QTemporaryDir dir;
    const QString first = newPicturePath(dir.path(), t, {});
    EXPECT_EQ(first, dir.path() + QStringLiteral("/2015-3-7 9-5-3.bmp"));
    // The first file is not on disk yet. Passing its path in the list is what reserves the name,
    // as for a picture still waiting to be written.
    const QString second = newPicturePath(dir.path(), t, {first});
    EXPECT_EQ(second, dir.path() + QStringLiteral("/2015-3-7 9-5-3(2).bmp"));
    writeFile(first, "x");
    writeFile(second, "x");
    // Now the list is empty and the files on disk count: the plain name and (2) are taken, so (3)
    // is next.
    EXPECT_EQ(newPicturePath(dir.path(), t, {}), dir.path() + QStringLiteral("/2015-3-7 9-5-3(3).bmp"));
}

TEST(PictureList, ThumbnailsAreCentredAndNeverEnlarged)
{
    // 200 by 100 shrinks to 64 by 32 and starts at row (64 - 32) / 2 = 16, so its last row is 47.
    const QImage wide = thumbnail(plain(QSize(200, 100), Qt::red), QSize(64, 64));
    EXPECT_EQ(wide.size(), QSize(64, 64));
    EXPECT_EQ(QColor(wide.pixel(32, 15)), QColor(Qt::white));
    EXPECT_EQ(QColor(wide.pixel(32, 17)), QColor(Qt::red));
    EXPECT_EQ(QColor(wide.pixel(32, 47)), QColor(Qt::red));
    EXPECT_EQ(QColor(wide.pixel(32, 49)), QColor(Qt::white));

    const QImage small = thumbnail(plain(QSize(10, 20), Qt::blue), QSize(75, 75));
    EXPECT_EQ(small.size(), QSize(75, 75));
    // 10 by 20 stays that size, at (32, 27).
    EXPECT_EQ(QColor(small.pixel(31, 37)), QColor(Qt::white));
    EXPECT_EQ(QColor(small.pixel(32, 27)), QColor(Qt::blue));
    EXPECT_EQ(QColor(small.pixel(41, 46)), QColor(Qt::blue));
    EXPECT_EQ(QColor(small.pixel(42, 37)), QColor(Qt::white));
    EXPECT_EQ(QColor(small.pixel(37, 47)), QColor(Qt::white));
}

TEST(PictureList, RemovalKeepsPathsAndThumbnailsInStep)
{
    QTemporaryDir dir;
    PictureList list(QSize(64, 64));
    const Qt::GlobalColor colours[] = {Qt::red, Qt::green, Qt::blue};
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths << dir.filePath(QStringLiteral("2015-3-7 9-5-%1.bmp").arg(i));
        // The file only has to exist: the thumbnail is made from the image passed to append, not
        // from the file's contents.
        writeFile(paths.last(), "bmp");
        list.append(paths.last(), plain(QSize(20, 20), colours[i]));
    }
    // "删此项且删文件" on the second of three.
    list.removeAt(1, true);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.paths(), (QStringList{paths[0], paths[2]}));
    EXPECT_EQ(QColor(list.thumbnails()[0].pixel(32, 32)), QColor(Qt::red));
    // Blue has moved from index 2 to 1 together with its path. At 20 by 20 a thumbnail's picture
    // covers pixels 22 to 41, so 32 lies inside it.
    EXPECT_EQ(QColor(list.thumbnails()[1].pixel(32, 32)), QColor(Qt::blue));
    EXPECT_FALSE(QFile::exists(paths[1]));
    // "删此项不删文件".
    list.removeAt(0, false);
    EXPECT_TRUE(QFile::exists(paths[0]));
    EXPECT_EQ(list.paths(), QStringList{paths[2]});
    // An index past the end is ignored, even with deletion asked for.
    list.removeAt(5, true); // no such item
    EXPECT_EQ(list.count(), 1);
}

TEST(PictureList, ClearDeletesOnlyTheListedFiles)
{
    QTemporaryDir dir;
    // This file lies in the same folder with the same extension, so a clear that went by folder or
    // by pattern would delete it.
    const QString other = dir.filePath(QStringLiteral("2015-1-1 8-0-0.bmp"));
    writeFile(other, "not listed");
    PictureList list(QSize(64, 64));
    QStringList listed;
    for (int i = 0; i < 2; ++i) {
        listed << dir.filePath(QStringLiteral("p%1.bmp").arg(i));
        writeFile(listed.last(), "listed");
        // A null image is accepted; the item still counts and its path is kept.
        list.append(listed.last(), QImage());
    }
    list.clear(false);
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(QFile::exists(listed[0]));
    // The first clear has forgotten the paths, so they are listed again before clear(true) can
    // delete their files.
    for (const QString& p : listed)
        list.append(p, QImage());
    list.clear(true);
    EXPECT_FALSE(QFile::exists(listed[0]));
    EXPECT_FALSE(QFile::exists(listed[1]));
    EXPECT_TRUE(QFile::exists(other));
}

TEST(PictureWriter, WritesInOrderAndReadsWaitForTheFile)
{
    QTemporaryDir desktop;
    const QString folder = pictureFolder(desktop.path());
    PictureWriter writer;
    const QString path = folder + QStringLiteral("/2015-3-7 9-5-3.bmp");
    // The folder does not exist yet and the test never makes it; the writer has to do so, together
    // with the notice file.
    writer.write(path, plain(QSize(1920, 1080), Qt::green), folder);
    // read() has to wait for the queued write of this path. The direct readFile of the notice
    // below does not wait, so it must come after this.
    const QImage back = decodePicture(writer.read(path));
    EXPECT_EQ(back.size(), QSize(1920, 1080));
    EXPECT_EQ(QColor(back.pixel(100, 100)), QColor(Qt::green));
    EXPECT_EQ(readFile(folder + QStringLiteral("/说明.txt")), noticeFileBytes());
    EXPECT_TRUE(writer.pending().isEmpty());
}

TEST(PictureDecode, DamagedForeignAndHugePicturesGiveNoPicture)
{
    EXPECT_TRUE(decodePicture(QByteArray()).isNull());
    EXPECT_TRUE(decodePicture(QByteArray("hello, not a picture")).isNull());
    QByteArray truncated = bmpBytes(plain(QSize(100, 100), Qt::red));
    truncated.truncate(60);
    const QImage cut = decodePicture(truncated);
    // Either outcome is accepted: no picture, or one of the full size with part of its pixels
    // missing. A picture of another size is not.
    EXPECT_TRUE(cut.isNull() || cut.size() == QSize(100, 100));

    // A bitmap header claiming 20000 by 20000 pixels, with little behind it.
    QByteArray huge = bmpBytes(plain(QSize(4, 4), Qt::red));
    // Writes a number low byte first, as bitmap headers store it: 20000 is 0x4E20 and becomes 20
    // 4E 00 00.
    auto put32 = [&](int offset, qint32 v) {
        for (int i = 0; i < 4; ++i)
            huge[offset + i] = char((v >> (8 * i)) & 0xFF);
    };
    // Width stands at offset 18 and height at 22. At four bytes a pixel the claimed picture would
    // need 1.6 GB, while the data behind the header is still that of 4 by 4 pixels.
    put32(18, 20000);
    put32(22, 20000);
    EXPECT_TRUE(decodePicture(huge).isNull());
}
