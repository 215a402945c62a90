#pragma once
// The report page: one table of positions and fonts per output (16K paper,
// A4 paper, the report image) and the one routine that draws a report from
// such a table. Printed tables are in hundredths of a millimetre, the image
// table in pixels; the painter's unit must match the table's.
#include "report/report_values.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace wolan::report {

enum class PaperFormat { K16, A4 };

inline PaperFormat paperFormat(bool a4) { return a4 ? PaperFormat::A4 : PaperFormat::K16; }

// The paper each printed layout is made for, in millimetres.
QSizeF paperSizeMm(PaperFormat paper);

struct FontSpec {
    double points = 0;
    bool bold = false;
};

// Places that depend on the address caption's length in bytes: four for
// the two-character captions, six for the three-character ones.
struct CaptionPlaces {
    double departmentLabelX = 0;
    double addressValueX = 0;
    double departmentValueX = 0;
    QLineF addressUnderline;
    QLineF departmentUnderline;
};

struct ReportLayout {
    QPointF origin;           // page origin offset
    double unitsPerPoint = 0; // font size in layout units per point
    double penWidth = 0;
    int lineExtraDots = 0;    // added to the text height between lines of a text
    bool hinted = false;      // glyphs fitted to the pixel grid (screen pixels only)

    // Title rule: a title of up to `titleShortLimit` bytes in the large
    // size at x = base - L * shortStep / 4, a longer one in the smaller size
    // at x = base - L * longStep / 4; cut toward zero.
    double titleY = 0;
    int titleShortLimit = 26;
    double titleBase = 0;
    double titleShortStep = 0;
    double titleLongStep = 0;
    FontSpec titleShortFont;
    FontSpec titleLongFont;

    FontSpec headerLabelFont; // 姓名, 性别, 年龄, the caption, 科室
    FontSpec blockLabelFont;  // 超声所见： ... 检查医师
    FontSpec valueFont;       // header and footer values, findings, conclusion
    FontSpec disclaimerFont;
    FontSpec remarkFont;

    QPointF nameLabel, sexLabel, ageLabel, captionLabel;
    double departmentLabelY = 0;
    QPointF nameValue, sexValue, ageValue;
    double addressValueY = 0;
    CaptionPlaces twoCharacterCaption;
    CaptionPlaces threeCharacterCaption;

    QPointF findingsLabel, conclusionLabel, remarkLabel;
    QPointF dateLabel, referrerLabel, examinerLabel;
    QPointF findingsText, conclusionText, remarkText;
    int textWidth = 0;   // bytes per line of the findings and the conclusion
    int remarkWidth = 0; // bytes per line of the remark
    QPointF dateValue, referrerValue, examinerValue;
    double examinerShiftOnDiagnosisPage = 0;
    QPointF disclaimer;
    // A signed report's reviewer line stands on the disclaimer's line and
    // ends here, under the end of the examining doctor's underline.
    double reviewerRight = 0;

    QLineF nameUnderline, sexUnderline, ageUnderline;
    QLineF footerUnderlines[3];
    QRectF picture;
    QRectF logo;
};

const ReportLayout& printLayout(PaperFormat paper);
const ReportLayout& imageLayout();

inline const QString kDisclaimer = QStringLiteral("(仅供疾病诊断参考，不作证明用）");

// The face of every report text: AR PL UMing CN, a Song face whose line is
// one em and whose digits and Latin letters are half an em wide, as the
// layout's places and byte widths assume. Else another installed face that
// covers Simplified Chinese.
QString reportFontFamily();
QFont reportFont(const FontSpec& spec, const ReportLayout& layout);

// The vertical measures of one text line in a font: the face's ascender
// (how far its glyphs reach above the baseline) and its typographic line
// height (the em box a Chinese face is drawn in), where the face states
// them, else the font's own metrics.
struct LineMetrics {
    double ascent = 0;
    double height = 0;
};
LineMetrics lineMetrics(const QFont& font, const QFontMetricsF& metrics);

// Where a picture of `size` is drawn in `box`: as large as fits with its
// proportions kept, centred; the rest of the box stays white.
QRectF pictureRect(const QRectF& box, const QSizeF& size);

// The title's x and font by the title rule.
double titleX(const QString& title, const ReportLayout& layout);
const FontSpec& titleFont(const QString& title, const ReportLayout& layout);

// One thing drawn on a report, in painter units from the printable area's
// corner: a text line by its box (its advance by its line height, as set
// smaller or narrowed), an underline by the rectangle its pen covers, a
// picture by its place. What the tests check the places against.
struct DrawnPart {
    enum class Kind { Text, Line, Picture };
    Kind kind = Kind::Text;
    QString text; // a text's characters; empty for a line or a picture
    QRectF box;
    int page = 1; // from 1
};

// Where a report is drawn. The painter's origin is the top-left corner of
// the printable area and its unit the layout's; the routine applies the
// page origin offset itself and leaves the painter as it found it.
struct ReportCanvas {
    QPainter* painter = nullptr;
    // Height of the printable area in painter units; a text line that would
    // cross it continues on a new page. Zero: one page, nothing added.
    double pageHeight = 0;
    double deviceDot = 0; // one device dot in painter units
    std::function<bool()> newPage;
    // When set, every part drawn is added here; what is drawn stays the same.
    std::vector<DrawnPart>* drawn = nullptr;
};

void drawReport(const ReportValues& values, const ReportLayout& layout, ReportCanvas& canvas);

// Prints the report on a printer or PDF writer, its painter set to
// hundredths of a millimetre from the printable area's corner. False when
// painting could not start (no printer, a file that cannot be written).
// `drawn`, when given, receives the parts drawn.
bool paintReport(QPagedPaintDevice& device, const ReportValues& values, PaperFormat paper,
                 std::vector<DrawnPart>* drawn = nullptr);

} // namespace wolan::report
