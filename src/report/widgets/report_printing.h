#pragma once
// The two "打印报告" buttons of a window with their menu "打印右键": the
// diagnosis page prints what the page shows, the record page the stored
// examination it shows. Values are collected on the interface thread and
// printed by the window's print queue in the background, one job at a time.
#include "window/widgets/workstation.h"
#include "report/report_values.h"

#include <QObject>
#include <functional>

class QAbstractButton;
class QPushButton;
class QWidget;

namespace wolan {

class HintLine;

namespace report {
class PrintMenu;
class ReportPrinter;
}

class ReportPrinting : public QObject {
    Q_OBJECT
public:
    ReportPrinting(QWidget* window, Workstation& workstation, HintLine& hints);

    report::ReportPreferences preferences() const;

    // The diagnosis page's button; `collect` gathers what the page shows
    // (with the composition canvas), `collectForImage` the same with the
    // diagnosis picture for the report image.
    void attachDiagnosisButton(QAbstractButton* button, std::function<report::ReportValues()> collect,
                               std::function<report::ReportValues()> collectForImage);
    // The record page's button; nothing is printed while no record is
    // shown. A job that printed is noted in the trail (Printed).
    void attachRecordButton(QAbstractButton* button, std::function<std::optional<report::ReportValues>()> collect);

    report::ReportPrinter& printer() const { return *m_printer; }

    // What the hint line says after a print job (`printer` empty: there was
    // none) and after the report image's export.
    static QString printOutcomeHint(bool printed, const QString& printer);
    static QString exportedHint(const QString& path);
    static QString exportFailedHint(const QString& desktop);
    report::PrintMenu& menu() const { return *m_menu; }

signals:
    // A report image was written (its path), or not (empty).
    void imageExported(const QString& path);

private:
    Workstation& m_workstation;
    HintLine& m_hints;
    report::ReportPrinter* m_printer;
    report::PrintMenu* m_menu;
    std::function<report::ReportValues()> m_collectForImage;
};

} // namespace wolan
