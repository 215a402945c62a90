#include "report/report_layout.h"

#include "platform/gbk.h"
#include "report/report_text_wrap.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <vector>

namespace wolan::report {

namespace {

// Hundredths of a millimetre per point.
constexpr double kPrintUnitsPerPoint = 2540.0 / 72.0;
// Screen pixels per point at the usual 96 dots per inch.
constexpr double kImageUnitsPerPoint = 96.0 / 72.0;

ReportLayout makePrintLayout(PaperFormat paper)
{
    const bool a4 = paper == PaperFormat::A4;
    ReportLayout l;
    l.origin = a4 ? QPointF(1800, 2100) : QPointF(1700, 1000);
    l.unitsPerPoint = kPrintUnitsPerPoint;
    l.penWidth = 20;
    l.lineExtraDots = 2;
    l.hinted = false;

    l.titleY = a4 ? 0 : 180;
    l.titleBase = 8350;
    l.titleShortStep = 850;
    l.titleLongStep = 660;
    l.titleShortFont = {24, true};
    l.titleLongFont = {19, true};

    l.headerLabelFont = {16, true};
    l.blockLabelFont = {16, false};
    l.valueFont = {13, false};
    l.disclaimerFont = {12, false};
    l.remarkFont = {10, false};

    l.nameLabel = {0, 1880};
    l.sexLabel = {4000, 1880};
    l.ageLabel = {6500, 1880};
    l.captionLabel = {9000, 1880};
    l.departmentLabelY = 1880;
    l.nameValue = {1250, 1880};
    l.sexValue = {5250, 1880};
    l.ageValue = {7750, 1880};
    l.addressValueY = 1880;
    l.twoCharacterCaption = {13000, 10250, 14250, QLineF(10100, 2430, 12900, 2430), QLineF(14100, 2430, 16630, 2430)};
    l.threeCharacterCaption = {13564, 10814, 14814, QLineF(10664, 2430, 13464, 2430),
                               QLineF(14664, 2430, 16630, 2430)};

    const double footer = a4 ? 23860 : 23160;
    l.findingsLabel = {0, 9150};
    l.conclusionLabel = {0, a4 ? 17400.0 : 16900.0};
    l.remarkLabel = {0, a4 ? 20910.0 : 20410.0};
    l.dateLabel = {0, footer};
    l.referrerLabel = {5500, footer};
    l.examinerLabel = {11000, footer};
    l.findingsText = {0, 9750};
    l.conclusionText = {0, a4 ? 18000.0 : 17500.0};
    l.remarkText = {0, a4 ? 21510.0 : 21010.0};
    l.textWidth = kPrintTextWidth;
    l.remarkWidth = kPrintRemarkWidth;
    l.dateValue = {2300, footer};
    l.referrerValue = {7800, footer};
    l.examinerValue = {13300, footer};
    l.examinerShiftOnDiagnosisPage = -10;
    l.disclaimer = {1500, a4 ? 24680.0 : 23980.0};
    l.reviewerRight = 16600;

    l.nameUnderline = QLineF(1050, 2430, 3900, 2430);
    l.sexUnderline = QLineF(5050, 2430, 6400, 2430);
    l.ageUnderline = QLineF(7550, 2430, 8900, 2430);
    const double footerLine = footer + 550;
    l.footerUnderlines[0] = QLineF(2100, footerLine, 5400, footerLine);
    l.footerUnderlines[1] = QLineF(7600, footerLine, 10900, footerLine);
    l.footerUnderlines[2] = QLineF(13100, footerLine, 16600, footerLine);
    // The small window's diagnosis canvas (472 by 184 pixels) at 35.2
    // hundredths of a millimetre per pixel.
    l.picture = QRectF(30, 2590, 16614, 6476);
    l.logo = QRectF(0, a4 ? -300 : -200, 1500, 1500);
    return l;
}

ReportLayout makeImageLayout()
{
    ReportLayout l;
    l.origin = {0, 0};
    l.unitsPerPoint = kImageUnitsPerPoint;
    l.penWidth = 1;
    l.lineExtraDots = 0;
    l.hinted = true;

    l.titleY = 40;
    l.titleBase = 237 + 48;
    l.titleShortStep = 24;
    l.titleLongStep = 19;
    l.titleShortFont = {19, true};
    l.titleLongFont = {16, true};

    l.headerLabelFont = {11, true};
    l.blockLabelFont = {11, false};
    l.valueFont = {10, false};
    l.disclaimerFont = {9, false};
    l.remarkFont = {8, false};

    l.nameLabel = {48, 88};
    l.sexLabel = {162, 88};
    l.ageLabel = {233, 88};
    l.captionLabel = {304, 88};
    l.departmentLabelY = 88;
    l.nameValue = {83, 89};
    l.sexValue = {198, 89};
    l.ageValue = {269, 89};
    l.addressValueY = 89;
    l.twoCharacterCaption = {417, 340, 340 + 114, QLineF(335, 104, 414, 104), QLineF(449, 104, 520, 104)};
    l.threeCharacterCaption = {431, 356, 356 + 114, QLineF(351, 104, 431, 104), QLineF(465, 104, 520, 104)};

    l.findingsLabel = {48, 295};
    l.conclusionLabel = {48, 515};
    l.remarkLabel = {48, 615};
    l.dateLabel = {48, 695};
    l.referrerLabel = {204, 695};
    l.examinerLabel = {361, 695};
    l.findingsText = {48, 313};
    l.conclusionText = {48, 533};
    l.remarkText = {48, 633};
    l.textWidth = kImageTextWidth;
    l.remarkWidth = kImageRemarkWidth;
    l.dateValue = {114, 696};
    l.referrerValue = {271, 696};
    l.examinerValue = {427, 696};
    l.examinerShiftOnDiagnosisPage = 0;
    l.disclaimer = {91, 718};
    l.reviewerRight = 520;

    l.nameUnderline = QLineF(78, 104, 159, 104);
    l.sexUnderline = QLineF(191, 104, 230, 104);
    l.ageUnderline = QLineF(262, 104, 301, 104);
    l.footerUnderlines[0] = QLineF(108, 711, 201, 711);
    l.footerUnderlines[1] = QLineF(264, 711, 358, 711);
    l.footerUnderlines[2] = QLineF(420, 711, 520, 711);
    l.picture = QRectF(48, 109, 472, 184);
    l.logo = QRectF(48, 29, 43, 43);
    return l;
}

// The caption's places by its length in bytes; none for another length.
const CaptionPlaces* captionPlaces(const QString& caption, const ReportLayout& layout)
{
    switch (gbk::byteLength(caption)) {
    case 4: return &layout.twoCharacterCaption;
    case 6: return &layout.threeCharacterCaption;
    default: return nullptr;
    }
}

// A value too long for its room is set smaller, down to this share of its
// size, and past that also narrowed, so that it never runs into the label
// that follows it on its line.
constexpr double kSmallestValueScale = 0.6;
// Room kept free between a value and the next label, in ems of the value.
constexpr double kValueGapEm = 0.15;
// Room kept free between the disclaimer and the reviewer's line, in ems.
constexpr double kReviewerGapEm = 1.0;

class ReportWriter {
public:
    ReportWriter(const ReportLayout& layout, ReportCanvas& canvas) : m_layout(layout), m_canvas(canvas),
        m_painter(*canvas.painter) {}

    void setFont(const FontSpec& spec)
    {
        m_spec = spec;
        m_painter.setFont(reportFont(spec, m_layout));
        m_metrics = QFontMetricsF(m_painter.font(), m_painter.device());
        const LineMetrics line = lineMetrics(m_painter.font(), m_metrics);
        // On screen pixels the baseline and the line step are whole pixels,
        // as the glyphs fitted to the pixel grid are; the baseline is
        // rounded down the page, so that no character reaches above its line.
        m_ascent = m_layout.hinted ? std::ceil(line.ascent) : line.ascent;
        m_height = m_layout.hinted ? std::round(line.height) : line.height;
        m_em = m_painter.font().pixelSize();
    }

    // A one-line text by the top-left corner of its line; its line box.
    QRectF write(QPointF at, const QString& text)
    {
        if (text.isEmpty())
            return QRectF(at, QSizeF(0, 0));
        m_painter.drawText(QPointF(at.x(), at.y() + m_ascent), text);
        return noteText(text, QPointF(at.x(), at.y() + m_ascent), m_metrics.horizontalAdvance(text), 1.0);
    }

    // A one-line value that has to end before `right`, where the next label
    // (or its underline's end) is: set smaller, then narrowed, when its
    // natural width would run past it. It keeps its baseline.
    void writeValue(QPointF at, const QString& text, double right)
    {
        if (text.isEmpty())
            return;
        const double room = right - at.x() - kValueGapEm * m_em;
        const double natural = m_metrics.horizontalAdvance(text);
        const QPointF baseline(at.x(), at.y() + m_ascent);
        if (natural <= room || natural <= 0 || room <= 0) {
            m_painter.drawText(baseline, text);
            noteText(text, baseline, natural, 1.0);
            return;
        }
        drawShrunk(baseline, text, room / natural, natural);
    }

    // A one-line text that ends at `right` and starts no further left than
    // `left`: set smaller, then narrowed, into that room when its natural
    // width is larger. It keeps the baseline of a line whose top is `y`.
    void writeEndingAt(double y, const QString& text, double left, double right)
    {
        if (text.isEmpty())
            return;
        const double room = right - left;
        const double natural = m_metrics.horizontalAdvance(text);
        if (natural <= room || natural <= 0 || room <= 0) {
            const QPointF baseline(right - natural, y + m_ascent);
            m_painter.drawText(baseline, text);
            noteText(text, baseline, natural, 1.0);
            return;
        }
        drawShrunk(QPointF(left, y + m_ascent), text, room / natural, natural);
    }

    double em() const { return m_em; }

    // A text of several lines (CR LF between them), each one text height
    // below the previous. On paper, the lines from the first one that would
    // cross the bottom of the printable area are kept back and printed by
    // finish() on pages of their own, so that the rest of the first page
    // (underlines, picture, logo) stays on it and nothing of the first page
    // is drawn over a continuation.
    void writeLines(QPointF start, const QString& text)
    {
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        double y = start.y();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            if (line.isEmpty()) {
                y += advance(); // an empty line takes its place but never opens a page
                continue;
            }
            if (paged() && y + m_height > pageBottom() && y > pageTop()) {
                m_continued.push_back({m_spec, start.x(), lines.mid(i)});
                return;
            }
            drawFitted(QPointF(start.x(), y + m_ascent), line);
            y += advance();
        }
    }

    // The lines kept back by writeLines, in the order of their texts, from
    // the top of a new page; one empty line between two texts.
    void finish()
    {
        double y = pageBottom(); // the first line opens a page
        bool first = true;
        for (const Continuation& c : m_continued) {
            setFont(c.font);
            if (!first)
                y += advance();
            first = false;
            for (const QString& line : c.lines) {
                if (!line.isEmpty()) {
                    if (y + m_height > pageBottom() && y > pageTop() && m_canvas.newPage()) {
                        y = pageTop();
                        ++m_page;
                    }
                    drawFitted(QPointF(c.x, y + m_ascent), line);
                }
                y += advance();
            }
        }
        m_continued.clear();
    }

    void line(const QLineF& line)
    {
        m_painter.drawLine(line);
        const double half = m_painter.pen().widthF() / 2;
        note(DrawnPart::Kind::Line, QString(), QRectF(line.p1(), line.p2()).normalized().adjusted(-half, -half, half, half));
    }

    void picture(const QRectF& place, const QImage& image)
    {
        m_painter.drawImage(place, image);
        note(DrawnPart::Kind::Picture, QString(), place);
    }

private:
    struct Continuation {
        FontSpec font;
        double x = 0;
        QStringList lines;
    };

    bool paged() const { return m_canvas.pageHeight > 0 && m_canvas.newPage; }
    double pageTop() const { return -m_layout.origin.y(); }
    double pageBottom() const { return m_canvas.pageHeight - m_layout.origin.y(); }
    double advance() const { return m_height + m_layout.lineExtraDots * m_canvas.deviceDot; }

    // Set smaller (down to kSmallestValueScale of its size) and narrowed to
    // `ratio` of its natural width, from `baseline`.
    void drawShrunk(QPointF baseline, const QString& text, double ratio, double natural)
    {
        const double size = std::max(ratio, kSmallestValueScale);
        m_painter.save();
        m_painter.translate(baseline);
        m_painter.scale(ratio, size);
        m_painter.drawText(QPointF(0, 0), text);
        m_painter.restore();
        noteText(text, baseline, natural * ratio, size);
    }

    // The line box of a text drawn from `baseline`, `width` wide and set at
    // `size` of the font's height (it shrinks toward its baseline).
    QRectF noteText(const QString& text, QPointF baseline, double width, double size)
    {
        const QRectF box(baseline.x(), baseline.y() - m_ascent * size, width, m_height * size);
        note(DrawnPart::Kind::Text, text, box);
        return box;
    }

    void note(DrawnPart::Kind kind, const QString& text, const QRectF& box)
    {
        if (m_canvas.drawn)
            m_canvas.drawn->push_back({kind, text, box.translated(m_layout.origin), m_page});
    }

    // Line widths count bytes, made for a Song-style face in which a byte
    // is half an em wide. A line holding characters that are wider in the
    // face (symbols taken from another face) is narrowed to the width its
    // bytes stand for; it never runs past the right edge of its area.
    void drawFitted(QPointF baseline, const QString& line)
    {
        const double natural = m_metrics.horizontalAdvance(line);
        const double allowed = gbk::byteLength(line) * m_em / 2.0;
        if (natural <= allowed || natural <= 0) {
            m_painter.drawText(baseline, line);
            noteText(line, baseline, natural, 1.0);
            return;
        }
        m_painter.save();
        m_painter.translate(baseline);
        m_painter.scale(allowed / natural, 1.0);
        m_painter.drawText(QPointF(0, 0), line);
        m_painter.restore();
        noteText(line, baseline, allowed, 1.0);
    }

    const ReportLayout& m_layout;
    ReportCanvas& m_canvas;
    QPainter& m_painter;
    FontSpec m_spec;
    QFontMetricsF m_metrics{QFont()};
    double m_ascent = 0;
    double m_height = 0;
    double m_em = 0;
    int m_page = 1;
    std::vector<Continuation> m_continued;
};

} // namespace

QSizeF paperSizeMm(PaperFormat paper)
{
    return paper == PaperFormat::A4 ? QSizeF(210, 297) : QSizeF(197, 271);
}

const ReportLayout& printLayout(PaperFormat paper)
{
    static const ReportLayout k16 = makePrintLayout(PaperFormat::K16);
    static const ReportLayout a4 = makePrintLayout(PaperFormat::A4);
    return paper == PaperFormat::A4 ? a4 : k16;
}

const ReportLayout& imageLayout()
{
    static const ReportLayout layout = makeImageLayout();
    return layout;
}

QString reportFontFamily()
{
    static const QString family = [] {
        const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        for (const QString& preferred : {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC")}) {
            if (families.contains(preferred))
                return preferred;
        }
        // Another Song-style face when there is one, else any face that
        // covers Simplified Chinese.
        for (const QString& name : families) {
            if (name.contains(QLatin1String("Serif"), Qt::CaseInsensitive)
                || name.contains(QLatin1String("Song"), Qt::CaseInsensitive)
                || name.contains(QLatin1String("Ming"), Qt::CaseInsensitive))
                return name;
        }
        return families.isEmpty() ? QStringLiteral("AR PL UMing CN") : families.first();
    }();
    return family;
}

QFont reportFont(const FontSpec& spec, const ReportLayout& layout)
{
    QFont font(reportFontFamily());
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(qMax(1, qRound(spec.points * layout.unitsPerPoint)));
    font.setBold(spec.bold);
    font.setHintingPreference(layout.hinted ? QFont::PreferDefaultHinting : QFont::PreferNoHinting);
    // Shaped Latin runs take digit glyphs the face's character map does not
    // reach; a PDF then carries no text for them, and copying or searching
    // a report would lose the digits of "6mm" or "A1234". The report's
    // scripts need no shaping.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

LineMetrics lineMetrics(const QFont& font, const QFontMetricsF& metrics)
{
    LineMetrics line{metrics.ascent(), metrics.height()};
    const QRawFont raw = QRawFont::fromFont(font);
    const double unitsPerEm = raw.unitsPerEm();
    if (unitsPerEm <= 0 || font.pixelSize() <= 0)
        return line;
    const double scale = font.pixelSize() / unitsPerEm;
    auto signed16 = [](const QByteArray& table, int at) {
        return double(qint16((quint8(table[at]) << 8) | quint8(table[at + 1])));
    };
    // The glyphs reach up to the face's ascender (horizontal header, byte
    // 4), unrounded: at small pixel sizes the font's own ascent is rounded
    // down and the tops of the characters would stand above their line.
    const QByteArray hhea = raw.fontTable("hhea");
    if (hhea.size() >= 6 && signed16(hhea, 4) > 0)
        line.ascent = signed16(hhea, 4) * scale;
    // The line is the face's typographic one (OS/2 sTypoAscender,
    // sTypoDescender and sTypoLineGap at byte 68): the em box a Chinese
    // face is drawn in. The horizontal header's line is taller in many
    // Chinese faces (room for accented capitals), and lines would stand
    // further apart than the layout allows for.
    const QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() >= 74) {
        const double height = signed16(os2, 68) - signed16(os2, 70) + signed16(os2, 72);
        if (height > 0)
            line.height = height * scale;
    }
    return line;
}

QRectF pictureRect(const QRectF& box, const QSizeF& size)
{
    if (size.isEmpty())
        return box;
    const QSizeF fitted = size.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.x() + (box.width() - fitted.width()) / 2, box.y() + (box.height() - fitted.height()) / 2,
                  fitted.width(), fitted.height());
}

double titleX(const QString& title, const ReportLayout& layout)
{
    const int length = gbk::byteLength(title);
    const double step = length <= layout.titleShortLimit ? layout.titleShortStep : layout.titleLongStep;
    return std::trunc(layout.titleBase - length * step / 4.0);
}

const FontSpec& titleFont(const QString& title, const ReportLayout& layout)
{
    return gbk::byteLength(title) <= layout.titleShortLimit ? layout.titleShortFont : layout.titleLongFont;
}

void drawReport(const ReportValues& values, const ReportLayout& l, ReportCanvas& canvas)
{
    QPainter& painter = *canvas.painter;
    painter.save();
    painter.translate(l.origin);
    painter.setPen(QPen(Qt::black));
    painter.setBrush(Qt::NoBrush);

    const PrintedTexts& t = values.texts;
    const CaptionPlaces* places = captionPlaces(t.addressCaption, l);
    ReportWriter w(l, canvas);

    w.setFont(titleFont(t.title, l));
    w.write({titleX(t.title, l), l.titleY}, t.title);

    w.setFont(l.headerLabelFont);
    w.write(l.nameLabel, QStringLiteral("姓名"));
    w.write(l.sexLabel, QStringLiteral("性别"));
    w.write(l.ageLabel, QStringLiteral("年龄"));
    w.write(l.captionLabel, t.addressCaption);
    if (places)
        w.write({places->departmentLabelX, l.departmentLabelY}, QStringLiteral("科室"));

    w.setFont(l.blockLabelFont);
    w.write(l.findingsLabel, QStringLiteral("超声所见："));
    w.write(l.conclusionLabel, QStringLiteral("超声提示："));
    w.write(l.remarkLabel, QStringLiteral("备注："));
    w.write(l.dateLabel, QStringLiteral("检查日期"));
    w.write(l.referrerLabel, QStringLiteral("送检医师"));
    w.write(l.examinerLabel, QStringLiteral("检查医师"));

    // Each value ends before the label after it; the last value of a row
    // before the end of its underline.
    w.setFont(l.valueFont);
    w.writeValue(l.nameValue, t.name, l.sexLabel.x());
    w.writeValue(l.sexValue, t.sex, l.ageLabel.x());
    w.writeValue(l.ageValue, t.age, l.captionLabel.x());
    if (places) {
        w.writeValue({places->addressValueX, l.addressValueY}, t.address, places->departmentLabelX);
        w.writeValue({places->departmentValueX, l.addressValueY}, t.department, places->departmentUnderline.x2());
    }
    w.writeLines(l.findingsText, wrapReportText(t.findings, l.textWidth, true));
    w.writeLines(l.conclusionText, wrapReportText(t.conclusion, l.textWidth, true));
    w.writeValue(l.dateValue, t.date, l.referrerLabel.x());
    w.writeValue(l.referrerValue, t.referrer, l.examinerLabel.x());
    const double examinerShift =
        values.source == ReportSource::DiagnosisPage ? l.examinerShiftOnDiagnosisPage : 0.0;
    w.writeValue(l.examinerValue + QPointF(0, examinerShift), t.examiner, l.footerUnderlines[2].x2());

    w.setFont(l.disclaimerFont);
    const QRectF disclaimer = w.write(l.disclaimer, kDisclaimer);
    // A signed report: the reviewer's line on the disclaimer's line, at its
    // right under the examining doctor, clear of the disclaimer.
    w.writeEndingAt(l.disclaimer.y(), reviewerLine(values.signOff), disclaimer.right() + kReviewerGapEm * w.em(),
                    l.reviewerRight);

    w.setFont(l.remarkFont);
    w.writeLines(l.remarkText, wrapReportText(t.remark, l.remarkWidth, true));

    QPen pen(Qt::black);
    pen.setWidthF(l.penWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    w.line(l.nameUnderline);
    w.line(l.sexUnderline);
    w.line(l.ageUnderline);
    if (places) {
        w.line(places->addressUnderline);
        w.line(places->departmentUnderline);
    }
    for (const QLineF& footerLine : l.footerUnderlines)
        w.line(footerLine);

    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage picture = values.pictureImage();
    if (!picture.isNull())
        w.picture(pictureRect(l.picture, picture.size()), picture);
    if (!values.logo.isNull())
        w.picture(l.logo, values.logo);

    // Only now the lines of a text that ran past the page's bottom.
    w.finish();
    painter.restore();
}

bool paintReport(QPagedPaintDevice& device, const ReportValues& values, PaperFormat paper,
                 std::vector<DrawnPart>* drawn)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double dpiX = device.logicalDpiX();
    const double dpiY = device.logicalDpiY();
    if (dpiX <= 0 || dpiY <= 0) {
        painter.end();
        return false;
    }
    painter.scale(dpiX / 2540.0, dpiY / 2540.0);
    ReportCanvas canvas;
    canvas.painter = &painter;
    canvas.pageHeight = device.height() * 2540.0 / dpiY;
    canvas.deviceDot = 2540.0 / dpiY;
    canvas.newPage = [&device] { return device.newPage(); };
    canvas.drawn = drawn;
    drawReport(values, printLayout(paper), canvas);
    return painter.end();
}

} // namespace wolan::report
