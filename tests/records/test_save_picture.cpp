// The picture of a save: the composition canvas through "临时图片.bmp" and
// "临时图片.jpg" into 图象 as a JPEG at quality 75, and the texts as stored.
#include "exam_fixture.h"
#include "platform/jpeg.h"
#include "records/record_saving.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

using namespace wolan;
using namespace wolan::schema;
using test::at;
using test::ExamDatabase;
using test::examination;

namespace {

// Draws a red left half and a blue band across the middle third of the right half, the rest white.
// At 918 by 358 the band starts at x 459 and covers y 119 to 237, so the points (100, 100) and
// (700, 179) sampled below lie well inside flat colour.
QImage canvas(int width = 918, int height = 358)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, QColor(200, 40, 40));
    painter.fillRect(width / 2, height / 3, width / 2, height / 3, QColor(20, 20, 180));
    return image;
}

// A file that can't be opened gives empty bytes, the same as an empty file, so a match with this
// result alone does not prove that a file was written.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SavePicture, TheCanvasIsStoredAsTheJpegFileAtQuality75)
{
    ExamDatabase db;
    const PictureFiles files{db.folder() + QStringLiteral("/临时图片.bmp"), db.folder() + QStringLiteral("/临时图片.jpg")};
    const QImage picture = canvas();
    const SaveOutcome outcome = saveExamination(db.table(), examination(at(2023, 3, 13), QStringLiteral("张三")), picture, files);
    ASSERT_TRUE(outcome.rows.ok);

    // read takes a column and no row, so it relies on the store standing on the saved patient's
    // row, not on the year or month row.
    const QByteArray stored = db.store->read(kPicture).toByteArray();
    EXPECT_EQ(stored, fileBytes(files.jpeg));
    // Encoding the same pixels again must give identical bytes, which ties the stored picture to
    // quality 75; the comparison with quality 100 shows that the setting makes a difference.
    EXPECT_EQ(stored, jpeg::encode(picture.convertToFormat(QImage::Format_RGB888), 75));
    EXPECT_NE(stored, jpeg::encode(picture.convertToFormat(QImage::Format_RGB888), 100));

    const QImage bitmap(files.bitmap, "BMP");
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(bitmap.size(), picture.size());
    // The bitmap keeps colours exactly, while the JPEG values below need a tolerance of 8.
    EXPECT_EQ(bitmap.pixelColor(10, 10), QColor(200, 40, 40));

    const QImage decoded = jpeg::decode(stored);
    ASSERT_EQ(decoded.size(), picture.size());
    const QColor left = decoded.pixelColor(100, 100), middle = decoded.pixelColor(700, 179);
    EXPECT_NEAR(left.red(), 200, 8);
    EXPECT_NEAR(left.blue(), 40, 8);
    EXPECT_NEAR(middle.blue(), 180, 8);
}

TEST(SavePicture, NoCanvasStoresNoPictureAndTouchesNoFile)
{
    ExamDatabase db;
    const PictureFiles files{db.folder() + QStringLiteral("/临时图片.bmp"), db.folder() + QStringLiteral("/临时图片.jpg")};
    // A null image skips the picture step altogether, even though both file names are given.
    ASSERT_TRUE(saveExamination(db.table(), examination(at(2023, 3, 13), QStringLiteral("甲")), QImage(), files).rows.ok);
    EXPECT_TRUE(db.store->read(kPicture).toByteArray().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(files.bitmap));
    EXPECT_FALSE(QFileInfo::exists(files.jpeg));
}

TEST(SavePicture, WorkingFilesThatCannotBeWrittenStillStoreThisPicture)
{
    ExamDatabase db;
    // A folder that is not there: neither working file can be written, and
    // the record must not get whatever an old "临时图片.jpg" held.
    const QString missing = db.folder() + QStringLiteral("/不存在");
    const PictureFiles files{missing + QStringLiteral("/临时图片.bmp"), missing + QStringLiteral("/临时图片.jpg")};
    // A size and colour of its own, so the decoded record can be recognised as this picture.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(0, 160, 0));
    ASSERT_TRUE(saveExamination(db.table(), examination(at(2023, 3, 13), QStringLiteral("乙")), picture, files).rows.ok);
    const QImage stored = jpeg::decode(db.store->read(kPicture).toByteArray());
    ASSERT_EQ(stored.size(), QSize(400, 300));
    EXPECT_NEAR(stored.pixelColor(200, 150).green(), 160, 8);
    EXPECT_FALSE(QFileInfo::exists(files.jpeg));
}

TEST(SavePicture, TheOutcomeCarriesTheHeaderTextsAsStored)
{
    ExamDatabase db;
    // Blanks are put before, inside and after the texts, half-width and full-width, to show that
    // they go wherever they stand.
    Examination exam = examination(at(2023, 3, 13), QStringLiteral("张 三"));
    exam.department = QStringLiteral("内　科 ");
    exam.referrer = QStringLiteral(" 李 四");
    exam.examiner = QStringLiteral("王五　");
    exam.findings = QStringLiteral(" 所见 \r\n");
    const SaveOutcome outcome = saveExamination(db.table(), exam, QImage(), {});
    ASSERT_TRUE(outcome.rows.ok);
    EXPECT_EQ(outcome.stored.name, QStringLiteral("张三"));
    EXPECT_EQ(outcome.stored.department, QStringLiteral("内科"));
    EXPECT_EQ(outcome.stored.referrer, QStringLiteral("李四"));
    EXPECT_EQ(outcome.stored.examiner, QStringLiteral("王五"));
    // The findings are free text and keep their blanks and line break, unlike the header fields.
    EXPECT_EQ(outcome.stored.findings, exam.findings);
    EXPECT_EQ(db.store->read(kDepartment).toString(), outcome.stored.department);
    // The node text is built from the name without its blanks, after the day of the month.
    EXPECT_EQ(db.store->read(kItemName).toString(), QStringLiteral("13—张三"));
}

} // namespace
