#pragma once
// A sample report and the ways to render it for the page tests: into a PDF
// whose page is the format's paper with the printable area at its corner,
// and back as words (pdftotext) or as pixels (pdftoppm).
#include "report/pdf_words.h"
#include "report/report_layout.h"
#include "records/schema.h"
#include "report/report_values.h"

#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace wolan::test {

// Solid pictures, so that their corners can be found in a raster.
inline QImage solidImage(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The diagnosis page as the doctor filled it: the examination, the sex box
// as it shows and the address label. A label that names no address kind
// (only a damaged settings file or these tests give one) is printed as it
// stands; the examination then has no address kind.
struct PageFields : Examination {
    QString sexBox;
    QString addressLabel;

    void setSexBox(const QString& text)
    {
        sexBox = text;
        setSexCaption(text);
    }
    void setAddressLabel(const QString& caption)
    {
        addressLabel = caption;
        setAddressCaption(caption);
    }
};

inline report::ReportValues pageValues(report::ReportSource source, const PageFields& fields, const QImage& picture,
                                       const report::ReportPreferences& preferences)
{
    report::ReportValues values = report::ReportValues::fromPage(source, fields, fields.sexBox, picture, preferences);
    values.texts.addressCaption = fields.addressLabel;
    return values;
}

inline PageFields sampleFields()
{
    PageFields f;
    f.name = QStringLiteral("张 三");
    f.setSexBox(QStringLiteral("男"));
    f.age = QStringLiteral("3");
    f.ageUnit = schema::Months;
    f.setAddressLabel(QStringLiteral("地址"));
    f.address = QStringLiteral("幸福路　1 号");
    f.department = QStringLiteral("内科");
    f.findings = QStringLiteral("肝脏大小形态正常，包膜光滑。\r\n胆囊未见明显异常。");
    f.conclusion = QStringLiteral("肝胆未见明显异常。");
    f.remark = QStringLiteral("请结合临床。");
    f.referrer = QStringLiteral("李四");
    f.examiner = QStringLiteral("王五");
    f.time = ExamTime(2015, 3, 7);
    return f;
}

inline report::ReportPreferences samplePreferences(const QString& title = QStringLiteral("XX医院超声影像报告单"),
                                                   const QString& logoChoice = QStringLiteral("默认"))
{
    return {title, solidImage(60, 60, Qt::blue), logoChoice};
}

inline report::ReportValues sampleValues(report::ReportSource source = report::ReportSource::DiagnosisPage)
{
    return pageValues(source, sampleFields(), solidImage(472, 184, Qt::red), samplePreferences());
}

// Renders through the printing routine into `path`; false when painting failed.
inline bool renderPdf(const QString& path, const report::ReportValues& values, report::PaperFormat paper)
{
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(report::paperSizeMm(paper), QPageSize::Millimeter),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    return report::paintReport(writer, values, paper);
}

// One page of a PDF as pixels at `dpi`.
inline QImage rasterPage(const QString& pdf, int page, int dpi)
{
    QTemporaryDir dir;
    QProcess process;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                               QString::number(page), QStringLiteral("-l"), QString::number(page),
                                               QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm failed on " << pdf.toStdString();
        return QImage();
    }
    return QImage(prefix + QStringLiteral(".png"));
}

// The pixel at a point given in hundredths of a millimetre from the page's corner.
inline QColor pixelAt(const QImage& page, double x, double y, int dpi)
{
    const double perUnit = dpi / 2540.0;
    return page.pixelColor(int(x * perUnit), int(y * perUnit));
}

inline bool isRed(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
inline bool isBlue(QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }
inline bool isWhite(QColor c) { return c.red() > 240 && c.green() > 240 && c.blue() > 240; }
inline bool isDark(QColor c) { return c.red() < 128 && c.green() < 128 && c.blue() < 128; }

} // namespace wolan::test
