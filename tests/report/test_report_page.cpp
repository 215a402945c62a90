// The printed page read back from the PDF by poppler's pdftotext and
// pdftoppm: every text at its place for 16K and A4, the title rule, the
// caption rule, the underlines, the picture and the logo, and a long remark
// running on to a second page.
#include "report/report_fixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::test;
using report::PaperFormat;
using report::ReportSource;

namespace {

constexpr double kToleranceMm = 0.5;
constexpr int kDpi = 300;

struct Spot {
    QString text;
    double x; // hundredths of a millimetre from the page origin offset
    double y;
};

struct PaperCase {
    PaperFormat paper;
    const char* name;
    double originX, originY;
    double pageWidthMm, pageHeightMm;
    double titleY;
    double conclusionLabelY, remarkLabelY, conclusionY, remarkY, footerY, disclaimerY, logoY;
};

const PaperCase kPapers[] = {
    {PaperFormat::K16, "16K", 1700, 1000, 197, 271, 180, 16900, 20410, 17500, 21010, 23160, 23980, -200},
    {PaperFormat::A4, "A4", 1800, 2100, 210, 297, 0, 17400, 20910, 18000, 21510, 23860, 24680, -300},
};

class ReportPage : public ::testing::Test {
protected:
    QString pdfPath(const char* name) const { return m_dir.filePath(QString::fromLatin1(name) + ".pdf"); }

    PdfText render(const report::ReportValues& values, PaperFormat paper, const char* name = "report")
    {
        const QString path = pdfPath(name);
        EXPECT_TRUE(renderPdf(path, values, paper));
        m_lastPdf = path;
        return readPdfText(path);
    }

    // The word that starts with `spot.text` on `page`, at the spot.
    static void expectAt(const PdfText& text, const Spot& spot, double originX, double originY, int page = 1)
    {
        const double xMm = (originX + spot.x) / 100.0;
        const double yMm = (originY + spot.y) / 100.0;
        for (const PdfWord& word : text.find(spot.text)) {
            if (word.page != page)
                continue;
            EXPECT_NEAR(word.xMin, xMm, kToleranceMm) << spot.text.toStdString();
            EXPECT_NEAR(word.yMin, yMm, kToleranceMm) << spot.text.toStdString();
            return;
        }
        ADD_FAILURE() << "no \"" << spot.text.toStdString() << "\" on page " << page << " in: "
                      << text.pageText(page).toStdString();
    }

    QTemporaryDir m_dir;
    QString m_lastPdf;
};

// The places and byte widths of the layout are made for a Song face whose
// line is one em and whose digits are half an em wide; the set-up installs
// it (Debian package fonts-arphic-uming).
TEST(ReportFace, IsTheOneEmSongFace)
{
    ASSERT_EQ(report::reportFontFamily(), QStringLiteral("AR PL UMing CN"));
    QFont font(report::reportFontFamily());
    font.setPixelSize(1000);
    const QFontMetricsF metrics(font);
    const report::LineMetrics line = report::lineMetrics(font, metrics);
    EXPECT_NEAR(line.height, 1000, 10);
    EXPECT_NEAR(metrics.horizontalAdvance(QStringLiteral("0123456789")), 5000, 1);
    EXPECT_NEAR(metrics.horizontalAdvance(QStringLiteral("大")), 1000, 1);
}

TEST_F(ReportPage, EveryTextAtItsPlaceOn16KAndA4)
{
    for (const PaperCase& p : kPapers) {
        SCOPED_TRACE(p.name);
        const PdfText text = render(sampleValues(ReportSource::DiagnosisPage), p.paper, p.name);
        ASSERT_EQ(text.pages.size(), 1);
        // The PDF states its page in whole points.
        EXPECT_NEAR(text.pages[0].width, p.pageWidthMm, 0.2);
        EXPECT_NEAR(text.pages[0].height, p.pageHeightMm, 0.2);
        const double f = p.footerY;
        const Spot spots[] = {
            {QStringLiteral("XX医院超声影像报告单"), 4100, p.titleY},
            {QStringLiteral("姓名"), 0, 1880},
            {QStringLiteral("性别"), 4000, 1880},
            {QStringLiteral("年龄"), 6500, 1880},
            {QStringLiteral("地址"), 9000, 1880},
            {QStringLiteral("科室"), 13000, 1880},
            {QStringLiteral("张三"), 1250, 1880},
            {QStringLiteral("男"), 5250, 1880},
            {QStringLiteral("3月"), 7750, 1880},
            {QStringLiteral("幸福路1号"), 10250, 1880},
            {QStringLiteral("内科"), 14250, 1880},
            {QStringLiteral("超声所见："), 0, 9150},
            {QStringLiteral("肝脏大小形态正常，包膜光滑。"), 0, 9750},
            {QStringLiteral("超声提示："), 0, p.conclusionLabelY},
            {QStringLiteral("肝胆未见明显异常。"), 0, p.conclusionY},
            {QStringLiteral("备注："), 0, p.remarkLabelY},
            {QStringLiteral("请结合临床。"), 0, p.remarkY},
            {QStringLiteral("检查日期"), 0, f},
            {QStringLiteral("送检医师"), 5500, f},
            {QStringLiteral("检查医师"), 11000, f},
            {QStringLiteral("2015年3月7日"), 2300, f},
            {QStringLiteral("李四"), 7800, f},
            {QStringLiteral("王五"), 13300, f - 10},
            {QStringLiteral("(仅供疾病诊断参考，不作证明用）"), 1500, p.disclaimerY},
        };
        for (const Spot& spot : spots)
            expectAt(text, spot, p.originX, p.originY);
    }
}

// The face's line is one em: lines of 13 point text stand 13 points plus
// two device dots apart, and fifteen lines of findings end above
// "超声提示：" on 16K (a face with a taller line fits eleven).
TEST_F(ReportPage, FindingsLinesOneEmPlusTwoDotsApartAndFifteenFit)
{
    PageFields fields = sampleFields();
    QStringList lines;
    for (int i = 1; i <= 15; ++i)
        lines << QStringLiteral("所见第%1行肝脏大小形态正常").arg(i, 2, 10, QLatin1Char('0'));
    fields.findings = lines.join(QStringLiteral("\r\n"));
    const PdfText text = render(
        pageValues(ReportSource::DiagnosisPage, fields, QImage(), samplePreferences()),
        PaperFormat::K16);
    const double em = qRound(13 * 2540.0 / 72) / 100.0; // 13 point in whole hundredths of a millimetre
    const double twoDots = 2 * 25.4 / 1200;
    const QList<PdfWord> label = text.find(QStringLiteral("超声提示："));
    ASSERT_EQ(label.size(), 1);
    for (int i = 1; i <= 15; ++i) {
        const QList<PdfWord> found = text.find(lines[i - 1]);
        ASSERT_EQ(found.size(), 1) << i;
        EXPECT_NEAR(found[0].xMin, 17.0, kToleranceMm) << i;
        EXPECT_NEAR(found[0].yMin - text.find(lines[0]).value(0).yMin, (i - 1) * (em + twoDots), 0.05) << i;
        EXPECT_LT(found[0].yMax, label[0].yMin) << "line " << i << " runs into the conclusion's label";
    }
}

// A line takes the width of its bytes at half an em each, as in a
// Song-style face: Chinese lines keep their natural width, lines of wide
// Latin letters are narrowed into it instead of running off the paper.
TEST_F(ReportPage, LinesKeepToTheWidthOfTheirBytes)
{
    PageFields fields = sampleFields();
    fields.findings = QString(37, QChar(u'肝')) + QStringLiteral("\r\n") + QString(74, QLatin1Char('m'))
                      + QStringLiteral("\r\n") + QString(10, QChar(u'脾'));
    const PdfText text = render(
        pageValues(ReportSource::DiagnosisPage, fields, QImage(), samplePreferences()),
        PaperFormat::K16);
    const double em = 13 * 25.4 / 72; // 13 point in millimetres
    const PdfWord chinese = text.find(QString(37, QChar(u'肝'))).value(0);
    const PdfWord latin = text.find(QString(74, QLatin1Char('m'))).value(0);
    const PdfWord shortLine = text.find(QString(10, QChar(u'脾'))).value(0);
    EXPECT_NEAR(chinese.xMax - chinese.xMin, 37 * em, 0.3);
    EXPECT_NEAR(latin.xMin, 17.0, kToleranceMm);
    EXPECT_LE(latin.xMax, 17.0 + 37 * em + 0.3);
    EXPECT_NEAR(shortLine.xMax - shortLine.xMin, 10 * em, 0.3);
}

TEST_F(ReportPage, TitleRuleAt26And27Bytes)
{
    const QString title26 = QStringLiteral("某市人民医院超声影像报告单");       // 26 bytes
    const QString title27 = QStringLiteral("某市人民医院超声影像报告单A");      // 27 bytes
    auto withTitle = [](const QString& title) {
        return pageValues(ReportSource::DiagnosisPage, sampleFields(), QImage(),
                                              samplePreferences(title));
    };
    const PdfText long16 = render(withTitle(title27), PaperFormat::K16, "t27");
    const PdfText short16 = render(withTitle(title26), PaperFormat::K16, "t26");
    expectAt(short16, {title26, 2825, 180}, 1700, 1000);
    expectAt(long16, {title27, 3895, 180}, 1700, 1000);
    const PdfText shortA4 = render(withTitle(title26), PaperFormat::A4, "t26a4");
    expectAt(shortA4, {title26, 2825, 0}, 1800, 2100);

    // 24 point against 19 point: the text heights keep that ratio.
    const PdfWord big = short16.find(title26).value(0);
    const PdfWord small = long16.find(title27).value(0);
    ASSERT_GT(small.yMax - small.yMin, 0);
    EXPECT_NEAR((big.yMax - big.yMin) / (small.yMax - small.yMin), 24.0 / 19.0, 0.01);
}

TEST_F(ReportPage, ThreeCharacterCaptionMovesAddressAndDepartment)
{
    PageFields fields = sampleFields();
    fields.setAddressLabel(QStringLiteral("住院号"));
    fields.address = QStringLiteral("A1234");
    for (const PaperCase& p : kPapers) {
        SCOPED_TRACE(p.name);
        const PdfText text = render(pageValues(ReportSource::DiagnosisPage, fields, QImage(),
                                                                   samplePreferences()),
                                    p.paper, p.name);
        expectAt(text, {QStringLiteral("住院号"), 9000, 1880}, p.originX, p.originY);
        expectAt(text, {QStringLiteral("科室"), 13564, 1880}, p.originX, p.originY);
        expectAt(text, {QStringLiteral("A1234"), 10814, 1880}, p.originX, p.originY);
        expectAt(text, {QStringLiteral("内科"), 14814, 1880}, p.originX, p.originY);
    }
}

TEST_F(ReportPage, CaptionOfAnotherLengthPrintsNoAddressNoDepartment)
{
    PageFields fields = sampleFields();
    fields.setAddressLabel(QStringLiteral("床位号码"));
    const PdfText text = render(
        pageValues(ReportSource::DiagnosisPage, fields, QImage(), samplePreferences()),
        PaperFormat::K16);
    expectAt(text, {QStringLiteral("床位号码"), 9000, 1880}, 1700, 1000);
    EXPECT_TRUE(text.find(QStringLiteral("科室")).isEmpty());
    EXPECT_TRUE(text.find(QStringLiteral("幸福路")).isEmpty());
    EXPECT_TRUE(text.find(QStringLiteral("内科")).isEmpty());
    EXPECT_FALSE(text.find(QStringLiteral("张三")).isEmpty());
}

TEST_F(ReportPage, RecordPagePrintsTheExaminingDoctorOnTheFooterLine)
{
    const PdfText diagnosis = render(sampleValues(ReportSource::DiagnosisPage), PaperFormat::K16, "diagnosis");
    const PdfText record = render(sampleValues(ReportSource::RecordPage), PaperFormat::K16, "record");
    const PdfWord onDiagnosis = diagnosis.find(QStringLiteral("王五")).value(0);
    const PdfWord onRecord = record.find(QStringLiteral("王五")).value(0);
    const PdfWord dateOnRecord = record.find(QStringLiteral("2015年")).value(0);
    EXPECT_NEAR(onRecord.yMin, dateOnRecord.yMin, 0.01);
    EXPECT_NEAR(onRecord.yMin - onDiagnosis.yMin, 0.1, 0.01);
}

TEST_F(ReportPage, EmptyFieldsPrintNothingButLabelsAndUnderlines)
{
    PageFields fields;
    fields.setAddressLabel(QStringLiteral("地址"));
    const report::ReportValues values =
        pageValues(ReportSource::DiagnosisPage, fields, QImage(), samplePreferences());
    const PdfText text = render(values, PaperFormat::K16);
    for (const char* label : {"姓名", "性别", "年龄", "地址", "科室", "超声所见：", "超声提示：", "备注：", "检查日期",
                              "送检医师", "检查医师", "(仅供"})
        EXPECT_EQ(text.find(QString::fromUtf8(label)).size(), 1) << label;
    EXPECT_TRUE(text.find(QStringLiteral("年3月")).isEmpty());

    const QImage page = rasterPage(m_lastPdf, 1, kDpi);
    ASSERT_FALSE(page.isNull());
    auto darkRun = [&](double from, double to, double y) {
        for (double x = from; x <= to; x += 20) {
            if (!isDark(pixelAt(page, 1700 + x, 1000 + y, kDpi)))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(darkRun(1200, 3850, 2430));   // name
    EXPECT_TRUE(darkRun(5100, 6350, 2430));   // sex
    EXPECT_TRUE(darkRun(7600, 8850, 2430));   // age
    EXPECT_TRUE(darkRun(10200, 12850, 2430)); // address, two-character caption
    EXPECT_TRUE(darkRun(14200, 16580, 2430)); // department
    EXPECT_TRUE(isWhite(pixelAt(page, 1700 + 12950, 1000 + 2430, kDpi)));
    EXPECT_TRUE(isWhite(pixelAt(page, 1700 + 16700, 1000 + 2430, kDpi)));
    for (const auto& [from, to] : {std::pair{2150, 5350}, {7650, 10850}, {13150, 16550}})
        EXPECT_TRUE(darkRun(from, to, 23160 + 550)) << from;
    EXPECT_TRUE(isWhite(pixelAt(page, 1700 + 16700, 1000 + 23710, kDpi)));
}

TEST_F(ReportPage, UnderlinesFollowTheCaptionLength)
{
    struct CaptionCase {
        const char* caption;
        bool two, three;
    };
    for (const CaptionCase& c : {CaptionCase{"部位", true, false}, CaptionCase{"门诊号", false, true},
                                 CaptionCase{"号", false, false}}) {
        SCOPED_TRACE(c.caption);
        PageFields fields;
        fields.setAddressLabel(QString::fromUtf8(c.caption));
        const QString path = pdfPath("caption");
        ASSERT_TRUE(renderPdf(path,
                              pageValues(ReportSource::DiagnosisPage, fields, QImage(),
                                                             samplePreferences()),
                              PaperFormat::A4));
        const QImage page = rasterPage(path, 1, kDpi);
        auto dark = [&](double x) { return isDark(pixelAt(page, 1800 + x, 2100 + 2430, kDpi)); };
        EXPECT_EQ(dark(11500), c.two || c.three); // inside both address underlines
        EXPECT_EQ(dark(12950), c.three);          // past the two-character one's end
        EXPECT_EQ(dark(15500), c.two || c.three); // department underline
    }
}

TEST_F(ReportPage, PictureStretchedToItsBoxAndLogoInTheCorner)
{
    for (const PaperCase& p : kPapers) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(renderPdf(pdfPath(p.name), sampleValues(), p.paper));
        const QImage page = rasterPage(pdfPath(p.name), 1, kDpi);
        ASSERT_FALSE(page.isNull());
        auto at = [&](double x, double y) { return pixelAt(page, p.originX + x, p.originY + y, kDpi); };
        // Picture: 30, 2590, 16614 by 6476.
        EXPECT_TRUE(isRed(at(30 + 40, 2590 + 40)));
        EXPECT_TRUE(isRed(at(16644 - 40, 9066 - 40)));
        EXPECT_TRUE(isRed(at(30 + 40, 9066 - 40)));
        EXPECT_TRUE(isRed(at(16644 - 40, 2590 + 40)));
        EXPECT_TRUE(isWhite(at(30 - 60, 5000)));
        EXPECT_TRUE(isWhite(at(16644 + 60, 5000)));
        EXPECT_TRUE(isWhite(at(3000, 9066 + 60)));
        // Logo: 1500 by 1500 at 0, -200 (16K) or 0, -300 (A4).
        EXPECT_TRUE(isBlue(at(40, p.logoY + 40)));
        EXPECT_TRUE(isBlue(at(1500 - 40, p.logoY + 1500 - 40)));
        EXPECT_TRUE(isWhite(at(-60, p.logoY + 700)));
        EXPECT_TRUE(isWhite(at(1500 + 60, p.logoY + 700)));
    }
}

TEST_F(ReportPage, NoLogoWhenItIsSwitchedOffOrMissing)
{
    for (const auto& preferences : {samplePreferences(QStringLiteral("XX医院超声影像报告单"), QStringLiteral("不显")),
                                    report::ReportPreferences{QStringLiteral("T"), QImage(), QStringLiteral("自选")}}) {
        const report::ReportValues values = pageValues(
            ReportSource::DiagnosisPage, sampleFields(), solidImage(472, 184, Qt::red), preferences);
        ASSERT_TRUE(renderPdf(pdfPath("nologo"), values, PaperFormat::K16));
        const QImage page = rasterPage(pdfPath("nologo"), 1, kDpi);
        for (const auto& [x, y] : {std::pair{40, -160}, {750, 550}, {1460, 1260}})
            EXPECT_TRUE(isWhite(pixelAt(page, 1700 + x, 1000 + y, kDpi))) << x << "," << y;
    }
}

// The number of images pdfimages lists on one page.
int imagesOnPage(const QString& pdf, int page)
{
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QStringLiteral("-f"), QString::number(page),
                                                QStringLiteral("-l"), QString::number(page), pdf});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdfimages failed on " << pdf.toStdString();
        return -1;
    }
    // Two heading lines, then one line per image.
    const QStringList rows = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return int(rows.size()) - 2;
}

// A remark running past the bottom of the page continues on page 2, and
// page 2 holds that continuation only: the underlines, the picture and the
// logo stay on page 1 with the rest of the report.
TEST_F(ReportPage, LongRemarkContinuesAloneOnASecondPage)
{
    PageFields fields = sampleFields();
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines << QStringLiteral("备注第%1行").arg(i);
    fields.remark = lines.join(QStringLiteral("\r\n"));
    const report::ReportValues values = pageValues(
        ReportSource::DiagnosisPage, fields, solidImage(472, 184, Qt::red), samplePreferences());
    const PdfText text = render(values, PaperFormat::K16);
    ASSERT_EQ(text.pages.size(), 2);

    // Page 1 is filled down to its bottom edge, no line crossing it; the
    // next line starts page 2 at the top of the printable area.
    int lastOnFirst = 0;
    for (int i = 1; i <= 40; ++i) {
        const QList<PdfWord> found = text.find(QStringLiteral("备注第%1行").arg(i));
        ASSERT_EQ(found.size(), 1) << i;
        const PdfWord& word = found[0];
        EXPECT_NEAR(word.xMin, 17.0, kToleranceMm);
        if (word.page == 1) {
            EXPECT_EQ(lastOnFirst, i - 1) << "lines stay in order";
            lastOnFirst = i;
            EXPECT_LE(word.yMax, 271.0);
        } else if (i == lastOnFirst + 1) {
            EXPECT_NEAR(word.yMin, 0.0, kToleranceMm);
        }
    }
    EXPECT_GT(lastOnFirst, 5);
    EXPECT_LT(lastOnFirst, 40);
    expectAt(text, {QStringLiteral("备注第1行"), 0, 21010}, 1700, 1000);
    // Every word on page 2 belongs to the remark.
    for (const PdfWord& word : text.words) {
        if (word.page == 2)
            EXPECT_TRUE(word.text.startsWith(QStringLiteral("备注第"))) << word.text.toStdString();
    }

    // The picture and the logo are images of page 1; page 2 has none.
    EXPECT_EQ(imagesOnPage(m_lastPdf, 1), 2);
    EXPECT_EQ(imagesOnPage(m_lastPdf, 2), 0);
    const QImage first = rasterPage(m_lastPdf, 1, kDpi);
    const QImage second = rasterPage(m_lastPdf, 2, kDpi);
    EXPECT_TRUE(isRed(pixelAt(first, 1700 + 8000, 1000 + 5000, kDpi)));
    EXPECT_TRUE(isBlue(pixelAt(first, 1700 + 750, 1000 + 550, kDpi)));
    EXPECT_TRUE(isDark(pixelAt(first, 1700 + 2500, 1000 + 2430, kDpi)));
    EXPECT_TRUE(isDark(pixelAt(first, 1700 + 3000, 1000 + 23710, kDpi)));
    for (const auto& [x, y] : {std::pair{8000, 5000}, {750, 550}, {2500, 2430}, {3000, 23710}})
        EXPECT_TRUE(isWhite(pixelAt(second, 1700 + x, 1000 + y, kDpi))) << x << "," << y;
}

// What pdftotext reads is what was printed: no ideograph comes back as
// the Kangxi or supplement radical that looks like it, so a PDF report can
// be searched and copied. The findings hold every ideograph a radical
// stands for.
TEST_F(ReportPage, TheTextReadBackIsThePrintedText)
{
    QString ideographs;
    for (char16_t radical = 0x2F00; radical <= 0x2FD5; ++radical) {
        const QString ideograph = QString(QChar(radical)).normalized(QString::NormalizationForm_KC);
        if (!ideographs.contains(ideograph))
            ideographs += ideograph;
    }
    ideographs += QStringLiteral("见贝车长门马鱼鸟风页饣纟讠钅龟齿麦黄");
    ideographs.prepend(QStringLiteral("肝脏大小形态正常。"));
    PageFields fields = sampleFields();
    fields.findings = ideographs;
    fields.time = ExamTime(2015, 12, 28);
    const PdfText text = render(
        pageValues(ReportSource::DiagnosisPage, fields, QImage(), samplePreferences()),
        PaperFormat::K16);
    QString all;
    for (const PdfWord& word : text.words)
        all += word.text;
    for (const QChar c : all)
        EXPECT_FALSE(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF)
            << "U+" << QString::number(c.unicode(), 16).toStdString() << " in " << all.toStdString();
    for (const char* printed : {"超声所见：", "超声提示：", "检查日期", "送检医师", "检查医师", "大小", "张三",
                                "2015年12月28日", "(仅供疾病诊断参考，不作证明用）"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(printed))) << printed;
    QString findings;
    for (const PdfWord& word : text.words) {
        if (word.yMin > 105.0 && word.yMin < 169.0) // the findings block
            findings += word.text;
    }
    EXPECT_EQ(findings, ideographs);
}

// Each header and footer value, as long as its field holds, ends before
// the label that follows it (or its underline's end): set smaller where it
// is longer than its room, whole all the same.
TEST_F(ReportPage, NoValueRunsIntoTheNextLabel)
{
    struct ValueCase {
        const char* what;
        std::function<void(PageFields&)> set;
        QString value;  // as printed
        QString next;   // the label that follows; empty: the underline's end
        double rightMm; // from the page origin offset, when `next` is empty
    };
    const QString digits40 = QStringLiteral("1234567890123456789012345678901234567890");
    const QString name15 = QStringLiteral("欧阳诸葛司马上官端木长孙慕容复");
    const ValueCase cases[] = {
        {"longest date", [](auto& f) { f.time = ExamTime(2015, 12, 28); }, QStringLiteral("2015年12月28日"),
         QStringLiteral("送检医师"), 0},
        {"name of 30 bytes", [&](auto& f) { f.name = name15; }, name15, QStringLiteral("性别"), 0},
        {"sex", [](auto& f) { f.setSexBox(QStringLiteral("男男男男男")); }, QStringLiteral("男男男男男"),
         QStringLiteral("年龄"), 0},
        {"age of 20 digits", [](auto& f) { f.age = QStringLiteral("12345678901234567890"); },
         QStringLiteral("12345678901234567890月"), QStringLiteral("地址"), 0},
        {"11-digit 门诊号", [](auto& f) { f.setAddressLabel(QStringLiteral("门诊号")); f.address = QStringLiteral("13912345678"); },
         QStringLiteral("13912345678"), QStringLiteral("科室"), 0},
        {"address of 40 digits", [&](auto& f) { f.address = digits40; }, digits40, QStringLiteral("科室"), 0},
        {"department of 30 bytes", [&](auto& f) { f.department = name15; }, name15, QString(), 166.3},
        {"referrer of 30 bytes", [&](auto& f) { f.referrer = name15; }, name15, QStringLiteral("检查医师"), 0},
        {"examiner of 30 bytes", [&](auto& f) { f.examiner = name15; }, name15, QString(), 166.0},
    };
    for (const PaperCase& p : kPapers) {
        for (const ValueCase& c : cases) {
            SCOPED_TRACE(std::string(p.name) + ", " + c.what);
            PageFields fields = sampleFields();
            c.set(fields);
            const PdfText text = render(
                pageValues(ReportSource::DiagnosisPage, fields, QImage(), samplePreferences()),
                p.paper, "value");
            const QList<PdfWord> value = text.find(c.value);
            ASSERT_EQ(value.size(), 1) << text.pageText(1).toStdString();
            EXPECT_EQ(value[0].text, c.value);
            double right = p.originX / 100.0 + c.rightMm;
            if (!c.next.isEmpty()) {
                const QList<PdfWord> label = text.find(c.next);
                ASSERT_FALSE(label.isEmpty());
                right = label[0].xMin;
            }
            EXPECT_LT(value[0].xMax, right);
        }
    }
}

} // namespace
