// Draws the printed report into a PDF held in memory.
#include "report/report_pdf.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace wolan::report {

QByteArray reportPdf(const ReportValues& values, PaperFormat paper)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    bool painted = false;
    {
        // The writer finishes the document when it goes, so the bytes are
        // complete only after this scope.
        QPdfWriter writer(&buffer);
        writer.setResolution(kReportPdfResolution);
        writer.setTitle(QStringLiteral("超声报告"));
        writer.setPageLayout(QPageLayout(QPageSize(paperSizeMm(paper), QPageSize::Millimeter), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        painted = paintReport(writer, values, paper);
    }
    buffer.close();
    return painted ? bytes : QByteArray();
}

} // namespace wolan::report
