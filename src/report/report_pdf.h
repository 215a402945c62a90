#pragma once
// The printed report as a PDF in memory: the one way this program draws a
// report into a PDF, for the tool's render-report and for the report sent
// to the archive. The page is the paper of the format with the printable
// area at its corner, drawn at a fixed resolution and titled as the
// printer's job is.
#include "report/report_layout.h"

#include <QByteArray>

namespace wolan::report {

// Dots per inch the PDF is drawn at; the line and picture places are
// rounded to this grid.
constexpr int kReportPdfResolution = 1200;

// The PDF's bytes; empty when painting could not start.
QByteArray reportPdf(const ReportValues& values, PaperFormat paper);

} // namespace wolan::report
