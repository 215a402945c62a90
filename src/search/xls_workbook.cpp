/*
 * Builds a BIFF8 Excel workbook in memory and stores it as the Workbook stream of an OLE2 file
 * through libgsf. Sheets, fonts and formats are known by the index returned when they are added,
 * and writeText fills cells by such indexes. workbookStream lays out the sheets, which gathers
 * their texts in a SharedStrings table, then writes the globals with that table, and at last fills
 * in where each sheet starts. save() builds that stream before it opens the target. Bytes collects
 * little-endian fields and Stream joins them into records, each with a type, a length and a body.
 */
#include "search/xls_workbook.h"

#include <QFile>
#include <QHash>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace wolan::search {

namespace {

// Record types.
enum : quint16 {
    kBof = 0x0809, kEof = 0x000A, kInterfaceHdr = 0x00E1, kMms = 0x00C1, kInterfaceEnd = 0x00E2,
    kCodePage = 0x0042, kDsf = 0x0161, kTabId = 0x013D, kFnGroupCount = 0x009C, kWindowProtect = 0x0019,
    kProtect = 0x0012, kPassword = 0x0013, kProt4Rev = 0x01AF, kProt4RevPass = 0x01BC, kBackup = 0x0040,
    kHideObj = 0x008D, kWindow1 = 0x003D, kDateMode = 0x0022, kPrecision = 0x000E, kRefreshAll = 0x01B7,
    kBookBool = 0x00DA, kFont = 0x0031, kXf = 0x00E0, kStyle = 0x0293, kUsesElfs = 0x0160,
    kBoundSheet = 0x0085, kCountry = 0x008C, kSst = 0x00FC, kContinue = 0x003C, kExtSst = 0x00FF,
    kCalcMode = 0x000D, kCalcCount = 0x000C, kRefMode = 0x000F, kIteration = 0x0011, kDelta = 0x0010,
    kSaveRecalc = 0x005F, kPrintHeaders = 0x002A, kPrintGridlines = 0x002B, kGridSet = 0x0082,
    kGuts = 0x0080, kDefaultRowHeight = 0x0225, kWsBool = 0x0081, kDimensions = 0x0200, kRow = 0x0208,
    kLabelSst = 0x00FD, kWindow2 = 0x023E,
};

// The body limit of one BIFF8 record, without its 4-byte header. Stream::record does not check it,
// so a longer body has to be split by its builder, as SharedStrings::write does.
constexpr int kMaxRecordBody = 8224;
constexpr int kStyleFormats = 15;      // formats 0..14 are styles, 15 the default cell format
constexpr int kFirstOwnFormat = 16;
constexpr int kBuiltInFonts = 4;       // fonts 0..3; index 4 does not exist in BIFF
constexpr quint16 kCodePageUtf16 = 1200;
constexpr quint8 kCharsetGb2312 = 134;

class Bytes {
public:
    QByteArray data;
    void u8(int v) { data.append(char(v & 0xFF)); }
    void u16(int v) { u8(v); u8(v >> 8); }
    void u32(quint32 v) { u16(int(v & 0xFFFF)); u16(int(v >> 16)); }
    void utf16(const QString& text)
    {
        for (QChar c : text)
            u16(c.unicode());
    }
    void zeros(int n) { data.append(n, '\0'); }
    int size() const { return int(data.size()); }
};

class Stream {
public:
    QByteArray data;
    int position() const { return int(data.size()); }
    void record(quint16 type, const QByteArray& body)
    {
        Bytes header;
        header.u16(type);
        header.u16(int(body.size()));
        data += header.data;
        data += body;
    }
    void record(quint16 type, const Bytes& body) { record(type, body.data); }
    void record16(quint16 type, int value)
    {
        Bytes b;
        b.u16(value);
        record(type, b);
    }
};

// A text of at most 255 characters with a one-byte length (font and sheet
// names), always as UTF-16.
void shortString(Bytes& b, const QString& text)
{
    // The length byte counts UTF-16 units, not bytes: a six-letter name gives 6, the flag byte 1
    // and then 12 bytes of text.
    const QString t = text.left(255);
    b.u8(int(t.size()));
    b.u8(0x01);
    b.utf16(t);
}

void bof(Stream& s, int kind)
{
    Bytes b;
    b.u16(0x0600); // BIFF8
    b.u16(kind);
    b.u16(0x0DBB); // build
    b.u16(0x07CC); // year
    b.u32(0);
    b.u32(0x06);   // lowest version that can read the file
    s.record(kBof, b);
}

void fontRecord(Stream& s, const QString& name, int points)
{
    Bytes b;
    b.u16(points * 20); // twips
    b.u16(0);           // no italic, strike-out ...
    b.u16(0x7FFF);      // automatic colour
    b.u16(400);         // normal weight
    b.u16(0);           // no super- or subscript
    b.u8(0);            // no underline
    b.u8(0);            // family
    b.u8(kCharsetGb2312);
    b.u8(0);
    shortString(b, name);
    s.record(kFont, b);
}

void xfRecord(Stream& s, int font, bool style, bool wrap, quint8 usedAttributes)
{
    Bytes b;
    b.u16(font);
    b.u16(0);                        // number format "General"
    b.u16(style ? 0xFFF5 : 0x0001);  // locked; a style has no parent, a cell format has style 0
    b.u8(0x20 | (wrap ? 0x08 : 0));  // bottom aligned, general horizontal alignment
    b.u8(0);                         // no rotation
    b.u8(0);                         // no indent
    b.u8(usedAttributes);
    b.u32(0);                        // no borders
    b.u32(0);
    b.u16(0x20C0);                   // pattern colours: system window text and background
    s.record(kXf, b);
}

// The shared string table with its CONTINUE records and the EXTSST index
// that points into it.
class SharedStrings {
public:
    // Each call counts one use, but a text is stored only once. Cells holding A, B, A get indexes
    // 0, 1, 0, with m_total 3 and two stored strings; the table's header needs both numbers.
    int indexOf(const QString& text)
    {
        ++m_total;
        const auto it = m_index.constFind(text);
        if (it != m_index.constEnd())
            return *it;
        const int index = int(m_strings.size());
        m_index.insert(text, index);
        m_strings.append(text);
        return index;
    }

    // Writes SST (with CONTINUE records) and EXTSST at the end of `s`.
    void write(Stream& s) const
    {
        // EXTSST points at every perBucket-th string. The count is rounded up so that there are
        // never more than 128 buckets, which keeps the index within one record: 2000 strings give
        // 2127 / 128 = 16 per bucket and 125 buckets.
        const int perBucket = std::max(8, (int(m_strings.size()) + 127) / 128);
        struct BucketStart {
            int streamPosition;
            int offsetInRecord;
        };
        QList<BucketStart> buckets;

        int recordStart = s.position();
        Bytes body;
        body.u32(quint32(m_total));
        body.u32(quint32(m_strings.size()));
        quint16 type = kSst;
        // Writes the collected body and starts the next one. Only the first record is an SST, all
        // later ones are CONTINUE records, and recordStart has to be taken again after the write.
        auto flush = [&] {
            s.record(type, body);
            body = Bytes();
            type = kContinue;
            recordStart = s.position();
        };
        auto room = [&] { return kMaxRecordBody - body.size(); };

        for (int i = 0; i < m_strings.size(); ++i) {
            // Room is asked for the 3 header bytes and 4 bytes of text, enough for a surrogate
            // pair, so the first piece is never empty. An empty text needs the 3 bytes alone.
            const QString& text = m_strings[i];
            // The length and flags stay with the first characters.
            if (room() < 3 + (text.isEmpty() ? 0 : 4))
                flush();
            // Taken after a possible flush, so the position lies in the record that really holds
            // the string. Both numbers count the 4-byte record header: the first string, behind
            // the two counts of 4 bytes each, has offset 12.
            if (i % perBucket == 0)
                buckets.append({recordStart + 4 + body.size(), 4 + body.size()});
            body.u16(int(text.size()));
            body.u8(0x01); // UTF-16 characters
            int at = 0;
            while (at < text.size()) {
                // A text longer than the room left goes on in the next record. A first text of
                // 5000 characters finds 8224 - 8 - 3 = 8213 bytes, takes 4106 characters and
                // leaves 894 for a CONTINUE record.
                int n = std::min(int(text.size()) - at, room() / 2);
                // A character pair stays in one record: readers decode
                // each record's piece on its own.
                if (n > 0 && at + n < text.size() && text[at + n - 1].isHighSurrogate())
                    --n;
                if (n > 0) {
                    for (int k = at; k < at + n; ++k)
                        body.u16(text[k].unicode());
                    at += n;
                }
                if (at < text.size()) {
                    // This flush comes only in the middle of a text. A CONTINUE record that begins
                    // with a new string has no extra flag byte, as the string's own length and
                    // flags come first.
                    flush();
                    body.u8(0x01); // a continued text repeats its flags
                }
            }
        }
        flush();

        Bytes ext;
        ext.u16(perBucket);
        for (const BucketStart& bucket : buckets) {
            ext.u32(quint32(bucket.streamPosition));
            ext.u16(bucket.offsetInRecord);
            ext.u16(0);
        }
        s.record(kExtSst, ext);
    }

private:
    QList<QString> m_strings;
    QHash<QString, int> m_index;
    int m_total = 0;
};

void initialiseGsf()
{
    // gsf_init runs once in the process, even when several threads save at the same time.
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// Takes over the error: its text is copied before the free, and the caller must not use the
// pointer afterwards.
QString gErrorText(GError* error, const QString& fallback)
{
    if (!error)
        return fallback;
    const QString text = QString::fromUtf8(error->message);
    g_error_free(error);
    return text;
}

} // namespace

XlsWorkbook::XlsWorkbook() = default;

void XlsWorkbook::setDefaultFont(const QString& name, int points)
{
    m_fontName = name;
    m_fontPoints = points;
}

int XlsWorkbook::addSheet(const QString& name)
{
    // Excel allows 31 characters in a sheet name. sheetIndex compares with the shortened form.
    m_sheets.append(Sheet{name.left(31), {}});
    return int(m_sheets.size()) - 1;
}

QString XlsWorkbook::sheetName(int sheet) const
{
    return sheet >= 0 && sheet < m_sheets.size() ? m_sheets[sheet].name : QString();
}

int XlsWorkbook::sheetIndex(const QString& name) const
{
    for (int i = 0; i < m_sheets.size(); ++i) {
        if (m_sheets[i].name == name)
            return i;
    }
    return -1;
}

int XlsWorkbook::addFont()
{
    // The font keeps the default size of this moment. A later setDefaultFont changes the name of
    // all fonts, since the name is applied on writing, but not this size.
    m_fonts.append(Font{m_fontPoints});
    return int(m_fonts.size()) - 1;
}

void XlsWorkbook::setFontSize(int font, int points)
{
    if (font >= 0 && font < m_fonts.size())
        m_fonts[font].points = points;
}

int XlsWorkbook::addFormat()
{
    m_formats.append(Format{});
    return int(m_formats.size()) - 1;
}

void XlsWorkbook::setFormatWrap(int format, bool wrap)
{
    if (format >= 0 && format < m_formats.size())
        m_formats[format].wrap = wrap;
}

void XlsWorkbook::setFormatFont(int format, int font)
{
    if (format >= 0 && format < m_formats.size() && font >= 0 && font < m_fonts.size())
        m_formats[format].font = font;
}

// Returns false, with nothing stored, for an unknown sheet or a cell outside the limits. The
// format is not checked here; workbookStream writes an unknown one as the default cell format.
bool XlsWorkbook::writeText(int sheet, int row, int column, const QString& text, int format)
{
    if (sheet < 0 || sheet >= m_sheets.size() || row < 0 || row >= kMaxRows || column < 0
        || column >= kMaxColumns)
        return false;
    QString cellText = text.left(kMaxCellText);
    // The cut can fall between the halves of a surrogate pair; the lone first half is then dropped
    // too, so that the cut leaves no broken character.
    if (!cellText.isEmpty() && cellText.size() < text.size() && cellText.back().isHighSurrogate())
        cellText.chop(1);
    m_sheets[sheet].rows[row][column] = Cell{cellText, format};
    return true;
}

QByteArray XlsWorkbook::workbookStream() const
{
    SharedStrings strings;
    // Cell records refer to strings by index, so the sheets are laid out
    // first and the globals (which hold the table) before them afterwards.
    QList<QByteArray> sheetStreams;
    for (const Sheet& sheet : m_sheets) {
        Stream s;
        bof(s, 0x0010);
        s.record16(kCalcMode, 1);
        s.record16(kCalcCount, 100);
        s.record16(kRefMode, 1);
        s.record16(kIteration, 0);
        {
            Bytes delta;
            const double value = 0.001;
            quint64 bits;
            std::memcpy(&bits, &value, sizeof bits);
            delta.u32(quint32(bits & 0xFFFFFFFFu));
            delta.u32(quint32(bits >> 32));
            s.record(kDelta, delta);
        }
        s.record16(kSaveRecalc, 1);
        s.record16(kPrintHeaders, 0);
        s.record16(kPrintGridlines, 0);
        s.record16(kGridSet, 1);
        {
            Bytes guts;
            guts.zeros(8);
            s.record(kGuts, guts);
        }
        {
            Bytes height;
            height.u16(0);
            height.u16(0x00FF);
            s.record(kDefaultRowHeight, height);
        }
        s.record16(kWsBool, 0x04C1);

        // Start values that any cell replaces. On an empty sheet they stay, and lastRow + 1 and
        // lastCol + 1 come out as 0.
        int lastRow = -1, firstCol = kMaxColumns, lastCol = -1;
        for (auto r = sheet.rows.cbegin(); r != sheet.rows.cend(); ++r) {
            lastRow = std::max(lastRow, r.key());
            if (!r->isEmpty()) {
                firstCol = std::min(firstCol, r->firstKey());
                lastCol = std::max(lastCol, r->lastKey());
            }
        }
        {
            Bytes dim;
            dim.u32(0);
            // The ends are one past the last used row and column: cells in rows 0 to 9 and columns
            // 0 to 3 give 10 and 4.
            dim.u32(quint32(lastRow + 1));
            dim.u16(lastCol < 0 ? 0 : firstCol);
            dim.u16(lastCol + 1);
            dim.u16(0);
            s.record(kDimensions, dim);
        }

        // Rows in blocks of 32: the ROW records of the block, then its cells.
        QList<int> rowKeys = sheet.rows.keys();
        for (int start = 0; start < rowKeys.size(); start += 32) {
            const int end = std::min(int(rowKeys.size()), start + 32);
            for (int i = start; i < end; ++i) {
                const auto& cells = sheet.rows[rowKeys[i]];
                Bytes row;
                row.u16(rowKeys[i]);
                row.u16(cells.isEmpty() ? 0 : cells.firstKey());
                row.u16(cells.isEmpty() ? 0 : cells.lastKey() + 1);
                row.u16(0x00FF); // default height
                row.u16(0);
                row.u16(0);
                row.u32((quint32(kStyleFormats) << 16) | 0x0100);
                s.record(kRow, row);
            }
            for (int i = start; i < end; ++i) {
                const auto& cells = sheet.rows[rowKeys[i]];
                for (auto c = cells.cbegin(); c != cells.cend(); ++c) {
                    Bytes cell;
                    cell.u16(rowKeys[i]);
                    cell.u16(c.key());
                    // A cell without a known format, such as -1, falls back to the default cell
                    // format; own format 0 becomes 16.
                    const int format = c->format;
                    cell.u16(format >= 0 && format < m_formats.size() ? kFirstOwnFormat + format : kStyleFormats);
                    cell.u32(quint32(strings.indexOf(c->text)));
                    s.record(kLabelSst, cell);
                }
            }
        }

        {
            Bytes window;
            // The sheet's data is appended at the end of the loop, so the list is empty for the
            // first sheet only. That matches WINDOW1, which names sheet 0 as active and one sheet
            // as selected.
            const bool first = sheetStreams.isEmpty();
            window.u16(first ? 0x06B6 : 0x00B6); // grid, headings, zeros; the first sheet selected
            window.u16(0);
            window.u16(0);
            window.u32(0x40);
            window.u16(0);
            window.u16(0);
            window.u32(0);
            s.record(kWindow2, window);
        }
        s.record(kEof, QByteArray());
        sheetStreams.append(s.data);
    }

    Stream g;
    bof(g, 0x0005);
    g.record16(kInterfaceHdr, kCodePageUtf16);
    g.record16(kMms, 0);
    g.record(kInterfaceEnd, QByteArray());
    g.record16(kCodePage, kCodePageUtf16);
    g.record16(kDsf, 0);
    {
        Bytes tabs;
        for (int i = 0; i < m_sheets.size(); ++i)
            tabs.u16(i + 1);
        g.record(kTabId, tabs);
    }
    g.record16(kFnGroupCount, 14);
    g.record16(kWindowProtect, 0);
    g.record16(kProtect, 0);
    g.record16(kPassword, 0);
    g.record16(kProt4Rev, 0);
    g.record16(kProt4RevPass, 0);
    g.record16(kBackup, 0);
    g.record16(kHideObj, 0);
    {
        Bytes window;
        window.u16(0);
        window.u16(0);
        window.u16(0x4000);
        window.u16(0x2000);
        window.u16(0x0038); // horizontal and vertical scroll bars, sheet tabs
        window.u16(0);      // active sheet
        window.u16(0);      // first visible tab
        window.u16(1);      // selected sheets
        window.u16(0x0258); // tab bar width
        g.record(kWindow1, window);
    }
    g.record16(kDateMode, 0);
    g.record16(kPrecision, 1);
    g.record16(kRefreshAll, 0);
    g.record16(kBookBool, 0);

    for (int i = 0; i < kBuiltInFonts; ++i)
        fontRecord(g, m_fontName, m_fontPoints);
    for (const Font& font : m_fonts)
        fontRecord(g, m_fontName, font.points);

    // Formats are numbered by the order of these calls: 15 styles from 0, the default cell format
    // at 15, then the own formats, so that own format 2 is 18. The cell records rely on this
    // through kStyleFormats and kFirstOwnFormat.
    xfRecord(g, 0, true, false, 0x00);
    for (int i = 1; i < kStyleFormats; ++i)
        xfRecord(g, 0, true, false, 0xF4);
    xfRecord(g, 0, false, false, 0x00);
    // A negative font means none was set and gives font 0. Own font 2 becomes 4 + 1 + 2 = 7.
    for (const Format& format : m_formats) {
        // Font records after the built-in four are numbered from 5.
        const int font = format.font < 0 ? 0 : kBuiltInFonts + 1 + format.font;
        xfRecord(g, font, false, format.wrap, 0x18); // font and alignment of their own
    }
    {
        Bytes style;
        style.u16(0x8000); // built-in style on format 0
        style.u8(0);       // "Normal"
        style.u8(0xFF);
        g.record(kStyle, style);
    }
    g.record16(kUsesElfs, 0);

    QList<int> boundSheetOffsets;
    for (const Sheet& sheet : m_sheets) {
        // The 4 skips the record header, so the offset points at the u32 placeholder that opens
        // the body.
        boundSheetOffsets.append(g.position() + 4);
        Bytes b;
        b.u32(0); // stream position of the sheet's BOF, filled in below
        b.u16(0); // visible worksheet
        shortString(b, sheet.name);
        g.record(kBoundSheet, b);
    }
    {
        Bytes country;
        country.u16(86);
        country.u16(86);
        g.record(kCountry, country);
    }
    // The bucket positions count from the start of g, and they hold in the finished stream because
    // g stands first in it.
    strings.write(g);
    g.record(kEof, QByteArray());

    QByteArray stream = g.data;
    for (int i = 0; i < sheetStreams.size(); ++i) {
        // The sheet starts where the stream ends now, so this is read before the append. With 3000
        // bytes of globals, the first placeholder becomes B8 0B 00 00, and a first sheet of 500
        // bytes puts the second at 3500.
        const quint32 at = quint32(stream.size());
        for (int k = 0; k < 4; ++k)
            stream[boundSheetOffsets[i] + k] = char((at >> (8 * k)) & 0xFF);
        stream += sheetStreams[i];
    }
    // Small streams are padded to the size of a regular OLE2 stream, as
    // the spreadsheet programs' own writers do.
    if (stream.size() < 4096)
        stream.append(4096 - stream.size(), '\0');
    return stream;
}

bool XlsWorkbook::save(const QString& path, QString* error) const
{
    const QByteArray stream = workbookStream();
    initialiseGsf();
    QString reason;
    GError* gerror = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &gerror);
    if (!sink) {
        reason = gErrorText(gerror, QStringLiteral("cannot create the file"));
        if (error)
            *error = reason;
        return false;
    }
    bool ok = false;
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    if (ole) {
        // The root's class: an Excel workbook.
        static const guint8 kWorkbookClass[16] = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                   0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole), kWorkbookClass);
        GsfOutput* workbook = gsf_outfile_new_child(ole, "Workbook", FALSE);
        if (workbook) {
            ok = gsf_output_write(workbook, gsize(stream.size()), reinterpret_cast<const guint8*>(stream.constData()));
            // The close stands before the && so that it runs even after a failed write; the order
            // is the same for the closes below.
            ok = gsf_output_close(workbook) && ok;
            g_object_unref(workbook);
        }
        // A file output with an error throws its temporary file away when
        // it is closed instead of moving it into place.
        if (!ok && !gsf_output_error(sink))
            gsf_output_set_error(sink, 0, "%s", "the workbook could not be written");
        // Closing the compound file closes the file output too.
        ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
        g_object_unref(ole);
    }
    // Reached with an open sink when the compound file could not be created or did not close it.
    if (!gsf_output_is_closed(sink)) {
        if (!ok && !gsf_output_error(sink))
            gsf_output_set_error(sink, 0, "%s", "the workbook could not be written");
        ok = gsf_output_close(sink) && ok;
    }
    if (!ok) {
        const GError* failure = gsf_output_error(sink);
        reason = failure ? QString::fromUtf8(failure->message) : QStringLiteral("cannot write the file");
    }
    g_object_unref(sink);
    // error may be null, and it is left untouched when the save succeeds.
    if (!ok && error)
        *error = reason;
    return ok;
}

} // namespace wolan::search
