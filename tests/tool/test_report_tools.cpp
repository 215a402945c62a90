// wolanws-tool wrap and render-report through the real program: the line
// breaking of stdin, a stored examination drawn into a PDF (read back by
// poppler) or a JPEG, the settings file's title and logo as the workstation
// reads them, and the refusals.
#include "app/startup.h"
#include "platform/gbk.h"
#include "platform/jpeg.h"
#include "platform/record_store.h"
#include "records/exam_table.h"
#include "records/schema.h"
#include "report/pdf_words.h"
#include "support/files.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::test;

namespace {

// Runs the tool's wrap and render-report commands as child processes and judges them by exit code,
// both output streams and the files they write. The wrap tests feed text through stdin. The report
// tests store one examination in a fresh database, render it, look up words by their position on
// the page, and probe single pixels for the picture and the logo. PDF pixels come from pdftoppm,
// which must be installed. Page positions are in millimetres, written as the origin of the report
// plus an offset within it.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun runTool(const QStringList& args, const QByteArray& input = QByteArray())
{
    QProcess process;
    process.start(QStringLiteral(WOLANWS_TOOL_PATH), args);
    process.write(input);
    // Closing the channel marks the end of the input; a tool that reads stdin to its end would
    // otherwise wait until the timeout. QProcess still sends what was written before.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000));
    // QProcess gives a meaningful exit code only after a normal exit. A crash becomes -1, which
    // matches none of the codes the tests expect.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

QImage solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(WrapTool, BreaksStdinIntoReportLines)
{
    // Each of these characters takes two columns, so a width of 74 holds 37 of them, and 80 break
    // into 37, 37 and 6.
    const QString text = QString(80, QChar(u'肝'));
    const ToolRun run = runTool({QStringLiteral("wrap"), QStringLiteral("74")}, text.toUtf8());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(run.out),
              QString(37, QChar(u'肝')) + QStringLiteral("\r\n") + QString(37, QChar(u'肝')) + QStringLiteral("\r\n")
                  + QString(6, QChar(u'肝')));
    EXPECT_TRUE(run.err.isEmpty());
}

TEST(WrapTool, KeepsTheTextsBreaksAndAddsNoNewline)
{
    // The 37 characters fill the width exactly, and the full stop would have to open the next
    // line. It may not stand there alone, so the last character moves down with it and 36 remain
    // above.
    const QByteArray input = QStringLiteral("胎儿：\r\n") .toUtf8() + QString(37, QChar(u'肝')).toUtf8()
                             + QStringLiteral("。").toUtf8();
    const ToolRun run = runTool({QStringLiteral("wrap"), QStringLiteral("74")}, input);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(run.out), QStringLiteral("胎儿：\r\n") + QString(36, QChar(u'肝'))
                                              + QStringLiteral("\r\n肝。"));
    const ToolRun shortText = runTool({QStringLiteral("wrap"), QStringLiteral("74")}, "abc");
    EXPECT_EQ(shortText.out, QByteArray("abc"));
}

TEST(WrapTool, RefusesABadWidth)
{
    // No width, a width of zero, one that is not a number, and an argument too many. Each gives
    // exit code 2 and a single line of error, and none of the input comes out.
    for (const QStringList& args : {QStringList{QStringLiteral("wrap")}, QStringList{QStringLiteral("wrap"), QStringLiteral("0")},
                                    QStringList{QStringLiteral("wrap"), QStringLiteral("x")},
                                    QStringList{QStringLiteral("wrap"), QStringLiteral("74"), QStringLiteral("9")}}) {
        const ToolRun run = runTool(args, "abc");
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(run.err.count('\n'), 1);
    }
}

// Gives each test its own folder and database with one stored examination, whose texts and plain
// red picture are easy to find again in the rendered page.
class RenderReportTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(schema::createDatabase(m_database));
        // The store is local to SetUp and gone when it returns, which leaves the file free for the
        // tool to open.
        auto store = RecordStore::open(m_database, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        Examination e;
        e.name = QStringLiteral("张三");
        e.setSexCaption(QStringLiteral("男"));
        e.age = QStringLiteral("42");
        e.setAgeUnitCaption(QStringLiteral("岁"));
        e.setAddressCaption(QStringLiteral("住院号"));
        e.address = QStringLiteral("Z9981");
        e.department = QStringLiteral("内科");
        e.referrer = QStringLiteral("李四");
        e.examiner = QStringLiteral("王五");
        e.findings = QStringLiteral("肝脏大小形态正常，门静脉内径约12mm。");
        e.conclusion = QStringLiteral("肝脏未见明显异常。");
        e.remark = QStringLiteral("请结合临床。");
        e.time = QDateTime(QDate(2015, 3, 7), QTime(10, 0));
        e.picture = jpeg::encode(solid(472, 184, Qt::red), 75);
        // The table is empty, so the append also creates a year and a month row. The patient's
        // index is what the tests render; the month's serves as a row that exists but is no
        // examination.
        const AppendedRows rows = ExamTable(*store).append(e);
        ASSERT_TRUE(rows.ok);
        m_patient = rows.patientIndex;
        m_month = rows.monthIndex;
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A settings file as the workstation writes it: GBK, CR LF.
    QString writeSettings(const QString& text)
    {
        // The workstation started in a later test is given the folder above this one, and has to
        // come to the same settings file.
        const QString file = path(QStringLiteral("工作站附属文件/set.dll"));
        EXPECT_TRUE(writeFile(file, gbk::fromUnicode(QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")))));
        return file;
    }

    ToolRun render(const QStringList& more)
    {
        return runTool(QStringList{QStringLiteral("render-report"), m_database, QString::number(m_patient)} + more);
    }

    static void expectWordAt(const PdfText& text, const QString& word, double xMm, double yMm)
    {
        // The top left corner of the first match is compared, within half a millimetre. A failed
        // ASSERT here leaves only this helper, and the calling test goes on with its next word.
        const QList<PdfWord> found = text.find(word);
        ASSERT_FALSE(found.isEmpty()) << "no " << word.toStdString() << " in " << text.pageText(1).toStdString();
        EXPECT_NEAR(found[0].xMin, xMm, 0.5) << word.toStdString();
        EXPECT_NEAR(found[0].yMin, yMm, 0.5) << word.toStdString();
    }

    QTemporaryDir m_dir;
    // Initialised from m_dir, so it must stay declared after it: members are constructed in the
    // order of their declaration.
    QString m_database = m_dir.filePath(QStringLiteral("检查.edb"));
    int m_patient = -1;
    int m_month = -1;
};

TEST_F(RenderReportTool, StoredExaminationOn16KPaper)
{
    const QString pdf = path(QStringLiteral("报告.pdf"));
    const ToolRun run = render({QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    const PdfText text = readPdfText(pdf);
    ASSERT_EQ(text.pages.size(), 1);
    EXPECT_NEAR(text.pages[0].width, 197, 0.2);
    EXPECT_NEAR(text.pages[0].height, 271, 0.2);
    // Origin 17 mm, 10 mm; the default title of 20 bytes at x 4100.
    expectWordAt(text, QStringLiteral("XX医院超声影像报告单"), 17 + 41.00, 10 + 1.80);
    // Labels and values of one line share the same height. The label starts at 90.00 and its value
    // at 108.14, both counted from the left origin of 17 mm.
    expectWordAt(text, QStringLiteral("住院号"), 17 + 90.00, 10 + 18.80);
    expectWordAt(text, QStringLiteral("科室"), 17 + 135.64, 10 + 18.80);
    expectWordAt(text, QStringLiteral("Z9981"), 17 + 108.14, 10 + 18.80);
    expectWordAt(text, QStringLiteral("内科"), 17 + 148.14, 10 + 18.80);
    // The age and its unit are stored separately but must come out as one word.
    expectWordAt(text, QStringLiteral("42岁"), 17 + 77.50, 10 + 18.80);
    expectWordAt(text, QStringLiteral("肝脏大小形态正常，门静脉内径约12mm。"), 17, 10 + 97.50);
    expectWordAt(text, QStringLiteral("2015年3月7日"), 17 + 23.00, 10 + 231.60);
    // The record page prints the examining doctor on the footer line itself.
    expectWordAt(text, QStringLiteral("王五"), 17 + 133.00, 10 + 231.60);

    // The stored picture stretched into its box, the built-in logo in the corner.
    QProcess raster;
    // With -singlefile the output is page.png, without a page number in the name. The resolution
    // of 100 has to agree with the conversion in the lambda below.
    raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, path(QStringLiteral("page"))});
    ASSERT_TRUE(raster.waitForFinished(60000));
    const QImage pixels(path(QStringLiteral("page.png")));
    // Turns millimetres into pixels at 100 dots per inch of 25.4 mm. The picture probe at 97 mm,
    // 70 mm lands on pixel 381, 275.
    auto at = [&](double xMm, double yMm) { return pixels.pixelColor(int(xMm * 100 / 25.4), int(yMm * 100 / 25.4)); };
    const QColor picture = at(17 + 80, 10 + 60);
    // The picture went through JPEG and was scaled, so its red is tested by limits and not for an
    // exact value.
    EXPECT_TRUE(picture.red() > 200 && picture.green() < 60 && picture.blue() < 60) << "picture";
    const QColor logo = at(17 + 7.5, 10 + 5.5);
    EXPECT_NE(logo, QColor(Qt::white).toRgb()) << "logo";
}

TEST_F(RenderReportTool, A4PaperAndTheSettingsTitleAndLogo)
{
    // A 27-byte title, A4 from the settings, and the user's own logo beside them.
    const QString settings = writeSettings(QStringLiteral("[set]\nbgdbt=某市人民医院超声影像报告单A\nbgdzz=1\n[BZTP]\nbztp=自选\n"));
    QByteArray logoBytes;
    QBuffer buffer(&logoBytes);
    buffer.open(QIODevice::WriteOnly);
    // The data is PNG although the file name ends in .bmp, so the logo has to be recognised by its
    // content and not by its extension.
    solid(50, 50, Qt::green).save(&buffer, "PNG");
    ASSERT_TRUE(writeFile(path(QStringLiteral("工作站附属文件/标志图片.bmp")), logoBytes));

    const QString pdf = path(QStringLiteral("a4.pdf"));
    const ToolRun run = render({QStringLiteral("--pdf"), pdf, QStringLiteral("--settings"), settings});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const PdfText text = readPdfText(pdf);
    ASSERT_EQ(text.pages.size(), 1);
    EXPECT_NEAR(text.pages[0].width, 210, 0.2);
    EXPECT_NEAR(text.pages[0].height, 297, 0.2);
    // Thirteen two-byte characters and the letter A make the 27 bytes. The longer title starts at
    // 38.95 instead of 41.00, and the origin on A4 is 18 mm, 21 mm.
    expectWordAt(text, QStringLiteral("某市人民医院超声影像报告单A"), 18 + 38.95, 21 + 0);
    expectWordAt(text, QStringLiteral("超声提示："), 18, 21 + 174.00);
    expectWordAt(text, QStringLiteral("检查日期"), 18, 21 + 238.60);

    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, path(QStringLiteral("page"))});
    ASSERT_TRUE(raster.waitForFinished(60000));
    const QImage pixels(path(QStringLiteral("page.png")));
    // The probe at 25.5 mm in both directions gives pixel 100, 100, inside the user's green logo.
    const QColor logo = pixels.pixelColor(int((18 + 7.5) * 100 / 25.4), int((21 + 4.5) * 100 / 25.4));
    EXPECT_TRUE(logo.green() > 200 && logo.red() < 60 && logo.blue() < 60) << "the user's logo";

    // --paper overrides the setting.
    const ToolRun k16 = render({QStringLiteral("--pdf"), pdf, QStringLiteral("--settings"), settings,
                                QStringLiteral("--paper"), QStringLiteral("16K")});
    ASSERT_EQ(k16.exitCode, 0);
    // This run has written over the A4 file, so the width can only come from the new one. value(0)
    // returns a default page when there is none, which fails the comparison instead of reading
    // past the list.
    EXPECT_NEAR(readPdfText(pdf).pages.value(0).width, 197, 0.2);
}

TEST_F(RenderReportTool, LogoSwitchedOffInTheSettings)
{
    const QString settings = writeSettings(QStringLiteral("[BZTP]\nbztp=不显\n"));
    const QString pdf = path(QStringLiteral("nologo.pdf"));
    ASSERT_EQ(render({QStringLiteral("--pdf"), pdf, QStringLiteral("--settings"), settings}).exitCode, 0);
    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, path(QStringLiteral("page"))});
    ASSERT_TRUE(raster.waitForFinished(60000));
    const QImage pixels(path(QStringLiteral("page.png")));
    // Samples the logo corner every 2 mm, from 17.5 to 31.5 across and from 8.5 to 22.5 down. That
    // makes 64 points, and all of them must be plain white. The factor 50 matches the lower
    // resolution requested from pdftoppm.
    for (double x = 17.5; x < 32; x += 2)
        for (double y = 8.5; y < 23; y += 2)
            EXPECT_EQ(pixels.pixelColor(int(x * 50 / 25.4), int(y * 50 / 25.4)), QColor(Qt::white).toRgb());
}

TEST_F(RenderReportTool, ReportImageLayout)
{
    const QString jpg = path(QStringLiteral("报告.jpg"));
    const ToolRun run = render({QStringLiteral("--image"), jpg});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The image is decoded and probed directly, so its positions are pixels of the 570 by 770
    // layout and not millimetres.
    const QImage image = jpeg::decode(readFile(jpg));
    ASSERT_EQ(image.size(), QSize(570, 770));
    const QColor picture = image.pixelColor(280, 200);
    EXPECT_GT(picture.red(), 200);
    EXPECT_LT(picture.green(), 60);
    EXPECT_EQ(image.pixelColor(30, 400), QColor(Qt::white).toRgb());
}

// The tool reads the settings as the workstation does, and writes nothing
// back: not even the clamped capture region that the workstation's start
// stores.
TEST_F(RenderReportTool, SeesTheSettingsAsTheWorkstationDoes)
{
    // The cases bring in an empty file, an empty title, section and key names in capitals, spaces
    // around a value, and numbers out of the ordinary. The expected paper and title are not listed
    // here, because they are taken from the workstation itself.
    const struct {
        const char* settings;
        bool ownLogo;
    } cases[] = {
        {"", false},
        {"[set]\nbgdbt=\nbgdzz=2\njtqkd=900\n[BZTP]\nbztp=不显\n", false},
        {"[SET]\nBGDBT = 人民医院超声报告单 \nbgdzz=1\njtqzb=-5\n[BZTP]\nbztp=其他\n", false},
        {"[set]\nbgdbt=某市医院超声报告单\njtqgd=999\n[BZTP]\nbztp=自选\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        const QString settings = writeSettings(QString::fromUtf8(c.settings));
        const QString logoFile = path(QStringLiteral("工作站附属文件/标志图片.bmp"));
        // The cases share one folder, so a logo from an earlier case must not be found by a later
        // one, whatever their order.
        QFile::remove(logoFile);
        if (c.ownLogo) {
            QByteArray logoBytes;
            QBuffer buffer(&logoBytes);
            buffer.open(QIODevice::WriteOnly);
            solid(50, 50, Qt::green).save(&buffer, "PNG");
            ASSERT_TRUE(writeFile(logoFile, logoBytes));
        }
        const QByteArray before = readFile(settings);
        const QString pdf = path(QStringLiteral("settings.pdf"));
        const ToolRun run = render({QStringLiteral("--pdf"), pdf, QStringLiteral("--settings"), settings});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Must be compared before the workstation starts below, since that start may write to the
        // same file. For the same reason the tool renders first, and so reads the settings as they
        // were written.
        EXPECT_EQ(readFile(settings), before);

        auto ws = startWorkstation({m_dir.path(), QStringLiteral("wolanws"), QString(), 1024});
        ASSERT_TRUE(ws);
        const bool a4 = ws->settings->a4Paper();
        const PdfText text = readPdfText(pdf);
        ASSERT_EQ(text.pages.size(), 1);
        EXPECT_NEAR(text.pages[0].width, a4 ? 210 : 197, 0.2);
        EXPECT_FALSE(text.find(ws->settings->reportTitle()).isEmpty())
            << ws->settings->reportTitle().toStdString() << " not in " << text.pageText(1).toStdString();

        QProcess raster;
        raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                                  QStringLiteral("-singlefile"), pdf, path(QStringLiteral("page"))});
        ASSERT_TRUE(raster.waitForFinished(60000));
        const QImage pixels(path(QStringLiteral("page.png")));
        // The logo sits at a slightly different height on the two papers, so the probe is 4.5 mm
        // below the origin on A4 and 5.5 mm on 16K.
        const QPointF logoMm = a4 ? QPointF(18 + 7.5, 21 + 4.5) : QPointF(17 + 7.5, 10 + 5.5);
        const QColor logo = pixels.pixelColor(int(logoMm.x() * 100 / 25.4), int(logoMm.y() * 100 / 25.4));
        // Holds both ways: a logo drawn where the workstation has none fails, and so does a
        // missing one.
        EXPECT_EQ(logo != QColor(Qt::white).toRgb(), !ws->logo.isNull());
        // The built-in logo would also pass as not white, so the user's own is recognised by its
        // green.
        if (c.ownLogo)
            EXPECT_TRUE(logo.green() > 200 && logo.red() < 60) << "the user's logo";
        // The next case rewrites the settings and starts another workstation on the same folder,
        // so this one has to be ended first.
        shutDownWorkstation(*ws);
    }
}

TEST_F(RenderReportTool, Refusals)
{
    const QString pdf = path(QStringLiteral("x.pdf"));
    // Code 1 stands for a well-formed request that cannot be carried out: a month row, an unknown
    // index, a missing database or a missing output folder. Code 2 stands for wrong arguments: a
    // negative index, no output or two, an unknown paper size, and also a settings file that does
    // not exist.
    const struct {
        QStringList args;
        int code;
    } cases[] = {
        {{QStringLiteral("render-report"), m_database, QString::number(m_month), QStringLiteral("--pdf"), pdf}, 1},
        {{QStringLiteral("render-report"), m_database, QStringLiteral("99"), QStringLiteral("--pdf"), pdf}, 1},
        {{QStringLiteral("render-report"), path(QStringLiteral("无.edb")), QStringLiteral("0"), QStringLiteral("--pdf"), pdf}, 1},
        {{QStringLiteral("render-report"), m_database, QStringLiteral("-1"), QStringLiteral("--pdf"), pdf}, 2},
        {{QStringLiteral("render-report"), m_database, QString::number(m_patient)}, 2},
        {{QStringLiteral("render-report"), m_database, QString::number(m_patient), QStringLiteral("--pdf"), pdf,
          QStringLiteral("--image"), path(QStringLiteral("x.jpg"))}, 2},
        {{QStringLiteral("render-report"), m_database, QString::number(m_patient), QStringLiteral("--pdf"), pdf,
          QStringLiteral("--paper"), QStringLiteral("A3")}, 2},
        {{QStringLiteral("render-report"), m_database, QString::number(m_patient), QStringLiteral("--pdf"), pdf,
          QStringLiteral("--settings"), path(QStringLiteral("none.dll"))}, 2},
        {{QStringLiteral("render-report"), m_database, QString::number(m_patient), QStringLiteral("--pdf"),
          path(QStringLiteral("no folder/x.pdf"))}, 1},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitCode, c.code) << c.args.join(' ').toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    // The refused calls that name this file must not leave even an empty or partial PDF behind.
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
