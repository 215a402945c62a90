// The two "打印报告" buttons of the real window: the diagnosis page prints
// what it shows, the record page the stored examination it shows; jobs run
// one after another and none is lost; the menu "打印右键" offers the report
// image only on the diagnosis page and chooses the paper for both.
#include "compose/widgets/diagnosis_page.h"
#include "compose/widgets/exam_save.h"
#include "compose/widgets/report_boxes.h"
#include "report/widgets/report_printing.h"
#include "gui/record_tree_driver.h"
#include "gui/save_window.h"
#include "report/widgets/print_menu.h"
#include "report/widgets/report_printer.h"
#include "report/pdf_words.h"
#include "report/report_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>
#include <QSignalSpy>

using namespace wolan;
using namespace wolan::test;

namespace {

// A diagnosis window whose report printer writes PDF files instead of using a device, so the tests
// can read back what was printed. The constructor installs a source that the printer asks for a
// QPrinter. It notes the paper asked for in papers and names the file after the new length of that
// list, so jobFile(n) belongs to the n-th request. The lambda holds a pointer to this object, so a
// PrintWindow must stay where it was built. A test that installs its own source stops both the
// list and the files from growing.
struct PrintWindow : DiagnosisWindow {
    explicit PrintWindow(int screenHeight, bool withPatients = false) : DiagnosisWindow(screenHeight, withPatients)
    {
        // Every job goes to its own PDF file, in queue order.
        window->printing()->printer().setSource([this](report::PaperFormat paper) -> std::unique_ptr<QPrinter> {
            // Appending comes first because the length of the list numbers the file: the first
            // request finds one entry and writes job-1.pdf. The other way round would start at
            // job-0.pdf, and the readers below count from 1.
            papers.append(paper);
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(jobFile(papers.size()));
            return printer;
        });
    }
    QString jobFile(qsizetype n) const { return dir.root() + QStringLiteral("/job-%1.pdf").arg(n); }
    // A false result means the queue was still busy at the end of the wait. Tests assert on it
    // before they open a job file, which may be incomplete until then.
    bool idle() { return window->printing()->printer().waitUntilIdle(30000); }
    QPushButton* diagnosisButton() { return find<QPushButton>(QStringLiteral("打印诊断报告按钮")); }
    QPushButton* recordButton() { return find<QPushButton>(QStringLiteral("打印记录报告按钮")); }

    // Fills only the name and the findings, which is enough to recognise a page in the PDF text.
    // The name goes through its edit box, the findings straight into the report boxes.
    void fillPage(const QString& name, const QString& findings)
    {
        replaceText(QStringLiteral("姓名编辑框"), name);
        window->diagnosisPage()->reportBoxes().setText(ReportBoxes::Findings, findings);
    }

    // Papers requested from the source, in request order. An empty list proves that no printer was
    // even asked for.
    QList<report::PaperFormat> papers;
};

class PrintButtons : public ::testing::TestWithParam<int> {};

// With no paper chosen beforehand, the job must ask for 16K. Both texts are looked up in the PDF,
// so the check covers what reached the paper and not just that a job ran.
TEST_P(PrintButtons, TheDiagnosisPagePrintsWhatItShows)
{
    PrintWindow w(GetParam());
    w.fillPage(QStringLiteral("赵六"), QStringLiteral("肝脏形态大小正常"));
    QSignalSpy finished(&w.window->printing()->printer(), &report::ReportPrinter::jobFinished);
    QTest::mouseClick(w.diagnosisButton(), Qt::LeftButton);
    ASSERT_TRUE(w.idle());
    // The printer being idle is not taken as proof that the signal has arrived, so the event loop
    // runs until the spy has seen it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(w.papers, QList<report::PaperFormat>{report::PaperFormat::K16});
    const PdfText pdf = readPdfText(w.jobFile(1));
    ASSERT_EQ(pdf.pages.size(), 1);
    EXPECT_FALSE(pdf.find(QStringLiteral("赵六")).isEmpty()) << pdf.pageText(1).toStdString();
    EXPECT_FALSE(pdf.find(QStringLiteral("肝脏形态大小正常")).isEmpty()) << pdf.pageText(1).toStdString();
    // Printing changes nothing on the page and stores nothing.
    EXPECT_EQ(w.text(QStringLiteral("姓名编辑框")), QStringLiteral("赵六"));
    // The window starts without patients, so a single row here would mean that printing had filed
    // the examination.
    EXPECT_EQ(w.ws->examinationDatabase->rowCount(), 0);
    EXPECT_TRUE(w.dialogs.take().isEmpty());
}

TEST_P(PrintButtons, ClicksDuringAJobAreQueuedAndNoneIsLost)
{
    PrintWindow w(GetParam());
    QSignalSpy finished(&w.window->printing()->printer(), &report::ReportPrinter::jobFinished);
    const QStringList names = {QStringLiteral("甲一"), QStringLiteral("乙二"), QStringLiteral("丙三")};
    // There is no wait between the clicks, and the page is overwritten for the next patient
    // straight away. A job that read the page only when its turn came would print a later name,
    // which the comparison by file number below would show.
    for (const QString& name : names) {
        w.fillPage(name, QStringLiteral("所见"));
        QTest::mouseClick(w.diagnosisButton(), Qt::LeftButton);
    }
    ASSERT_TRUE(w.idle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 3; }, 5000));
    // Each job printed the page as it was at its click, in click order.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(readPdfText(w.jobFile(i + 1)).find(names[i]).isEmpty()) << i;
}

TEST_P(PrintButtons, TheRecordPagePrintsTheStoredExaminationOnly)
{
    PrintWindow w(GetParam());
    // Nothing shown on the record page: nothing printed.
    w.window->setCurrentPage(MainWindow::RecordPage);
    // The idle wait gives a wrongly queued job time to reach the source, so the empty list after
    // it means something.
    QTest::mouseClick(w.recordButton(), Qt::LeftButton);
    ASSERT_TRUE(w.idle());
    EXPECT_TRUE(w.papers.isEmpty());

    w.window->setCurrentPage(MainWindow::DiagnosisPage);
    w.fillPage(QStringLiteral("钱七"), QStringLiteral("双肾大小正常"));
    w.click(QStringLiteral("记录备案按钮"));
    // Filing into an empty database adds three rows: the year, the month and the examination
    // itself.
    ASSERT_EQ(w.ws->examinationDatabase->rowCount(), 3);
    // The page changes afterwards; the record page prints what was stored.
    w.fillPage(QStringLiteral("孙八"), QStringLiteral("未存的所见"));
    w.window->setCurrentPage(MainWindow::RecordPage);
    QTest::mouseClick(w.recordButton(), Qt::LeftButton);
    ASSERT_TRUE(w.idle());
    // Still one request in total, since the click on the empty record page made none. That is why
    // the report is found in job 1.
    ASSERT_EQ(w.papers.size(), 1);
    const PdfText pdf = readPdfText(w.jobFile(1));
    EXPECT_FALSE(pdf.find(QStringLiteral("钱七")).isEmpty()) << pdf.pageText(1).toStdString();
    EXPECT_FALSE(pdf.find(QStringLiteral("双肾大小正常")).isEmpty());
    EXPECT_TRUE(pdf.find(QStringLiteral("孙八")).isEmpty());
}

// Pixels of the printed page within a small distance of the colour.
int pixelsOf(const QImage& page, QColor colour)
{
    int n = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // The distance is the sum of the three channel differences, which allows for the
            // blending and rounding of printing and rasterising. Differences of 10, 15 and 20 give
            // 45 and count; 30, 15 and 20 give 65 and do not.
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue()) < 60)
                ++n;
        }
    }
    return n;
}

// Guards against printing by a stale row position. Deleting rows above the shown examination moves
// it, and its old number then belongs to another patient, so the printed text and picture are both
// checked against that neighbour.
TEST_P(PrintButtons, AfterAnEarlierMonthIsDeletedTheShownExaminationIsPrinted)
{
    // Items of the sample patients: 2023年 0, 3月 1 (张三, 李四, 王五),
    // 4月 5, 赵六 6, 2024年 7, 1月 8, 钱七 9, 孙八 10.
    constexpr int kMarch = 1, kZhaoLiu = 6;
    PrintWindow w(GetParam(), true);
    w.window->setCurrentPage(MainWindow::RecordPage);
    RecordTreeDriver tree(w.find<RecordTreeView>(QStringLiteral("记录树型框")));
    // The item sits under its year and month, so that path is opened before the click on it.
    tree.expandPathTo(kZhaoLiu);
    tree.clickItem(kZhaoLiu);
    // Record numbers count from 1 and tree items from 0, so item 6 is record 7.
    ASSERT_EQ(w.ws->shownRecord.recordNumber, 7);

    // March's four rows go; 赵六's row moves up to record 3, and record 7
    // is now 孙八's.
    w.dialogs.answer(true);
    // The answer to the confirmation is set beforehand, because the question comes up while the
    // menu command runs.
    tree.choose(kMarch, QStringLiteral("删除此月全部记录"));
    ASSERT_EQ(w.dialogs.take().size(), 1);
    // The sample has 11 rows, items 0 to 10. The month and its three patients go, which leaves 7.
    // 赵六 moves from record 7 to 3, and 孙八 from record 11 to 7.
    ASSERT_EQ(w.ws->examinationDatabase->rowCount(), 7);
    EXPECT_EQ(w.ws->shownRecord.recordNumber, 3);
    EXPECT_EQ(w.ws->shownRecord.itemName, QStringLiteral("2—赵六"));

    QTest::mouseClick(w.recordButton(), Qt::LeftButton);
    ASSERT_TRUE(w.idle());
    ASSERT_EQ(w.papers.size(), 1);
    const PdfText pdf = readPdfText(w.jobFile(1));
    EXPECT_FALSE(pdf.find(QStringLiteral("赵六")).isEmpty()) << pdf.pageText(1).toStdString();
    EXPECT_TRUE(pdf.find(QStringLiteral("孙八")).isEmpty()) << pdf.pageText(1).toStdString();
    const QImage page = rasterPage(w.jobFile(1), 1, 50);
    ASSERT_FALSE(page.isNull());
    // The colours are in the order of the sample patients, counted from 0: 赵六 is 3 and 孙八 is 5.
    // The text alone would not show a picture fetched from the wrong row.
    const QList<QColor>& colours = samplePictureColours();
    EXPECT_GT(pixelsOf(page, colours[3]), 2000) << "赵六's picture";
    EXPECT_EQ(pixelsOf(page, colours[5]), 0) << "孙八's picture";

    // Once 赵六's own month goes, there is nothing to print.
    constexpr int kAprilNow = 1;
    // With March gone, April has moved from item 5 to item 1. Deleting it removes the shown
    // examination too, so the shown record must become invalid and not slide on to the next
    // patient.
    w.dialogs.answer(true);
    tree.choose(kAprilNow, QStringLiteral("删除此月全部记录"));
    ASSERT_EQ(w.dialogs.take().size(), 1);
    EXPECT_FALSE(w.ws->shownRecord.valid());
    QTest::mouseClick(w.recordButton(), Qt::LeftButton);
    ASSERT_TRUE(w.idle());
    // Still the one request from before: the last click asked for no printer.
    EXPECT_EQ(w.papers.size(), 1);
}

// One menu object serves both buttons, so its export entry has to be shown or hidden anew at each
// opening. The paper choice must reach the stored setting, the hint line, the settings page and
// the next job.
TEST_P(PrintButtons, TheMenuChoosesThePaperAndOffersTheImageOnTheDiagnosisPageOnly)
{
    PrintWindow w(GetParam());
    report::PrintMenu& menu = w.window->printing()->menu();

    rightClick(w.diagnosisButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.menu()->isVisible(); }, 2000));
    EXPECT_TRUE(menu.exportAction()->isVisible());
    menu.paperA4Action()->trigger();
    // Triggering an action from code does not close the menu, so it is hidden by hand before the
    // next click.
    menu.menu()->hide();
    EXPECT_EQ(w.setting(QStringLiteral("set"), QStringLiteral("bgdzz")), QStringLiteral("1"));
    EXPECT_EQ(w.window->hintLine().text(),
              QStringLiteral("当前用A4纸打印报告，若需16开纸打印请右击<打印报告>按钮或到设置标签页进行设置。"));
    // The settings page's paper list follows.
    EXPECT_EQ(w.combo(QStringLiteral("报告纸张组合框"))->currentIndex(), 1);
    QTest::mouseClick(w.diagnosisButton(), Qt::LeftButton);
    ASSERT_TRUE(w.idle());
    EXPECT_EQ(w.papers, QList<report::PaperFormat>{report::PaperFormat::A4});

    w.window->setCurrentPage(MainWindow::RecordPage);
    rightClick(w.recordButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.menu()->isVisible(); }, 2000));
    EXPECT_FALSE(menu.exportAction()->isVisible());
    menu.paper16KAction()->trigger();
    menu.menu()->hide();
    // 16K is stored as an empty value, A4 as "1". A null QString equals an empty one, so this
    // check also holds if the entry is absent.
    EXPECT_EQ(w.setting(QStringLiteral("set"), QStringLiteral("bgdzz")), QString());
    EXPECT_EQ(w.combo(QStringLiteral("报告纸张组合框"))->currentIndex(), 0);
}

TEST_P(PrintButtons, TheReportImageGoesToTheDesktopUnderThePatientsName)
{
    PrintWindow w(GetParam());
    w.fillPage(QStringLiteral("张三"), QStringLiteral("所见"));
    QSignalSpy exported(w.window->printing(), &ReportPrinting::imageExported);
    // Exporting twice under the same name shows that the second image gets the next number and
    // does not replace the first.
    for (int i = 0; i < 2; ++i) {
        rightClick(w.diagnosisButton());
        w.window->printing()->menu().exportAction()->trigger();
        w.window->printing()->menu().menu()->hide();
    }
    ASSERT_EQ(exported.count(), 2);
    EXPECT_EQ(exported.at(0).at(0).toString(), QDir(w.dir.desktop()).filePath(QStringLiteral("张三1.jpg")));
    EXPECT_EQ(exported.at(1).at(0).toString(), QDir(w.dir.desktop()).filePath(QStringLiteral("张三2.jpg")));
    EXPECT_EQ(QImage(exported.at(1).at(0).toString()).size(), QSize(570, 770));
}

// A job that gets no printer must still end with jobFinished(false), and without a dialog.
TEST_P(PrintButtons, WithoutAPrinterNothingIsPrintedAndNothingSaid)
{
    PrintWindow w(GetParam());
    w.window->printing()->printer().setSource([](report::PaperFormat) { return std::unique_ptr<QPrinter>(); });
    QSignalSpy finished(&w.window->printing()->printer(), &report::ReportPrinter::jobFinished);
    QTest::mouseClick(w.diagnosisButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(w.dialogs.take().isEmpty());
}

// A stored examination printed from the record page is noted in its trail
// once the job printed, with the revision printed; the diagnosis page's
// print and a job without a printer are not. A report of a file prints no
// reviewer's line: nobody signs on a file.
TEST_P(PrintButtons, PrintingAStoredExaminationIsNotedInItsTrail)
{
    PrintWindow w(GetParam());
    w.fillPage(QStringLiteral("钱七"), QStringLiteral("双肾大小正常"));
    w.click(QStringLiteral("记录备案按钮"));
    const qint64 key = w.ws->shownRecord.rowKey;
    ASSERT_GT(key, 0);
    // Reads the history afresh at each call and keeps only the print events, so the filing of the
    // examination does not disturb the counts.
    auto printed = [&] {
        QList<ExamEvent> events;
        for (const ExamEvent& e : w.ws->examinationDatabase->history(key).events) {
            if (e.what == ExamEventKind::Printed)
                events << e;
        }
        return events;
    };
    QSignalSpy finished(&w.window->printing()->printer(), &report::ReportPrinter::jobFinished);
    QTest::mouseClick(w.diagnosisButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 30000));
    EXPECT_TRUE(printed().isEmpty());

    w.window->setCurrentPage(MainWindow::RecordPage);
    QTest::mouseClick(w.recordButton(), Qt::LeftButton);
    // The spy counts over the whole test, so the second job is count 2 and index 1. Waiting for
    // its signal matters, as the trail is written only once the job has printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 30000));
    EXPECT_TRUE(finished.at(1).at(0).toBool());
    const QList<ExamEvent> events = printed();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].revision, 1);
    // Job 1 was the diagnosis page's print, so the record page's report is in the second file.
    const PdfText pdf = readPdfText(w.jobFile(2));
    EXPECT_FALSE(pdf.find(QStringLiteral("钱七")).isEmpty()) << pdf.pageText(1).toStdString();
    EXPECT_TRUE(pdf.find(QStringLiteral("审核医师")).isEmpty()) << pdf.pageText(1).toStdString();

    // From here the source yields no printer: the third job fails, and the trail must stay at one
    // event.
    w.window->printing()->printer().setSource([](report::PaperFormat) { return std::unique_ptr<QPrinter>(); });
    QTest::mouseClick(w.recordButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 3; }, 30000));
    EXPECT_FALSE(finished.at(2).at(0).toBool());
    EXPECT_EQ(printed().size(), 1);
}

// The suffix puts the layout into the test name, so a failure shows at once which one it belongs
// to.
INSTANTIATE_TEST_SUITE_P(Layouts, PrintButtons, ::testing::Values(kSmallScreen, kLargeScreen),
                         [](const auto& info) { return info.param == kSmallScreen ? "Small" : "Large"; });

} // namespace
