// The reviewer's line of a signed report ("审核医师 显示名 YYYY-MM-DD HH:MM"):
// its text, and its place on the disclaimer's line on 16K, A4 and the
// report image, inside the page and clear of every other part drawn,
// checked from the parts the drawing routine lists and again on what is
// rendered (the PDF through pdftotext and pdftoppm, the image's pixels).
// A report without a current signature is drawn as it always was.
#include "report/report_fixture.h"
#include "report/report_image.h"

#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace wolan;
using namespace wolan::report;
using namespace wolan::test;

namespace {

SignOff signedBy(const QString& display, const QDateTime& at, const QString& role = QStringLiteral("dr_zhou"))
{
    SignOff s;
    s.state = SignState::Signed;
    s.signer = role;
    s.signerDisplay = display;
    s.at = at;
    s.revision = 1;
    return s;
}

QDateTime localTime(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, 42), Qt::LocalTime);
}

TEST(ReviewerLine, TextByTheSignatureState)
{
    const QDateTime at = localTime(2027, 1, 5, 9, 7);
    struct Case {
        const char* what;
        SignOff signOff;
        QString expected;
    };
    SignOff amended = signedBy(QStringLiteral("周主任"), at);
    amended.state = SignState::AmendedUnsigned;
    SignOff never;
    SignOff noTime = signedBy(QStringLiteral("周主任"), QDateTime());
    const Case cases[] = {
        {"signed", signedBy(QStringLiteral("周主任"), at), QStringLiteral("审核医师 周主任 2027-01-05 09:07")},
        {"display name with blanks around", signedBy(QStringLiteral(" 周主任 "), at),
         QStringLiteral("审核医师 周主任 2027-01-05 09:07")},
        {"no display name: the role", signedBy(QString(), localTime(2026, 12, 31, 23, 59)),
         QStringLiteral("审核医师 dr_zhou 2026-12-31 23:59")},
        {"amended, not signed again", amended, QString()},
        {"never signed", never, QString()},
        {"signed without a time", noTime, QString()},
        {"signed without a name", signedBy(QString(), at, QString()), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reviewerLine(c.signOff), c.expected) << c.what;
}

// The server's time is shown in the workstation's local time, whatever
// zone it came in.
TEST(ReviewerLine, TimeInTheWorkstationsLocalTime)
{
    const QDateTime local = localTime(2027, 3, 1, 8, 30);
    const QDateTime utc = local.toUTC();
    const QDateTime east = local.toTimeZone(QTimeZone(9 * 3600));
    for (const QDateTime& at : {local, utc, east})
        EXPECT_EQ(reviewerLine(signedBy(QStringLiteral("周"), at)), QStringLiteral("审核医师 周 2027-03-01 08:30"));
}

enum class Output { K16, A4, Image };

struct OutputCase {
    Output output;
    const char* name;
    QRectF page; // painter units
    double disclaimerY;
    double reviewerRight;
};

const OutputCase kOutputs[] = {
    {Output::K16, "16K", QRectF(0, 0, 19700, 27100), 1000 + 23980, 1700 + 16600},
    {Output::A4, "A4", QRectF(0, 0, 21000, 29700), 2100 + 24680, 1800 + 16600},
    {Output::Image, "image", QRectF(0, 0, 570, 770), 718, 520},
};

struct NameCase {
    const char* what;
    QString display;
    bool longValues; // the footer's values as long as their fields hold
};

const QString kLongName = QStringLiteral("欧阳诸葛司马上官端木长孙慕容复");

const NameCase kNames[] = {
    {"three-character name", QStringLiteral("周主任"), false},
    {"fifteen-character name, long footer values", kLongName, true},
};

ReportValues signedValues(const NameCase& n, std::optional<SignOff> signOff = std::nullopt)
{
    PageFields fields = sampleFields();
    if (n.longValues) {
        fields.examiner = kLongName;
        fields.referrer = kLongName;
        fields.time = ExamTime(2015, 12, 28);
    }
    ReportValues values =
        pageValues(ReportSource::RecordPage, fields, solidImage(472, 184, Qt::red), samplePreferences());
    values.signOff = signOff ? *signOff : signedBy(n.display, localTime(2027, 1, 5, 9, 7));
    return values;
}

PaperFormat paperOf(Output output) { return output == Output::A4 ? PaperFormat::A4 : PaperFormat::K16; }

// Draws the values on the output; the parts drawn, and the PDF's path
// (print) or the image.
struct Drawn {
    std::vector<DrawnPart> parts;
    QString pdf;
    QImage image;
};

Drawn draw(const ReportValues& values, Output output, const QTemporaryDir& dir, const QString& name)
{
    Drawn d;
    if (output == Output::Image) {
        d.image = drawReportImage(values, &d.parts);
        return d;
    }
    d.pdf = dir.filePath(name + QStringLiteral(".pdf"));
    QPdfWriter writer(d.pdf);
    writer.setResolution(1200);
    const PaperFormat paper = paperOf(output);
    writer.setPageLayout(QPageLayout(QPageSize(paperSizeMm(paper), QPageSize::Millimeter), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    EXPECT_TRUE(paintReport(writer, values, paper, &d.parts));
    return d;
}

std::vector<DrawnPart> partsWithText(const std::vector<DrawnPart>& parts, const QString& text)
{
    std::vector<DrawnPart> found;
    for (const DrawnPart& part : parts) {
        if (part.kind == DrawnPart::Kind::Text && part.text == text)
            found.push_back(part);
    }
    return found;
}

// The smallest rectangle holding every pixel in which the images differ.
QRect differingPixels(const QImage& a, const QImage& b)
{
    QRect box;
    if (a.size() != b.size()) {
        ADD_FAILURE() << "the images differ in size";
        return box;
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

bool anyDark(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isDark(image.pixelColor(x, y)))
                return true;
        }
    }
    return false;
}

constexpr int kDpi = 300;

// A box in painter units as pixels of the rendered output, grown by
// `slack` pixels for the antialiased edge of the glyphs.
QRect pixelBox(const QRectF& box, Output output, int slack)
{
    const double perUnit = output == Output::Image ? 1.0 : kDpi / 2540.0;
    return QRect(QPoint(int(std::floor(box.left() * perUnit)) - slack, int(std::floor(box.top() * perUnit)) - slack),
                 QPoint(int(std::ceil(box.right() * perUnit)) + slack, int(std::ceil(box.bottom() * perUnit)) + slack));
}

class ReviewerPlace : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
};

// From the parts drawn: one reviewer line, on the disclaimer's line, ending
// under the examining doctor's underline, inside the page, and touching no
// other text, underline or picture; the other parts are those of the
// unsigned report, at the same places.
TEST_F(ReviewerPlace, OnTheDisclaimersLineClearOfEverything)
{
    for (const OutputCase& o : kOutputs) {
        for (const NameCase& n : kNames) {
            SCOPED_TRACE(std::string(o.name) + ", " + n.what);
            const ReportValues values = signedValues(n);
            const QString line = reviewerLine(values.signOff);
            ASSERT_FALSE(line.isEmpty());
            const Drawn signedReport = draw(values, o.output, m_dir, QStringLiteral("signed"));
            const std::vector<DrawnPart> reviewer = partsWithText(signedReport.parts, line);
            ASSERT_EQ(reviewer.size(), 1u);
            const QRectF box = reviewer[0].box;
            EXPECT_EQ(reviewer[0].page, 1);
            EXPECT_TRUE(o.page.contains(box)) << box.left() << "," << box.top() << " " << box.width() << "x"
                                              << box.height();
            EXPECT_NEAR(box.right(), o.reviewerRight, 0.01);

            const std::vector<DrawnPart> disclaimer = partsWithText(signedReport.parts, kDisclaimer);
            ASSERT_EQ(disclaimer.size(), 1u);
            // Within the disclaimer's line (a line set smaller keeps its baseline).
            EXPECT_NEAR(disclaimer[0].box.top(), o.disclaimerY, 0.01);
            EXPECT_GE(box.top(), disclaimer[0].box.top() - 0.01);
            EXPECT_LE(box.bottom(), disclaimer[0].box.bottom() + 0.01);
            EXPECT_GT(box.left(), disclaimer[0].box.right());

            for (const DrawnPart& part : signedReport.parts) {
                if (part.page == 1 && &part != &reviewer[0] && !(part.kind == DrawnPart::Kind::Text && part.text == line))
                    EXPECT_FALSE(part.box.intersects(box)) << "overlaps \"" << part.text.toStdString() << "\" at "
                                                           << part.box.left() << "," << part.box.top();
            }

            ReportValues unsignedValues = values;
            unsignedValues.signOff = SignOff();
            const Drawn plain = draw(unsignedValues, o.output, m_dir, QStringLiteral("plain"));
            std::vector<DrawnPart> others;
            for (const DrawnPart& part : signedReport.parts) {
                if (!(part.kind == DrawnPart::Kind::Text && part.text == line))
                    others.push_back(part);
            }
            ASSERT_EQ(others.size(), plain.parts.size());
            for (size_t i = 0; i < others.size(); ++i) {
                EXPECT_EQ(others[i].text, plain.parts[i].text);
                EXPECT_EQ(others[i].box, plain.parts[i].box) << others[i].text.toStdString();
            }
        }
    }
}

// A long name is set smaller and narrowed into the room between the
// disclaimer and the underline's end; a short one keeps its natural size.
TEST_F(ReviewerPlace, LongNameSetSmallerIntoItsRoom)
{
    for (const OutputCase& o : kOutputs) {
        SCOPED_TRACE(o.name);
        const Drawn shortName = draw(signedValues(kNames[0]), o.output, m_dir, QStringLiteral("short"));
        const Drawn longName = draw(signedValues(kNames[1]), o.output, m_dir, QStringLiteral("long"));
        const DrawnPart disclaimer = partsWithText(shortName.parts, kDisclaimer).at(0);
        const DrawnPart small = partsWithText(shortName.parts, reviewerLine(signedValues(kNames[0]).signOff)).at(0);
        const DrawnPart large = partsWithText(longName.parts, reviewerLine(signedValues(kNames[1]).signOff)).at(0);
        EXPECT_NEAR(small.box.height(), disclaimer.box.height(), 0.01);
        EXPECT_LT(large.box.height(), disclaimer.box.height());
        EXPECT_GE(large.box.height(), disclaimer.box.height() * 0.6 - 0.01);
        // One em of the disclaimer's font between the two.
        EXPECT_NEAR(large.box.left() - disclaimer.box.right(), disclaimer.box.height(), disclaimer.box.height() * 0.05);
    }
}

// On what is rendered: the pixels a signature adds lie inside the line's
// box and nowhere else, there is ink in it, and (on paper) pdftotext reads
// the line back at that place.
TEST_F(ReviewerPlace, RenderedWhereTheLayoutPlacesIt)
{
    for (const OutputCase& o : kOutputs) {
        for (const NameCase& n : kNames) {
            SCOPED_TRACE(std::string(o.name) + ", " + n.what);
            const ReportValues values = signedValues(n);
            ReportValues unsignedValues = values;
            unsignedValues.signOff = SignOff();
            const Drawn signedReport = draw(values, o.output, m_dir, QStringLiteral("signed"));
            const Drawn plain = draw(unsignedValues, o.output, m_dir, QStringLiteral("plain"));
            const std::vector<DrawnPart> reviewer = partsWithText(signedReport.parts, reviewerLine(values.signOff));
            ASSERT_EQ(reviewer.size(), 1u);
            const QRectF box = reviewer[0].box;

            const QImage withLine = o.output == Output::Image ? signedReport.image : rasterPage(signedReport.pdf, 1, kDpi);
            const QImage without = o.output == Output::Image ? plain.image : rasterPage(plain.pdf, 1, kDpi);
            ASSERT_FALSE(withLine.isNull());
            const QRect added = differingPixels(withLine, without);
            ASSERT_FALSE(added.isEmpty());
            EXPECT_TRUE(pixelBox(box, o.output, 1).contains(added))
                << "added ink at " << added.x() << "," << added.y() << " " << added.width() << "x" << added.height();
            EXPECT_TRUE(anyDark(withLine, pixelBox(box, o.output, 0)));

            if (o.output == Output::Image)
                continue;
            const PdfText text = readPdfText(signedReport.pdf);
            ASSERT_EQ(text.pages.size(), 1);
            const QList<PdfWord> label = text.find(QStringLiteral("审核医师"));
            ASSERT_EQ(label.size(), 1) << text.pageText(1).toStdString();
            EXPECT_NEAR(label[0].xMin, box.left() / 100.0, 0.5);
            EXPECT_GE(label[0].yMin, box.top() / 100.0 - 0.5);
            EXPECT_LE(label[0].yMax, box.bottom() / 100.0 + 0.5);
            QString read;
            for (const PdfWord& word : text.words) {
                if (word.yMin >= box.top() / 100.0 - 0.5 && word.yMax <= box.bottom() / 100.0 + 0.5
                    && word.xMin >= box.left() / 100.0 - 0.5)
                    read += word.text;
            }
            EXPECT_EQ(read.toStdString(),
                      (QStringLiteral("审核医师") + n.display + QStringLiteral("2027-01-0509:07")).toStdString());
        }
    }
}

// Only a signature of the current revision prints: an amended one, or
// none, draws the report pixel for pixel as an unsigned one.
TEST_F(ReviewerPlace, NoLineWithoutACurrentSignature)
{
    SignOff amended = signedBy(QStringLiteral("周主任"), localTime(2027, 1, 5, 9, 7));
    amended.state = SignState::AmendedUnsigned;
    const QImage plain = drawReportImage(signedValues(kNames[0], SignOff()));
    const QImage afterAmendment = drawReportImage(signedValues(kNames[0], amended));
    EXPECT_TRUE(differingPixels(plain, afterAmendment).isEmpty());
    std::vector<DrawnPart> parts;
    drawReportImage(signedValues(kNames[0], amended), &parts);
    for (const DrawnPart& part : parts)
        EXPECT_FALSE(part.text.startsWith(QStringLiteral("审核医师"))) << part.text.toStdString();
}

} // namespace
