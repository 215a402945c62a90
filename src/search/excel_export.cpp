/*
 * Builds the workbook in memory and saves it once at the end. Rows come from the table in batches;
 * each batch is filtered again row by row, and the matches are written cell by cell. Other work
 * may run between cells and may replace the database, so after every such turn the current table
 * is compared with the one the export began with, and a difference ends the export as failed.
 */
#include "search/excel_export.h"

#include "records/schema.h"

#include <QFileInfo>

namespace wolan::search {

namespace {

constexpr int kBatchRows = 512;

// Narrows the rows read to patient rows of the date range; exportMatches
// decides on each row read.
RowFilter candidateRows(const ExportFilter& filter)
{
    return {true, filter.firstDay, filter.lastDay};
}

} // namespace

QString exportedMessage(const ExportOutcome& outcome)
{
    if (outcome.sheets > 1)
        return QStringLiteral("导出完成，共导出%1条记录，分在%2个工作表中。").arg(outcome.written).arg(outcome.sheets);
    return QStringLiteral("导出完成，共导出%1条记录。").arg(outcome.written);
}

QString withXlsExtension(const QString& path)
{
    // Whatever follows the last dot counts as an extension: "report" becomes "report.xls", but
    // "2015.3.10" already has the suffix "10" and stays as it is.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".xls");
}

ExcelExport::ExcelExport(std::function<ExamTable*()> database, std::function<void()> letEventsRun, int sliceMs)
    : m_database(std::move(database)), m_letEventsRun(std::move(letEventsRun)), m_sliceMs(sliceMs)
{
}

ExportOutcome ExcelExport::run(const ExportFilter& filter, const QString& path)
{
    ExportOutcome outcome;
    m_running = true;
    EventSlices slices(m_letEventsRun, m_sliceMs);

    XlsWorkbook book;
    book.setDefaultFont(QStringLiteral("宋体"), 10);
    const int font = book.addFont();
    book.setFontSize(font, 10);
    const int format = book.addFormat();
    book.setFormatWrap(format, true);
    book.setFormatFont(format, font);

    // "sheet1", then "sheet2", ... each opening with the headings in row 0.
    // False when the database went away while events ran meanwhile.
    const QStringList& headings = exportHeadings();
    ExamTable* const table = m_database();
    int sheet = -1;
    const auto addSheet = [&] {
        const QString name = QStringLiteral("sheet%1").arg(book.sheetCount() + 1);
        book.addSheet(name);
        sheet = book.sheetIndex(name);
        bool stillOpen = true;
        for (int column = 0; column < headings.size(); ++column) {
            if (slices.tick() && m_database() != table)
                stillOpen = false;
            book.writeText(sheet, 0, column, headings[column], format);
        }
        return stillOpen;
    };
    const bool firstSheet = addSheet();
    int row = 0; // on the current sheet

    const RowFilter candidates = candidateRows(filter);
    qint64 lastKey = 0;
    bool more = table != nullptr && firstSheet;
    outcome.failed = !more;
    while (more) {
        QList<TableRow> batch;
        if (!table->readRows(RowFields::Texts, lastKey, kBatchRows, candidates,
                             [&](const TableRow& read) { batch.append(read); })) {
            outcome.failed = true;
            break;
        }
        // A short batch is the last; a full one may be followed by more, so exactly 512 candidate
        // rows cost a second, empty read.
        more = batch.size() == kBatchRows;
        for (const TableRow& exam : batch) {
            // Advanced for rejected rows too, or the next batch could read them again.
            lastKey = exam.key;
            if (!exportMatches(filter, exam))
                continue;
            // Tested only when another match is waiting, so exactly 65,535 examinations leave no
            // empty second sheet; number 65,536 goes to row 1 of "sheet2".
            if (row == kRowsPerSheet) {
                row = 0;
                if (!addSheet()) {
                    outcome.failed = true;
                    more = false;
                    break;
                }
            }
            ++row;
            ++outcome.written;
            const QStringList cells = exportCells(exam);
            for (int column = 0; column < cells.size(); ++column) {
                // A cell the sheet cannot take fails the export rather than go missing.
                if (!book.writeText(sheet, row, column, cells[column], format)
                    || (slices.tick() && m_database() != table)) {
                    outcome.failed = true;
                    more = false;
                    break;
                }
            }
            // `more` is also false throughout a short last batch, so testing it alone would stop
            // after that batch's first match; `failed` tells the two cases apart.
            if (!more && outcome.failed)
                break;
        }
    }

    outcome.sheets = book.sheetCount();
    // With no match nothing is saved, yet `failed` stays false: that is how a caller tells an
    // empty result from an error.
    if (outcome.written > 0 && !outcome.failed) {
        outcome.saved = book.save(path, &outcome.error);
        outcome.failed = !outcome.saved;
    }
    m_running = false;
    return outcome;
}

} // namespace wolan::search
