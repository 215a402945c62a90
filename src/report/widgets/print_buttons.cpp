#include "report/widgets/print_buttons.h"

#include "records/schema.h"

#include "capture/widgets/capture_picture_panel.h"
#include "compose/widgets/exam_save.h"
#include "report/widgets/report_printing.h"
#include "records/exam_table.h"
#include "report/report_image.h"
#include "window/widgets/place_control.h"

#include <QLabel>
#include <QPushButton>

namespace wolan {

namespace {

// Left column of the diagnosis page, under the picture list's two clear
// buttons (window coordinates); right side of the record page, under the
// export group.
QRect diagnosisButtonRect(Layout layout)
{
    return layout == Layout::Small ? QRect(376, 487, 101, 27) : QRect(512, 476, 122, 30);
}

QRect recordButtonRect(Layout layout)
{
    return layout == Layout::Small ? QRect(700, 540, 120, 30) : QRect(862, 680, 140, 32);
}

} // namespace

PrintButtons buildPrintButtons(ReportPrinting& printing, Workstation& workstation, QWidget* diagnosisCanvas,
                               const ExamSave& save, const PicturePanel& pictures, QWidget* recordPage)
{
    PrintButtons buttons;
    buttons.diagnosis = place<QPushButton>(workstation.layout, diagnosisCanvas, QStringLiteral("打印诊断报告按钮"),
                                           diagnosisButtonRect(workstation.layout), QStringLiteral("打印报告"));
    const auto collect = [&printing, &save, &pictures](bool forImage) {
        QImage picture = pictures.reportPicture();
        if (forImage) {
            // The report image shows the diagnosis canvas as the page does:
            // the whole canvas, its picture in the middle on white.
            const QLabel* canvas = pictures.diagnosisCanvas();
            const QPixmap shown = canvas->pixmap();
            if (!shown.isNull())
                picture = report::shownCanvas(shown.toImage(), canvas->size());
        }
        return report::ReportValues::fromPage(report::ReportSource::DiagnosisPage, save.collect(), save.sexBoxText(), picture,
                                              printing.preferences());
    };
    printing.attachDiagnosisButton(buttons.diagnosis, [collect] { return collect(false); },
                                   [collect] { return collect(true); });

    buttons.record = place<QPushButton>(workstation.layout, recordPage, QStringLiteral("打印记录报告按钮"),
                                        recordButtonRect(workstation.layout), QStringLiteral("打印报告"));
    // The shown record's own row, texts and picture together, found by its
    // key: a deletion that renumbered the rows cannot slip another
    // examination in, and a row that went prints nothing.
    printing.attachRecordButton(buttons.record, [&printing, &workstation]() -> std::optional<report::ReportValues> {
        const ShownRecord& shown = workstation.shownRecord;
        const ExamTable* table = workstation.examinationDatabase.get();
        if (!shown.valid() || !table)
            return std::nullopt;
        // Read by the key itself: on a department database another room's
        // deletion may move the row between a look-up of its place and a
        // read by 项目索引.
        std::optional<TableRow> row;
        if (!table->readRowsByKeys(RowFields::Everything, {shown.rowKey}, [&](const TableRow& r) { row = r; })
            || !row || !schema::isPatientImage(row->image))
            return std::nullopt;
        // With the signature of its current revision, and its key for the
        // trail's printed event.
        return report::ReportValues::fromStoredRecord(*table, *row, printing.preferences());
    });
    return buttons;
}

} // namespace wolan
