// One examination from an empty run directory to the printed report and the
// spreadsheet, by the real program on a private X display, driven through
// mouse and keyboard only; then the files it left are read back with the
// tool and the record store.
#include "control_map.h"
#include "records/migrations.h"
#include "screen_checks.h"
#include "x_input.h"

#include "capture/source_choice.h"
#include "platform/ini_file.h"
#include "platform/jpeg.h"
#include "platform/record_store.h"
#include "records/schema.h"
#include "report/pdf_words.h"
#include "search/xls_reader.h"
#include "support/program.h"
#include "support/tool_run.h"
#include "support/xvfb_display.h"
#include "support/record_fields.h"

#include <QDirIterator>
#include <QSet>
#include <gtest/gtest.h>

#include <cstdio>

namespace wolan::test {
namespace {

const QString kPatient = QStringLiteral("张小明");
const QString kDatabaseFile = QStringLiteral("e2e.edb");
const QString kExportFile = QStringLiteral("e2e-export.xls");

// The record number of the patient row named `name`; 0 when there is none.
int patientRecord(const RecordStore& store, const QString& name)
{
    for (int r = 1; r <= store.recordCount(); ++r) {
        if (test::fieldAt(store, r, schema::kName).toString() == name)
            return r;
    }
    return 0;
}

QString artefactFolder()
{
    return test::artefactFolder(QStringLiteral("e2e"));
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(artefactFolder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(artefactFolder()));
        std::printf("screenshots and logs: %s\n", qPrintable(artefactFolder()));
    }

    void TearDown() override
    {
        if (HasFailure() && m_xvfb)
            shot(QStringLiteral("failure"));
        if (m_program && m_program->state() != QProcess::NotRunning) {
            m_program->kill();
            m_program->waitForFinished(5000);
        }
    }

    // Keeps the screen as it is now, numbered in the order of the steps.
    QImage shot(const QString& step)
    {
        const QImage screen = m_xvfb->screenshot();
        const QString path = QStringLiteral("%1/%2-%3.png").arg(artefactFolder()).arg(++m_shots, 2, 10, QLatin1Char('0')).arg(step);
        EXPECT_FALSE(screen.isNull()) << "no screenshot for " << qPrintable(step);
        if (!screen.isNull())
            screen.save(path, "PNG");
        return screen;
    }

    void startProgram(const RunDir& dir)
    {
        QProcessEnvironment env = m_xvfb->environment(isolatedEnvironment(dir));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_program = std::make_unique<QProcess>();
        m_program->setProcessEnvironment(env);
        m_program->setWorkingDirectory(dir.run());
        m_program->setStandardOutputFile(artefactFolder() + QStringLiteral("/wolanws.stdout.txt"));
        m_program->setStandardErrorFile(artefactFolder() + QStringLiteral("/wolanws.stderr.txt"));
        m_program->start(installProgram(dir, QStringLiteral(WOLANWS_PROGRAM_PATH)), {});
        ASSERT_TRUE(m_program->waitForStarted(10000)) << qPrintable(m_program->errorString());
    }

    std::unique_ptr<XvfbDisplay> m_xvfb;
    std::unique_ptr<QProcess> m_program;
    int m_shots = 0;
};

TEST_F(EndToEnd, OneExaminationFromNewDatabaseToPrintAndExport)
{
    RunDir dir;
    const QString home = dir.root() + QStringLiteral("/home");
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QDir().mkpath(dir.attached()));
    // The video comes from the built-in test pattern.
    ASSERT_TRUE(IniFile(dir.inAttached(QStringLiteral("set.dll")))
                    .writeValue(QStringLiteral("set"), capture::kSourceDeviceKey, capture::kTestPatternName));

    const ControlMap at(1024, {
        {MainWindow::LoginPage, {QStringLiteral("新建"), QStringLiteral("登录")}},
        {MainWindow::DiagnosisPage,
         {QStringLiteral("视频标签"), QStringLiteral("采集图像按钮"), QStringLiteral("截图超级列表框"),
          QStringLiteral("诊断画板"), QStringLiteral("肝脏选择框"), QStringLiteral("胆囊选择框"),
          QStringLiteral("快速描述按钮"), QStringLiteral("快速结论按钮"), QStringLiteral("姓名编辑框"),
          QStringLiteral("记录备案按钮"), QStringLiteral("超声所见编辑框"), QStringLiteral("超声提示编辑框")}},
        {MainWindow::RecordPage,
         {QStringLiteral("搜姓名编辑框"), QStringLiteral("搜索按钮"), QStringLiteral("搜索结果超级列表框"),
          QStringLiteral("打印记录报告按钮"), QStringLiteral("导出此人按钮"), QStringLiteral("记录画板")}},
    });
    ASSERT_FALSE(::testing::Test::HasFailure()) << "the window lacks a control the test drives";

    m_xvfb = std::make_unique<XvfbDisplay>(XvfbDisplay::Options{QSize(1280, 1024)});
    ASSERT_TRUE(m_xvfb->isRunning()) << qPrintable(m_xvfb->error());
    const XInput x(m_xvfb->name());

    // Start: the window comes up on the login page.
    startProgram(dir);
    const unsigned long window = x.waitForWindow(MainWindow::kCaption);
    ASSERT_NE(window, 0u) << "the main window did not appear";
    ASSERT_TRUE(x.focus(window));
    shot(QStringLiteral("login-page"));

    // 新建: the file dialog takes the name, then the password offer is declined.
    ASSERT_TRUE(x.click(window, at[QStringLiteral("新建")]));
    const unsigned long fileDialog = x.waitForWindow(QStringLiteral("新建数据库"));
    ASSERT_NE(fileDialog, 0u) << "no file dialog after 新建";
    ASSERT_TRUE(x.focus(fileDialog));
    ASSERT_TRUE(x.type(kDatabaseFile));
    shot(QStringLiteral("new-database-dialog"));
    ASSERT_TRUE(x.key(QStringLiteral("Return")));
    const unsigned long passwordDialog = x.waitForWindow(QStringLiteral("是否设置软件登录密码"));
    ASSERT_NE(passwordDialog, 0u) << "no password offer after the new database";
    const QString databasePath = home + QLatin1Char('/') + kDatabaseFile;
    EXPECT_TRUE(QFileInfo::exists(databasePath));
    ASSERT_TRUE(x.focus(passwordDialog));
    shot(QStringLiteral("password-offer"));
    ASSERT_TRUE(x.key(QStringLiteral("Return"))); // "确定" with "不设登录密码"
    ASSERT_TRUE(x.waitForWindowGone(QStringLiteral("是否设置软件登录密码")));

    // 登录 without a password opens the database and shows 诊断, where the
    // test pattern runs in the video box.
    ASSERT_TRUE(x.focus(window));
    ASSERT_TRUE(x.click(window, at[QStringLiteral("登录")]));
    const QPoint origin = x.windowPosition(window);
    const auto onScreen = [&](const QRect& r) { return r.translated(origin); };
    EXPECT_TRUE(waitFor([&] { return coloursIn(m_xvfb->screenshot(), onScreen(at.rect(QStringLiteral("视频标签")))) > 6; }, 20000))
        << "the diagnosis page shows no running video";
    shot(QStringLiteral("diagnosis-page"));

    // Organs ticked, findings and conclusion composed.
    ASSERT_TRUE(x.click(window, at[QStringLiteral("肝脏选择框")]));
    ASSERT_TRUE(x.click(window, at[QStringLiteral("胆囊选择框")]));
    ASSERT_TRUE(x.click(window, at[QStringLiteral("快速描述按钮")]));
    ASSERT_TRUE(x.click(window, at[QStringLiteral("快速结论按钮")]));
    QThread::msleep(300);
    const QImage composed = shot(QStringLiteral("composed"));
    EXPECT_GT(coloursIn(composed, onScreen(at.rect(QStringLiteral("超声所见编辑框")))), 2) << "the findings box stayed empty";

    // A grab of the test pattern lands in the picture folder and the list;
    // its thumbnail dragged onto the diagnosis canvas becomes the report picture.
    // The desktop folder is the one the isolated home gives the program.
    ASSERT_TRUE(x.click(window, at[QStringLiteral("采集图像按钮")]));
    QString grabbed;
    // Only the picture folder counts: the working folder holds pictures of
    // its own (the logo), found first or not as the directory order falls.
    ASSERT_TRUE(waitFor([&] {
        grabbed = findBelow(dir.root(), QStringLiteral("*.bmp"), QStringLiteral("超声检查图片"));
        return !grabbed.isEmpty();
    })) << "no grabbed picture below " << qPrintable(dir.root());
    const QDir pictureFolder = QFileInfo(grabbed).dir();
    EXPECT_EQ(pictureFolder.dirName(), QStringLiteral("超声检查图片"));
    EXPECT_TRUE(pictureFolder.exists(QStringLiteral("说明.txt")));
    const QString desktop = QFileInfo(pictureFolder.absolutePath()).absolutePath();
    const QRect canvas = at.rect(QStringLiteral("诊断画板"));
    // The item is made current first; the pause keeps the press of the drag
    // from making a double click, which would open the viewer instead.
    ASSERT_TRUE(x.click(window, at.firstItem(QStringLiteral("截图超级列表框"))));
    QThread::msleep(800);
    ASSERT_TRUE(x.drag(window, at.firstItem(QStringLiteral("截图超级列表框")), canvas.center()));
    EXPECT_TRUE(waitFor([&] { return coloursIn(m_xvfb->screenshot(), onScreen(canvas)) > 6; }, 5000))
        << "the diagnosis canvas shows no picture";
    EXPECT_TRUE(x.windowsNamed(QStringLiteral("图片")).isEmpty()) << "the picture viewer opened instead of a drag";
    shot(QStringLiteral("picture-grabbed"));

    // The patient's name, then 记录备案.
    ASSERT_TRUE(x.click(window, at[QStringLiteral("姓名编辑框")]));
    ASSERT_TRUE(x.type(kPatient));
    shot(QStringLiteral("name-typed"));
    ASSERT_TRUE(x.click(window, at[QStringLiteral("记录备案按钮")]));
    QThread::msleep(500);
    shot(QStringLiteral("saved"));

    // 记录: a search by name, the result picked, printed and exported.
    ASSERT_TRUE(x.click(window, at.tab(MainWindow::RecordPage)));
    ASSERT_TRUE(x.click(window, at[QStringLiteral("搜姓名编辑框")]));
    ASSERT_TRUE(x.type(kPatient));
    ASSERT_TRUE(x.click(window, at[QStringLiteral("搜索按钮")]));
    QThread::msleep(500);
    shot(QStringLiteral("search-results"));
    ASSERT_TRUE(x.click(window, at.firstItem(QStringLiteral("搜索结果超级列表框"))));
    EXPECT_TRUE(waitFor([&] { return coloursIn(m_xvfb->screenshot(), onScreen(at.rect(QStringLiteral("记录画板")))) > 6; }, 5000))
        << "the record page shows no stored picture";
    shot(QStringLiteral("record-shown"));
    ASSERT_TRUE(x.click(window, at[QStringLiteral("打印记录报告按钮")]));

    ASSERT_TRUE(x.click(window, at[QStringLiteral("导出此人按钮")]));
    const unsigned long exportDialog = x.waitForWindow(QStringLiteral("导出EXCEL"));
    ASSERT_NE(exportDialog, 0u) << "no file dialog after 导出此人";
    ASSERT_TRUE(x.focus(exportDialog));
    ASSERT_TRUE(x.type(kExportFile));
    shot(QStringLiteral("export-dialog"));
    ASSERT_TRUE(x.key(QStringLiteral("Return")));
    // The export dialog opens in the workstation's desktop folder.
    QString exported;
    EXPECT_TRUE(waitFor([&] { return QFileInfo(exported = findBelow(dir.root(), kExportFile)).size() > 0; }, 15000))
        << "no workbook below " << qPrintable(dir.root());
    std::printf("desktop folder: %s, workbook: %s\n", qPrintable(desktop), qPrintable(exported));
    // The export says how many examinations it wrote; the doctor closes that.
    const unsigned long done = x.waitForWindow(QStringLiteral("提示"));
    ASSERT_NE(done, 0u) << "no message after the export";
    shot(QStringLiteral("exported"));
    ASSERT_TRUE(x.focus(done));
    ASSERT_TRUE(x.key(QStringLiteral("Return")));
    ASSERT_TRUE(x.waitForWindowGone(QStringLiteral("提示")));
    ASSERT_TRUE(x.focus(window));

    // Closed as a window manager closes it; the database is released.
    ASSERT_TRUE(requestWindowClose(m_xvfb->name(), window));
    ASSERT_TRUE(m_program->waitForFinished(15000)) << "the program did not end after the close";
    EXPECT_EQ(m_program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program->exitCode(), 0);
    shot(QStringLiteral("closed"));

    // The database passes its check: one year, one month, one patient.
    const ToolRun check = runTool({QStringLiteral("db-check"), databasePath});
    EXPECT_EQ(check.exitCode, 0) << qPrintable(check.err);
    EXPECT_EQ(check.out.trimmed(), QStringLiteral("rows 3 patients 1\nschema %1").arg(migrations::kCurrentVersion));

    const ToolRun found = runTool({QStringLiteral("search"), databasePath, QStringLiteral("--name"), kPatient});
    EXPECT_EQ(found.exitCode, 0) << qPrintable(found.err);
    EXPECT_EQ(found.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 1) << qPrintable(found.out);
    EXPECT_TRUE(found.out.contains(kPatient)) << qPrintable(found.out);

    // The stored examination: name, the composed texts, the picture.
    const ToolRun findings = runTool({QStringLiteral("compose"), QStringLiteral("findings"), QStringLiteral("肝脏"), QStringLiteral("胆囊")});
    const ToolRun conclusion = runTool({QStringLiteral("compose"), QStringLiteral("conclusion"), QStringLiteral("肝脏"), QStringLiteral("胆囊")});
    ASSERT_EQ(findings.exitCode, 0) << qPrintable(findings.err);
    ASSERT_EQ(conclusion.exitCode, 0) << qPrintable(conclusion.err);
    int itemIndex = -1;
    {
        QString error;
        const auto store = RecordStore::open(databasePath, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive, &error);
        ASSERT_TRUE(store) << qPrintable(error);
        const int record = patientRecord(*store, kPatient);
        ASSERT_NE(record, 0) << "no patient row named " << qPrintable(kPatient);
        const auto read = [&](const QString& field) { return test::fieldAt(*store, record, field); };
        itemIndex = read(schema::kItemIndex).toInt();
        const QString storedFindings = read(schema::kFindings).toString();
        const QString storedConclusion = read(schema::kConclusion).toString();
        EXPECT_FALSE(findings.out.trimmed().isEmpty());
        EXPECT_TRUE(storedFindings.contains(findings.out.trimmed())) << qPrintable(storedFindings);
        EXPECT_TRUE(storedConclusion.contains(conclusion.out.trimmed())) << qPrintable(storedConclusion);
        const QImage picture = QImage::fromData(read(schema::kPicture).toByteArray(), "JPEG");
        ASSERT_FALSE(picture.isNull()) << "no stored picture";
        EXPECT_GT(coloursIn(picture, picture.rect()), 6) << "the stored picture is blank";
        picture.save(artefactFolder() + QStringLiteral("/stored-picture.png"), "PNG");
    }

    // The report as the printer receives it, through the tool's PDF path.
    const QString pdf = artefactFolder() + QStringLiteral("/report.pdf");
    const ToolRun rendered = runTool({QStringLiteral("render-report"), databasePath, QString::number(itemIndex),
                                      QStringLiteral("--pdf"), pdf, QStringLiteral("--settings"),
                                      dir.inAttached(QStringLiteral("set.dll"))});
    ASSERT_EQ(rendered.exitCode, 0) << qPrintable(rendered.err);
    const PdfText text = readPdfText(pdf);
    ASSERT_EQ(text.pages.size(), 1);
    const QString page = text.pageText(1).remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
    EXPECT_TRUE(page.contains(kPatient)) << qPrintable(page);
    const QString firstFindingsLine = findings.out.trimmed().section(QStringLiteral("\r\n"), 0, 0).left(8);
    EXPECT_TRUE(page.contains(firstFindingsLine)) << qPrintable(firstFindingsLine) << " not in " << qPrintable(page);

    // The workbook holds the patient's row.
    const XlsContents book = readXls(exported);
    ASSERT_TRUE(book.ok) << qPrintable(book.readerOutput);
    bool patientRow = false;
    for (const QStringList& row : book.cells)
        patientRow = patientRow || row.contains(kPatient);
    EXPECT_TRUE(patientRow) << "no row for " << qPrintable(kPatient) << " in the workbook";
    QFile::copy(exported, artefactFolder() + QLatin1Char('/') + kExportFile);
}

} // namespace
} // namespace wolan::test
