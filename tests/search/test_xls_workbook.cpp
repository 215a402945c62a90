// The workbook writer read back by xlrd: every text comes back as it went
// in (Chinese, rare GBK characters, characters beyond the BMP, line ends,
// texts that run over several records), as text cells with their format's
// font and wrapping, on the named sheet over the default font.
#include "search/xls_workbook.h"
#include "search/xls_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace wolan::search;
using namespace wolan::test;

namespace {

// The cell type xlrd reports for text. Empty and blank cells have other types, so an empty string
// passes expectReadBack only if it was written as a real text cell.
constexpr int kText = 1;

// A long text of mixed characters, so that record boundaries fall on
// Chinese, Latin and surrogate pairs alike.
QString longText(int length, int seed)
{
    // One round is 20 UTF-16 units: 7 + 4 + 3 + 2 + 2 + 2. The index i % 6 below depends on there
    // being six pieces.
    const QString pieces[] = {QStringLiteral("肝脏大小正常，"), QStringLiteral("包膜光滑"), QStringLiteral("abc"),
                              QStringLiteral("\r\n"), QStringLiteral("𠀀"), QStringLiteral("堃喆")};
    QString text;
    // The seed picks the piece to start with, so texts of equal length can still differ. It must
    // not be negative.
    for (int i = seed; text.size() < length; ++i)
        text += pieces[i % 6];
    text.truncate(length);
    // Truncating can split 𠀀 and leave half a surrogate pair, which is no valid text. With seed 0
    // and length 17 the first four pieces take 16 units, so the cut falls inside 𠀀 and its first
    // half becomes 。, keeping the length at 17. The length must be at least 1, because back()
    // needs a character.
    if (text.back().isHighSurrogate())
        text.back() = u'。';
    return text;
}

// Keeps the expected cells beside the file. The temporary folder is deleted with this object, so
// it has to live until the file has been read back.
struct WrittenBook {
    QTemporaryDir dir;
    QString path;
    QList<QStringList> cells;
};

void writeBook(WrittenBook& book, const QList<QStringList>& cells, const QString& sheetName = QStringLiteral("sheet1"))
{
    XlsWorkbook workbook;
    workbook.setDefaultFont(QStringLiteral("宋体"), 10);
    const int sheet = workbook.addSheet(sheetName);
    // This font is given a size but no name, yet expectReadBack wants 宋体 in each cell, so the name
    // has to come from the default font set above.
    const int font = workbook.addFont();
    workbook.setFontSize(font, 10);
    const int format = workbook.addFormat();
    workbook.setFormatWrap(format, true);
    workbook.setFormatFont(format, font);
    for (int r = 0; r < cells.size(); ++r) {
        for (int c = 0; c < cells[r].size(); ++c)
            ASSERT_TRUE(workbook.writeText(sheet, r, c, cells[r][c], format));
    }
    book.path = book.dir.filePath(QStringLiteral("导出.xls"));
    book.cells = cells;
    QString error;
    ASSERT_TRUE(workbook.save(book.path, &error)) << error.toStdString();
}

// Compares the file with the cells kept by writeBook. It expects the sheet name sheet1, so it
// suits books written with the default name.
void expectReadBack(const WrittenBook& book)
{
    const XlsContents read = readXls(book.path);
    ASSERT_TRUE(read.ok);
    // Any output means that xlrd found something to complain about, even if it could read the
    // file.
    EXPECT_EQ(read.readerOutput, QString());
    EXPECT_EQ(read.sheets, QStringList{QStringLiteral("sheet1")});
    EXPECT_EQ(read.defaultFontName, QStringLiteral("宋体"));
    // Font heights are stored in twentieths of a point: 10 points are 200.
    EXPECT_EQ(read.defaultFontTwips, 200);
    // The sizes are asserted before the loops because the cells are then reached by index.
    ASSERT_EQ(read.cells.size(), book.cells.size());
    for (int r = 0; r < book.cells.size(); ++r) {
        ASSERT_EQ(read.cells[r].size(), book.cells[r].size()) << "row " << r;
        for (int c = 0; c < book.cells[r].size(); ++c) {
            EXPECT_EQ(read.cells[r][c], book.cells[r][c]) << "cell " << r << "," << c;
            EXPECT_EQ(read.kinds[r][c], kText) << "cell " << r << "," << c;
            // The parentheses keep the macro from splitting the braces at their commas.
            EXPECT_EQ(read.formats[r][c], (XlsCellFormat{QStringLiteral("宋体"), 200, true})) << "cell " << r << "," << c;
        }
    }
}

TEST(XlsWorkbook, TextsComeBackAsWritten)
{
    WrittenBook book;
    writeBook(book, {
        {QStringLiteral("日期"), QStringLiteral("姓名"), QStringLiteral("诊断")},
        {QStringLiteral("2015年3月10日9时5分"), QStringLiteral("欧阳堃"), QStringLiteral("肝囊肿\r\n胆囊结石")},
        {QString(), QStringLiteral("喆犇赟镕玥昇"), QStringLiteral("𠀀𪚥 ABC abc 123")},
    });
    expectReadBack(book);
}

TEST(XlsWorkbook, LongTextsRunOverSeveralRecords)
{
    // 5,000 characters take 10,000 bytes, more than one record holds; the
    // 20,000-character one crosses four boundaries.
    WrittenBook book;
    QList<QStringList> cells = {{QStringLiteral("诊断"), QStringLiteral("备注")}};
    // Lengths and starting pieces shift from row to row, so that the record boundaries fall on
    // different characters: the first column grows from 5,000 to 5,005 while the second shrinks
    // from 20,000 to 19,965.
    for (int i = 0; i < 6; ++i)
        cells << QStringList{longText(5000 + i, i), longText(20000 - i * 7, i + 3)};
    writeBook(book, cells);
    expectReadBack(book);
}

TEST(XlsWorkbook, ManyStringsAcrossTheIndexBuckets)
{
    // Thousands of distinct short strings fill many records and index
    // buckets; repeated texts share one entry.
    WrittenBook book;
    QList<QStringList> cells;
    // The first column gives 3,000 distinct texts and the second the same one throughout. The
    // third repeats after 222 rows, since its piece depends on r % 6 and its length on r % 37.
    for (int r = 0; r < 3000; ++r)
        cells << QStringList{QStringLiteral("患者%1").arg(r), QStringLiteral("内科"), longText(1 + r % 37, r)};
    writeBook(book, cells);
    expectReadBack(book);
}

TEST(XlsWorkbook, CellsBeyondTheSheetAreRefused)
{
    XlsWorkbook workbook;
    const int sheet = workbook.addSheet(QStringLiteral("sheet1"));
    const int format = workbook.addFormat();
    // Rows and columns count from 0, so the limits themselves are the first indexes outside the
    // sheet.
    EXPECT_FALSE(workbook.writeText(sheet, XlsWorkbook::kMaxRows, 0, QStringLiteral("x"), format));
    EXPECT_FALSE(workbook.writeText(sheet, 0, XlsWorkbook::kMaxColumns, QStringLiteral("x"), format));
    EXPECT_FALSE(workbook.writeText(sheet + 1, 0, 0, QStringLiteral("x"), format));
    EXPECT_FALSE(workbook.writeText(sheet, -1, 0, QStringLiteral("x"), format));
}

TEST(XlsWorkbook, SheetsAreFoundByName)
{
    XlsWorkbook workbook;
    EXPECT_EQ(workbook.sheetIndex(QStringLiteral("sheet1")), -1);
    workbook.addSheet(QStringLiteral("其他"));
    workbook.addSheet(QStringLiteral("sheet1"));
    // A second sheet of the same name is accepted, and the lookup keeps returning the first one,
    // index 1.
    workbook.addSheet(QStringLiteral("sheet1"));
    EXPECT_EQ(workbook.sheetCount(), 3);
    EXPECT_EQ(workbook.sheetIndex(QStringLiteral("sheet1")), 1);
    EXPECT_EQ(workbook.sheetName(0), QStringLiteral("其他"));
}

TEST(XlsWorkbook, TooLongATextIsCutAtTheCellLimit)
{
    WrittenBook book;
    const QString huge = longText(XlsWorkbook::kMaxCellText + 500, 0);
    XlsWorkbook workbook;
    workbook.setDefaultFont(QStringLiteral("宋体"), 10);
    const int sheet = workbook.addSheet(QStringLiteral("sheet1"));
    const int format = workbook.addFormat();
    workbook.writeText(sheet, 0, 0, huge, format);
    book.path = book.dir.filePath(QStringLiteral("长.xls"));
    ASSERT_TRUE(workbook.save(book.path));
    const XlsContents read = readXls(book.path);
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.cells.size(), 1);
    const QString cut = read.cells[0][0];
    EXPECT_LE(cut.size(), XlsWorkbook::kMaxCellText);
    // The result may be one unit short of the limit, which leaves room for a cut that does not
    // split a surrogate pair.
    EXPECT_GE(cut.size(), XlsWorkbook::kMaxCellText - 1);
    // The cell must hold an unchanged beginning of the text, with no mark added at the cut.
    EXPECT_TRUE(huge.startsWith(cut));
}

TEST(XlsWorkbook, AFileThatCannotBeWrittenLeavesNothing)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("只读"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // An administrator can write despite the permissions, and the save would then succeed, so the
    // test is skipped.
    if (QFileInfo(folder).isWritable())
        GTEST_SKIP() << "running with rights that write anywhere";
    XlsWorkbook workbook;
    workbook.addSheet(QStringLiteral("sheet1"));
    QString error;
    EXPECT_FALSE(workbook.save(folder + QStringLiteral("/x.xls"), &error));
    EXPECT_FALSE(error.isEmpty());
    // Hidden entries are listed too, so that a leftover temporary file would show.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(XlsWorkbook, AMissingFolderFailsTheSave)
{
    QTemporaryDir dir;
    XlsWorkbook workbook;
    workbook.addSheet(QStringLiteral("sheet1"));
    QString error;
    // The save has to fail rather than create the folder; the listing below would show a new
    // folder as well as a file.
    EXPECT_FALSE(workbook.save(dir.filePath(QStringLiteral("没有/x.xls")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(XlsWorkbook, SavingOverAnOldFileReplacesIt)
{
    WrittenBook book;
    book.path = book.dir.filePath(QStringLiteral("旧.xls"));
    {
        // The inner block closes the old file before the save, so its bytes are on disk by then.
        QFile old(book.path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old content is long, so that its tail would remain if a shorter workbook were
        // written over it in place.
        old.write(QByteArray(100000, 'x'));
    }
    XlsWorkbook workbook;
    workbook.setDefaultFont(QStringLiteral("宋体"), 10);
    const int sheet = workbook.addSheet(QStringLiteral("sheet1"));
    const int format = workbook.addFormat();
    workbook.writeText(sheet, 0, 0, QStringLiteral("新"), format);
    ASSERT_TRUE(workbook.save(book.path));
    const XlsContents read = readXls(book.path);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.cells, QList<QStringList>{{QStringLiteral("新")}});
    // The saved file must be alone in the folder, with no temporary or backup file beside it.
    EXPECT_EQ(QDir(book.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("旧.xls")});
}

} // namespace
