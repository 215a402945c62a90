// The report image: its pixel layout on the 570 by 770 canvas (each text
// inside its box, underlines, picture and logo corners), the JPEG at
// quality 100 through the two temporary files, and the file name rule on
// the desktop.
#include "platform/jpeg.h"
#include "report/report_fixture.h"
#include "report/report_image.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::report;
using namespace wolan::test;

namespace {

// The smallest rectangle holding every pixel in which the images differ.
QRect differingPixels(const QImage& a, const QImage& b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

ReportValues withFields(const std::function<void(PageFields&)>& change,
                        const ReportPreferences& preferences = samplePreferences())
{
    PageFields fields = sampleFields();
    change(fields);
    return pageValues(ReportSource::DiagnosisPage, fields, solidImage(472, 184, Qt::red), preferences);
}

struct TextBox {
    const char* what;
    std::function<void(PageFields&)> clear;
    int x, y;     // the text's place
    int width;    // widest the ink may reach from x
    int height;   // lowest the ink may reach from y
};

// Each value drawn alone: the pixels that change when it is emptied lie in
// its box, starting at its place.
TEST(ReportImage, EachValueInItsBox)
{
    const QImage full = drawReportImage(withFields([](PageFields&) {}));
    ASSERT_EQ(full.size(), QSize(570, 770));
    const TextBox boxes[] = {
        {"name", [](PageFields& f) { f.name.clear(); }, 83, 89, 30, 20},
        {"sex", [](PageFields& f) { f.setSexBox(QString()); }, 198, 89, 16, 20},
        {"age", [](PageFields& f) { f.age.clear(); f.ageUnit = -1; }, 269, 89, 30, 20},
        {"address", [](PageFields& f) { f.address.clear(); }, 340, 89, 75, 20},
        {"department", [](PageFields& f) { f.department.clear(); }, 454, 89, 30, 20},
        {"findings, two lines", [](PageFields& f) { f.findings.clear(); }, 48, 313, 472, 2 * 20},
        {"conclusion", [](PageFields& f) { f.conclusion.clear(); }, 48, 533, 472, 20},
        {"remark", [](PageFields& f) { f.remark.clear(); }, 48, 633, 472, 16},
        {"date", [](PageFields& f) { f.time = ExamTime(); }, 114, 696, 90, 20},
        {"referrer", [](PageFields& f) { f.referrer.clear(); }, 271, 696, 30, 20},
        {"examiner", [](PageFields& f) { f.examiner.clear(); }, 427, 696, 30, 20},
    };
    for (const TextBox& box : boxes) {
        const QRect ink = differingPixels(full, drawReportImage(withFields(box.clear)));
        ASSERT_FALSE(ink.isEmpty()) << box.what;
        EXPECT_GE(ink.left(), box.x) << box.what;
        EXPECT_LE(ink.left(), box.x + 3) << box.what;
        EXPECT_GE(ink.top(), box.y) << box.what;
        EXPECT_LE(ink.top(), box.y + 8) << box.what;
        EXPECT_LE(ink.right(), box.x + box.width) << box.what;
        EXPECT_LE(ink.bottom(), box.y + box.height) << box.what;
    }
    // Two lines of findings: the second one starts one text height lower.
    const QRect oneLine = differingPixels(
        drawReportImage(withFields([](PageFields& f) { f.findings = QStringLiteral("肝"); })),
        drawReportImage(withFields([](PageFields& f) { f.findings.clear(); })));
    const QRect secondLine = differingPixels(
        drawReportImage(withFields([](PageFields& f) { f.findings = QStringLiteral("\r\n肝"); })),
        drawReportImage(withFields([](PageFields& f) { f.findings.clear(); })));
    EXPECT_EQ(secondLine.left(), oneLine.left());
    EXPECT_EQ(secondLine.top() - oneLine.top(), 13); // 10 point at 96 dpi: the face's line is one em
}

TEST(ReportImage, WideLatinLinesKeepToTheirByteWidth)
{
    const QImage without = drawReportImage(withFields([](PageFields& f) { f.findings.clear(); }));
    const QRect latin = differingPixels(
        drawReportImage(withFields([](PageFields& f) { f.findings = QString(72, QLatin1Char('m')); })), without);
    EXPECT_GE(latin.left(), 48);
    EXPECT_LE(latin.right(), 48 + 72 * 13 / 2); // 10 point is 13 pixels: half of it per byte
    EXPECT_GT(latin.right(), 48 + 72 * 13 / 2 - 8);
}

TEST(ReportImage, TitleByTheTitleRule)
{
    const struct {
        QString title;
        int x;
    } cases[] = {
        {QStringLiteral("XX医院超声影像报告单"), 165},           // 20 bytes
        {QStringLiteral("某市人民医院超声影像报告单"), 285 - 26 * 6}, // 26 bytes, 19 point
        {QStringLiteral("某市人民医院超声影像报告单A"), 156},     // 27 bytes: 285 - 128.25, 16 point
    };
    const QImage untitled = drawReportImage(withFields([](PageFields&) {}, samplePreferences(QString())));
    for (const auto& c : cases) {
        const QRect ink = differingPixels(
            untitled, drawReportImage(withFields([](PageFields&) {}, samplePreferences(c.title))));
        EXPECT_GE(ink.left(), c.x) << c.title.toStdString();
        EXPECT_LE(ink.left(), c.x + 3) << c.title.toStdString();
        EXPECT_GE(ink.top(), 40) << c.title.toStdString();
        EXPECT_LE(ink.top(), 40 + 10) << c.title.toStdString();
    }
}

TEST(ReportImage, ThreeCharacterCaptionPlaces)
{
    auto withCaption = [](const char* caption) {
        return withFields([caption](PageFields& f) { f.setAddressLabel(QString::fromUtf8(caption)); });
    };
    auto without = [](const char* caption, bool address) {
        return withFields([caption, address](PageFields& f) {
            f.setAddressLabel(QString::fromUtf8(caption));
            (address ? f.address : f.department).clear();
        });
    };
    const QImage outpatient = drawReportImage(withCaption("门诊号"));
    const QRect address = differingPixels(outpatient, drawReportImage(without("门诊号", true)));
    const QRect department = differingPixels(outpatient, drawReportImage(without("门诊号", false)));
    EXPECT_GE(address.left(), 356);
    EXPECT_LE(address.left(), 359);
    EXPECT_GE(department.left(), 470);
    EXPECT_LE(department.left(), 473);

    // "科室" at 431 after a three-character caption, at 417 after a
    // two-character one, none after a caption of another length. The
    // address and department are left empty so that only labels are drawn.
    auto labelInk = [](const char* caption, int from, int to) {
        const QImage image = drawReportImage(withFields([caption](PageFields& f) {
            f.setAddressLabel(QString::fromUtf8(caption));
            f.address.clear();
            f.department.clear();
        }));
        for (int y = 88; y <= 102; ++y)
            for (int x = from; x <= to; ++x)
                if (isDark(image.pixelColor(x, y)))
                    return true;
        return false;
    };
    EXPECT_TRUE(labelInk("住院号", 431, 445));
    EXPECT_FALSE(labelInk("住院号", 352, 430));
    EXPECT_TRUE(labelInk("床号", 417, 430));
    EXPECT_FALSE(labelInk("床号", 340, 416));
    EXPECT_FALSE(labelInk("号", 330, 569));
}

TEST(ReportImage, UnderlinesPictureAndLogo)
{
    const QImage image = drawReportImage(sampleValues());
    auto dark = [&](int x, int y) { return isDark(image.pixelColor(x, y)); };
    auto white = [&](int x, int y) { return isWhite(image.pixelColor(x, y)); };
    // One pixel wide lines: row 104 for the header, 711 for the footer.
    for (const auto& [from, to] : {std::pair{78, 159}, {191, 230}, {262, 301}, {335, 414}, {449, 520}})
        for (int x = from + 1; x < to; ++x)
            EXPECT_TRUE(dark(x, 104)) << x;
    for (const auto& [from, to] : {std::pair{108, 201}, {264, 358}, {420, 520}})
        for (int x = from + 1; x < to; ++x)
            EXPECT_TRUE(dark(x, 711)) << x;
    EXPECT_TRUE(white(140, 103));
    EXPECT_TRUE(white(140, 105));
    EXPECT_TRUE(white(525, 104));
    // Picture 472 by 184 at 48, 109.
    EXPECT_TRUE(isRed(image.pixelColor(48, 109)));
    EXPECT_TRUE(isRed(image.pixelColor(519, 292)));
    EXPECT_TRUE(white(47, 200));
    EXPECT_TRUE(white(520, 200));
    EXPECT_TRUE(white(300, 293));
    // Logo 43 by 43 at 48, 29.
    EXPECT_TRUE(isBlue(image.pixelColor(48, 29)));
    EXPECT_TRUE(isBlue(image.pixelColor(90, 71)));
    EXPECT_TRUE(white(47, 50));
    EXPECT_TRUE(white(91, 50));
    EXPECT_TRUE(white(70, 28));

    const QImage noLogo = drawReportImage(withFields(
        [](PageFields&) {}, samplePreferences(QStringLiteral("XX医院超声影像报告单"), QStringLiteral("不显"))));
    for (int y = 29; y < 72; y += 6)
        for (int x = 48; x < 91; x += 6)
            EXPECT_TRUE(isWhite(noLogo.pixelColor(x, y))) << x << "," << y;
}

TEST(ReportImage, LargeWindowPictureScaledIntoTheSameBox)
{
    const ReportValues values = pageValues(ReportSource::DiagnosisPage, sampleFields(),
                                                       solidImage(592, 231, Qt::red), samplePreferences());
    const QImage image = drawReportImage(values);
    EXPECT_TRUE(isRed(image.pixelColor(48, 109)));
    EXPECT_TRUE(isRed(image.pixelColor(519, 292)));
    EXPECT_TRUE(isWhite(image.pixelColor(300, 294)));
    EXPECT_TRUE(isWhite(image.pixelColor(521, 200)));
}

// The columns of the image in which some pixel of the picture box (rows
// 109 to 292) is red.
QPair<int, int> redColumns(const QImage& image)
{
    int left = image.width(), right = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 109; y < 293; y += 4) {
            if (isRed(image.pixelColor(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                break;
            }
        }
    }
    return {left, right};
}

// A 4:3 grab keeps its proportions: on the small window's canvas the page
// shows it 245 pixels wide (184 high) in the middle, and so does the
// report image, its margins white; handed alone, the picture is fitted
// into the box the same way. The large window's canvas gives the same.
TEST(ReportImage, APictureKeepsItsProportions)
{
    const QImage grab = solidImage(640, 480, Qt::red);
    const int width = 184 * 640 / 480; // 245
    const int left = 48 + (472 - width) / 2;
    const struct {
        const char* what;
        QImage picture;
    } cases[] = {
        {"small canvas", shownCanvas(grab.scaled(472, 184, Qt::KeepAspectRatio), QSize(472, 184))},
        {"large canvas", shownCanvas(grab.scaled(592, 231, Qt::KeepAspectRatio), QSize(592, 231))},
        {"picture alone", grab},
    };
    for (const auto& c : cases) {
        const QImage image = drawReportImage(
            pageValues(ReportSource::DiagnosisPage, sampleFields(), c.picture, samplePreferences()));
        const auto [from, to] = redColumns(image);
        EXPECT_NEAR(from, left, 2) << c.what;
        EXPECT_NEAR(to, left + width - 1, 2) << c.what;
        EXPECT_TRUE(isRed(image.pixelColor(48 + 236, 110))) << c.what;
        EXPECT_TRUE(isRed(image.pixelColor(48 + 236, 291))) << c.what;
        EXPECT_TRUE(isWhite(image.pixelColor(60, 200))) << c.what;
        EXPECT_TRUE(isWhite(image.pixelColor(508, 200))) << c.what;
    }
}

// The values of the header and the footer, as long as their fields hold,
// end before the next label (or their underline's end) in the image too:
// an 11-digit 门诊号 before "科室", the longest date before "送检医师".
TEST(ReportImage, NoValueRunsIntoTheNextLabel)
{
    const QString name15 = QStringLiteral("欧阳诸葛司马上官端木长孙慕容复");
    const struct {
        const char* what;
        std::function<void(PageFields&)> set;
        std::function<void(PageFields&)> clear;
        int right; // the next label's x, or the underline's end
    } cases[] = {
        {"longest date", [](PageFields& f) { f.time = ExamTime(2015, 12, 28); },
         [](PageFields& f) { f.time = ExamTime(); }, 204},
        {"11-digit 门诊号",
         [](PageFields& f) { f.setAddressLabel(QStringLiteral("门诊号")); f.address = QStringLiteral("13912345678"); },
         [](PageFields& f) { f.setAddressLabel(QStringLiteral("门诊号")); f.address.clear(); }, 431},
        {"address of 40 digits",
         [](PageFields& f) { f.address = QStringLiteral("1234567890123456789012345678901234567890"); },
         [](PageFields& f) { f.address.clear(); }, 417},
        {"name of 30 bytes", [&](PageFields& f) { f.name = name15; }, [](PageFields& f) { f.name.clear(); }, 162},
        {"age of 20 digits", [](PageFields& f) { f.age = QStringLiteral("12345678901234567890"); },
         [](PageFields& f) { f.age.clear(); f.ageUnit = -1; }, 304},
        {"department of 30 bytes", [&](PageFields& f) { f.department = name15; },
         [](PageFields& f) { f.department.clear(); }, 520},
        {"referrer of 30 bytes", [&](PageFields& f) { f.referrer = name15; },
         [](PageFields& f) { f.referrer.clear(); }, 361},
        {"examiner of 30 bytes", [&](PageFields& f) { f.examiner = name15; },
         [](PageFields& f) { f.examiner.clear(); }, 520},
    };
    for (const auto& c : cases) {
        const QRect ink = differingPixels(drawReportImage(withFields(c.set)), drawReportImage(withFields(c.clear)));
        ASSERT_FALSE(ink.isEmpty()) << c.what;
        EXPECT_LT(ink.right(), c.right) << c.what;
    }
}

// Every quantisation table of a JPEG holds only ones at quality 100.
bool qualityHundred(const QByteArray& jpegBytes)
{
    int tables = 0;
    for (qsizetype i = 2; i + 4 < jpegBytes.size();) {
        if (uchar(jpegBytes[i]) != 0xFF)
            return false;
        const uchar marker = uchar(jpegBytes[i + 1]);
        const int length = (uchar(jpegBytes[i + 2]) << 8) | uchar(jpegBytes[i + 3]);
        if (marker == 0xDB) {
            for (qsizetype t = i + 4; t < i + 2 + length;) {
                const bool wide = (uchar(jpegBytes[t]) >> 4) != 0;
                for (int k = 0; k < 64; ++k) {
                    const int q = wide ? (uchar(jpegBytes[t + 1 + 2 * k]) << 8) | uchar(jpegBytes[t + 2 + 2 * k])
                                       : uchar(jpegBytes[t + 1 + k]);
                    if (q != 1)
                        return false;
                }
                t += 1 + (wide ? 128 : 64);
                ++tables;
            }
        }
        if (marker == 0xDA)
            break;
        i += 2 + length;
    }
    return tables > 0;
}

class ReportImageExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(desktop());
        QDir().mkpath(m_dir.filePath(QStringLiteral("工作站附属文件")));
    }
    QString desktop() const { return m_dir.filePath(QStringLiteral("desktop")); }
    ReportImagePaths paths() const
    {
        return {desktop(), m_dir.filePath(QStringLiteral("工作站附属文件/临时图片.bmp")),
                m_dir.filePath(QStringLiteral("工作站附属文件/临时图片.jpg"))};
    }
    QStringList desktopFiles() const { return QDir(desktop()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir m_dir;
};

TEST_F(ReportImageExport, NumberedFilesNeverOverwritten)
{
    const QString first = exportReportImage(sampleValues(), paths());
    EXPECT_EQ(first, desktop() + QStringLiteral("/张三1.jpg"));
    const QByteArray firstBytes = readFile(first);
    const QString second = exportReportImage(sampleValues(), paths());
    EXPECT_EQ(second, desktop() + QStringLiteral("/张三2.jpg"));
    EXPECT_EQ(readFile(first), firstBytes);
    EXPECT_EQ(desktopFiles(), (QStringList{QStringLiteral("张三1.jpg"), QStringLiteral("张三2.jpg")}));

    // The desktop file is the temporary JPEG's bytes, a 570 by 770 picture
    // at quality 100, converted from the temporary bitmap.
    const QByteArray bytes = readFile(second);
    EXPECT_EQ(bytes, readFile(paths().tempJpeg));
    EXPECT_TRUE(qualityHundred(bytes));
    EXPECT_EQ(jpeg::decode(bytes).size(), QSize(570, 770));
    const QImage bitmap(paths().tempBitmap, "BMP");
    EXPECT_EQ(bitmap.size(), QSize(570, 770));
    EXPECT_TRUE(isRed(bitmap.pixelColor(200, 200)));
}

TEST_F(ReportImageExport, TakesTheFirstFreeNumberAndLeavesOtherFilesAlone)
{
    ASSERT_TRUE(writeFile(desktop() + QStringLiteral("/张三1.jpg"), QByteArrayLiteral("the doctor's own")));
    ASSERT_TRUE(writeFile(desktop() + QStringLiteral("/张三3.jpg"), QByteArrayLiteral("another")));
    EXPECT_EQ(reportImageFileName(desktop(), QStringLiteral("张 三")), desktop() + QStringLiteral("/张三2.jpg"));
    EXPECT_EQ(exportReportImage(sampleValues(), paths()), desktop() + QStringLiteral("/张三2.jpg"));
    EXPECT_EQ(exportReportImage(sampleValues(), paths()), desktop() + QStringLiteral("/张三4.jpg"));
    EXPECT_EQ(readFile(desktop() + QStringLiteral("/张三1.jpg")), QByteArrayLiteral("the doctor's own"));
    EXPECT_EQ(readFile(desktop() + QStringLiteral("/张三3.jpg")), QByteArrayLiteral("another"));
}

TEST_F(ReportImageExport, NamesThatAFileNameCannotCarry)
{
    const struct {
        QString name;
        QString file;
    } cases[] = {
        {QString(), QStringLiteral("1.jpg")},
        {QStringLiteral("张　三 "), QStringLiteral("张三1.jpg")},
        {QStringLiteral("../../etc/张三"), QStringLiteral("etc张三1.jpg")},
        {QStringLiteral(".张三"), QStringLiteral("张三2.jpg")}, // not a hidden file
        {QStringLiteral("a\\b\tc\nd"), QStringLiteral("abcd1.jpg")},
        {QStringLiteral("/"), QStringLiteral("2.jpg")}, // 1.jpg is taken by the empty name
    };
    for (const auto& c : cases) {
        PageFields fields = sampleFields();
        fields.name = c.name;
        const QString written = exportReportImage(
            pageValues(ReportSource::DiagnosisPage, fields, QImage(), samplePreferences()), paths());
        EXPECT_EQ(written, desktop() + QLatin1Char('/') + c.file) << c.name.toStdString();
        EXPECT_TRUE(QFile::exists(desktop() + QLatin1Char('/') + c.file)) << c.name.toStdString();
    }
    // Nothing was written beside or above the desktop folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("desktop"), QStringLiteral("工作站附属文件")}));
    EXPECT_EQ(desktopFiles().size(), 6);
    EXPECT_EQ(QDir(desktop()).entryList(QDir::Files | QDir::Hidden).size(), 6);
}

TEST_F(ReportImageExport, VeryLongNameStillFitsAFileName)
{
    PageFields fields = sampleFields();
    fields.name = QString(200, QChar(u'长'));
    const QString written = exportReportImage(
        pageValues(ReportSource::DiagnosisPage, fields, QImage(), samplePreferences()), paths());
    ASSERT_FALSE(written.isEmpty());
    EXPECT_LE(QFileInfo(written).fileName().toUtf8().size(), 255);
    EXPECT_TRUE(QFileInfo(written).fileName().endsWith(QStringLiteral("长1.jpg")));
}

TEST_F(ReportImageExport, UnwritableDesktopWritesNothingAndSaysNothing)
{
    ReportImagePaths p = paths();
    p.desktop = m_dir.filePath(QStringLiteral("no such folder"));
    EXPECT_TRUE(exportReportImage(sampleValues(), p).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(p.desktop));

    // Temporary files that cannot be written stop the export before the
    // desktop: no stale picture is copied.
    ASSERT_TRUE(writeFile(paths().tempJpeg, QByteArrayLiteral("stale")));
    p = paths();
    p.tempBitmap = m_dir.filePath(QStringLiteral("missing/临时图片.bmp"));
    EXPECT_TRUE(exportReportImage(sampleValues(), p).isEmpty());
    EXPECT_TRUE(desktopFiles().isEmpty());
}

} // namespace
