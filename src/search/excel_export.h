#pragma once
// The spreadsheet export: the examinations that pass the filter, in table
// order, one row each under the 13 headings of sheet "sheet1", every cell a
// text cell in one format (font of 10 points, wrapping on) over the default
// font "宋体" 10. A sheet holds 65,535 examinations under its headings; the
// next ones go on "sheet2", "sheet3", ... of the same workbook, each with the
// headings, so that none is left out. The file is written only when at
// least one examination went in.
#include "search/event_slices.h"
#include "search/export_cells.h"
#include "search/xls_workbook.h"

#include "records/exam_table.h"

#include <functional>

namespace wolan::search {

struct ExportOutcome {
    int written = 0;      // examinations written, over all sheets
    int sheets = 0;       // sheets they fill
    bool saved = false;   // the file was written
    bool failed = false;  // the database went away, could not be read, or the file could not be written
    QString error;
};

// What the window says after a saved export: how many examinations went
// out and, when they fill more than one sheet, on how many sheets.
QString exportedMessage(const ExportOutcome& outcome);

// The chosen file name, with ".xls" added when it has no extension (the
// save dialog's default extension).
QString withXlsExtension(const QString& path);

class ExcelExport {
public:
    // Examinations on one sheet: every row below the headings.
    static constexpr int kRowsPerSheet = XlsWorkbook::kMaxRows - 1;

    ExcelExport(std::function<ExamTable*()> database, std::function<void()> letEventsRun,
                int sliceMs = EventSlices::kDefaultSliceMs);

    ExportOutcome run(const ExportFilter& filter, const QString& path);
    bool running() const { return m_running; }
    // How long the export runs between two turns of the event loop (0: after every cell).
    void setEventSlice(int ms) { m_sliceMs = ms; }

private:
    std::function<ExamTable*()> m_database;
    std::function<void()> m_letEventsRun;
    int m_sliceMs;
    bool m_running = false;
};

} // namespace wolan::search
