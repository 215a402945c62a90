#include "search/excel_export.h"

#include "records/schema.h"

#include <QFileInfo>

namespace wolan::search {

namespace {

constexpr int kBatchRows = 512;

QString dayText(int dayKey)
{
    return QStringLiteral("%1-%2-%3")
        .arg(dayKey / 10000, 4, 10, QLatin1Char('0'))
        .arg(dayKey / 100 % 100, 2, 10, QLatin1Char('0'))
        .arg(dayKey % 100, 2, 10, QLatin1Char('0'));
}

// Narrows the rows read to patient rows of the date range; exportMatches
// decides on each row read.
Condition candidateRows(const ExportFilter& filter)
{
    using namespace schema;
    return {QStringLiteral("%1 < %2 AND substr(%3, 1, 10) BETWEEN ? AND ?")
                .arg(quoteField(kImageIndex)).arg(int(FolderImage)).arg(quoteField(kTime)),
            {dayText(filter.firstDay), dayText(filter.lastDay)}};
}

} // namespace

QString withXlsExtension(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".xls");
}

ExcelExport::ExcelExport(std::function<RecordStore*()> database, std::function<void()> letEventsRun, int sliceMs)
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
    book.addSheet(QStringLiteral("sheet1"));
    const int sheet = book.sheetIndex(QStringLiteral("sheet1"));
    const int font = book.addFont();
    book.setFontSize(font, 10);
    const int format = book.addFormat();
    book.setFormatWrap(format, true);
    book.setFormatFont(format, font);

    const QStringList& headings = exportHeadings();
    for (int column = 0; column < headings.size(); ++column) {
        slices.tick();
        book.writeText(sheet, 0, column, headings[column], format);
    }

    RecordStore* const store = m_database();
    const Condition candidates = candidateRows(filter);
    qint64 lastId = 0;
    bool more = store != nullptr;
    outcome.failed = !more;
    while (more) {
        QList<QPair<qint64, ExamRow>> batch;
        if (!readRows(*store, RowColumns::All, lastId, kBatchRows,
                      [&](qint64 id, const ExamRow& row) { batch.append({id, row}); }, candidates)) {
            outcome.failed = true;
            break;
        }
        more = batch.size() == kBatchRows;
        for (const auto& [id, row] : batch) {
            lastId = id;
            if (!exportMatches(filter, row))
                continue;
            if (outcome.written + 1 >= XlsWorkbook::kMaxRows) {
                // A sheet ends at row 65535; what fits is written.
                more = false;
                break;
            }
            ++outcome.written;
            const QStringList cells = exportCells(row);
            for (int column = 0; column < cells.size(); ++column) {
                book.writeText(sheet, outcome.written, column, cells[column], format);
                if (slices.tick() && m_database() != store) {
                    outcome.failed = true;
                    more = false;
                    break;
                }
            }
            if (!more && outcome.failed)
                break;
        }
    }

    if (outcome.written > 0 && !outcome.failed) {
        outcome.saved = book.save(path, &outcome.error);
        outcome.failed = !outcome.saved;
    }
    m_running = false;
    return outcome;
}

} // namespace wolan::search
