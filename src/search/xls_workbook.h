#pragma once
// A workbook in the Excel 97-2003 format (BIFF8 records in the "Workbook"
// stream of an OLE2 compound file, written with libgsf) holding text cells:
// sheets, fonts and cell formats with wrapping. Just what the export needs,
// in the form Excel, WPS and LibreOffice open without complaint: the usual
// global records, the 16 built-in style formats, one shared string table.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace wolan::search {

class XlsWorkbook {
public:
    // The longest text a cell holds in Excel; longer texts are cut there.
    static constexpr int kMaxCellText = 32767;
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;

    XlsWorkbook();

    // The font of every cell without a format of its own (font 0).
    void setDefaultFont(const QString& name, int points);

    // Adds a sheet and returns its index. Sheet names are at most 31
    // characters long.
    int addSheet(const QString& name);
    int sheetCount() const { return int(m_sheets.size()); }
    QString sheetName(int sheet) const;
    // The first sheet of that name, -1 when there is none.
    int sheetIndex(const QString& name) const;

    // A new font like the default one; returns its handle.
    int addFont();
    void setFontSize(int font, int points);
    // A new cell format (default font, no wrapping); returns its handle.
    int addFormat();
    void setFormatWrap(int format, bool wrap);
    void setFormatFont(int format, int font);

    // One text cell; false outside the sheet's rows and columns.
    bool writeText(int sheet, int row, int column, const QString& text, int format);

    // The BIFF8 "Workbook" stream.
    QByteArray workbookStream() const;
    // Writes the compound file. The file appears only when complete (the
    // writer builds it under a temporary name beside it); false, with a
    // reason in `error`, when it cannot be written.
    bool save(const QString& path, QString* error = nullptr) const;

private:
    struct Font {
        int points = 10;
    };
    struct Format {
        int font = -1; // -1: the default font
        bool wrap = false;
    };
    struct Cell {
        QString text;
        int format = 0;
    };
    struct Sheet {
        QString name;
        QMap<int, QMap<int, Cell>> rows; // row -> column -> cell
    };

    QString m_fontName = QStringLiteral("Arial");
    int m_fontPoints = 10;
    QList<Font> m_fonts;
    QList<Format> m_formats;
    QList<Sheet> m_sheets;
};

} // namespace wolan::search
