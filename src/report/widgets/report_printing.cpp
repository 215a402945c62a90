/*
 * Ties a window's print buttons to one printer object and one paper menu, and answers on the hint
 * line. The constructor creates both and connects their signals; the attach methods then hook up
 * buttons, whose collectors run at the click, so a job carries what the page shows at that moment.
 * Exports from the menu take another path: they use the collector that attachDiagnosisButton
 * stored, write an image instead of printing, and end in a hint and the imageExported signal.
 */
#include "report/widgets/report_printing.h"

#include "window/widgets/hint_line.h"
#include "report/widgets/print_menu.h"
#include "report/report_image.h"
#include "report/widgets/report_printer.h"
#include "records/exam_table.h"

#include <QAbstractButton>
#include <QFileInfo>

namespace wolan {

ReportPrinting::ReportPrinting(QWidget* window, Workstation& workstation, HintLine& hints)
    : QObject(window), m_workstation(workstation), m_hints(hints)
{
    m_printer = new report::ReportPrinter(this);
    m_menu = new report::PrintMenu(window, *workstation.settings);
    connect(m_menu, &report::PrintMenu::paperChosen, this, [this](report::PaperFormat paper) {
        m_hints.setHint(report::paperChosenHint(paper));
    });
    connect(m_menu, &report::PrintMenu::exportRequested, this, [this] {
        // The collector is empty until attachDiagnosisButton has run, and calling an empty
        // std::function would throw; until then an export request does nothing and gives no hint.
        if (!m_collectForImage)
            return;
        const QString written = report::exportReportImage(
            m_collectForImage(),
            {m_workstation.desktopDir, m_workstation.paths.tempBitmap, m_workstation.paths.tempJpeg});
        m_hints.setHint(written.isEmpty() ? exportFailedHint(m_workstation.desktopDir) : exportedHint(written));
        // Emitted on failure too, with the empty path, so a receiver has to test it before using
        // the file.
        emit imageExported(written);
    });
    // Each job's outcome is said on the hint line: the doctor sees the click answered.
    connect(m_printer, &report::ReportPrinter::jobFinished, this, [this](bool printed, const QString& printer) {
        m_hints.setHint(printOutcomeHint(printed, printer));
    });
}

QString ReportPrinting::printOutcomeHint(bool printed, const QString& printer)
{
    if (printed)
        return QStringLiteral("报告已送往打印机 %1").arg(printer);
    // Reached only when the job failed: an empty name means there was no printer, a filled one
    // names the printer that failed.
    if (printer.isEmpty())
        return QStringLiteral("没有可用的打印机，报告未打印。");
    return QStringLiteral("打印失败：打印机 %1 未能打印报告。").arg(printer);
}

QString ReportPrinting::exportedHint(const QString& path)
{
    return QStringLiteral("报告图片已存到桌面：%1").arg(QFileInfo(path).fileName());
}

QString ReportPrinting::exportFailedHint(const QString& desktop)
{
    return QStringLiteral("导出失败：报告图片未能写到桌面文件夹 %1").arg(desktop);
}

report::ReportPreferences ReportPrinting::preferences() const
{
    return {m_workstation.settings->reportTitle(), m_workstation.logo, m_workstation.settings->logoShown()};
}

void ReportPrinting::attachDiagnosisButton(QAbstractButton* button, std::function<report::ReportValues()> collect,
                                           std::function<report::ReportValues()> collectForImage)
{
    // One slot serves the whole object: a second call replaces the collector for menu exports,
    // while buttons attached earlier keep their own `collect`.
    m_collectForImage = std::move(collectForImage);
    m_menu->attach(button, true);
    // The setting is read inside the lambda, each time it is called, so a paper change made after
    // attaching still shows.
    m_hints.attach(button, [this] { return report::paperHoverHint(m_workstation.settings->a4Paper()); });
    connect(button, &QAbstractButton::clicked, this, [this, collect = std::move(collect)] {
        m_printer->print(collect(), report::paperFormat(m_workstation.settings->a4Paper()));
    });
}

void ReportPrinting::attachRecordButton(QAbstractButton* button,
                                        std::function<std::optional<report::ReportValues>()> collect)
{
    m_menu->attach(button, false);
    m_hints.attach(button, [this] { return report::paperHoverHint(m_workstation.settings->a4Paper()); });
    connect(button, &QAbstractButton::clicked, this, [this, collect = std::move(collect)] {
        const auto values = collect();
        if (!values)
            return;
        // The trail notes the print once the job went to the printer, in
        // the table the examination was read from (if it is still open).
        // The print never waits for it, nor fails when it cannot be noted.
        std::weak_ptr<ExamTable> table = m_workstation.examinationDatabase;
        // Copied out because `values` ends with this click handler, while the job's callback may
        // run later.
        const qint64 key = values->examKey;
        m_printer->print(*values, report::paperFormat(m_workstation.settings->a4Paper()), [table, key](bool printed) {
            if (const std::shared_ptr<ExamTable> open = table.lock(); open && printed && key > 0)
                open->recordEvent(key, ExamEventKind::Printed);
        });
    });
}

} // namespace wolan
