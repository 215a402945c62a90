#pragma once
// The spreadsheet export: the examinations that pass the filter, in table
// order, one row each under the 13 headings of sheet "sheet1", every cell a
// text cell in one format (font of 10 points, wrapping on) over the default
// font "宋体" 10. The file is written only when at least one examination
// went in.
#include "search/event_slices.h"
#include "search/export_cells.h"
#include "search/xls_workbook.h"

#include <functional>

namespace wolan::search {

struct ExportOutcome {
    int written = 0;      // examinations written
    bool saved = false;   // the file was written
    bool failed = false;  // the database went away, could not be read, or the file could not be written
    QString error;
};

// The chosen file name, with ".xls" added when it has no extension (the
// save dialog's default extension).
QString withXlsExtension(const QString& path);

class ExcelExport {
public:
    ExcelExport(std::function<RecordStore*()> database, std::function<void()> letEventsRun,
                int sliceMs = EventSlices::kDefaultSliceMs);

    ExportOutcome run(const ExportFilter& filter, const QString& path);
    bool running() const { return m_running; }
    // How long the export runs between two turns of the event loop (0: after every cell).
    void setEventSlice(int ms) { m_sliceMs = ms; }

private:
    std::function<RecordStore*()> m_database;
    std::function<void()> m_letEventsRun;
    int m_sliceMs;
    bool m_running = false;
};

} // namespace wolan::search
