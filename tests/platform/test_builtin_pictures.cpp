/*
 * Checks that the pictures built into the program can be loaded and look as the windows expect.
 * The logo is taken as JPEG bytes and put through the program's own decoder, then judged by size
 * and colour; the icon and tree pictures are judged by size, and the tree pictures also by count
 * and by being different from each other.
 */
#include "platform/builtin_pictures.h"
#include "platform/jpeg.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace wolan;

TEST(BuiltinPictures, DefaultLogoIsAnEmbeddedJpegOurDecoderReads)
{
    const QByteArray bytes = pictures::defaultLogoJpeg();
    ASSERT_FALSE(bytes.isEmpty()) << "resource :/default_logo.jpg not linked in";
    EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));

    const QImage logo = jpeg::decode(bytes);
    ASSERT_FALSE(logo.isNull());
    EXPECT_GE(logo.width(), 200);
    EXPECT_LE(logo.width(), 300);
    // Width over height between 0.8 and 1.2 counts as square enough.
    EXPECT_NEAR(double(logo.width()) / logo.height(), 1.0, 0.2);
    // White corners, a coloured emblem in the middle.
    const QRgb corner = logo.pixel(1, 1);
    EXPECT_GT(qGray(corner), 240);
    const QRgb centre = logo.pixel(logo.width() / 2, logo.height() / 2);
    // Grey has equal red and blue, a difference of 0; red 200 with blue 30 gives 170 and passes.
    EXPECT_GT(qMax(qRed(centre), qBlue(centre)) - qMin(qRed(centre), qBlue(centre)), 100);
}

TEST(BuiltinPictures, WindowIconIsThere)
{
    const QIcon icon = pictures::windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(64, 64).size(), QSize(64, 64));
}

TEST(BuiltinPictures, TreePicturesComeInTheirCountsAndAreDistinct)
{
    const struct {
        const char* tree;
        QList<QPixmap> pictures;
        qsizetype count;
    } trees[] = {
        {"record", pictures::recordTreePictures(), 8},
        {"template", pictures::templateTreePictures(), 6},
    };
    for (const auto& t : trees) {
        ASSERT_EQ(t.pictures.size(), t.count) << t.tree;
        for (qsizetype i = 0; i < t.pictures.size(); ++i) {
            EXPECT_EQ(t.pictures[i].size(), QSize(16, 16)) << t.tree << " " << i;
            // Compares with earlier pictures only, so each pair is checked once and none with
            // itself.
            for (qsizetype j = 0; j < i; ++j)
                EXPECT_NE(t.pictures[i].toImage(), t.pictures[j].toImage()) << t.tree << " " << i << " " << j;
        }
    }
}
