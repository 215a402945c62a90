// The two "打印报告" buttons of the real window: the diagnosis page prints
// what it shows, the record page the stored examination it shows; jobs run
// one after another and none is lost; the menu "打印右键" offers the report
// image only on the diagnosis page and chooses the paper for both.
#include "app/diagnosis_page.h"
#include "app/exam_save.h"
#include "app/report_boxes.h"
#include "app/report_printing.h"
#include "gui/save_window.h"
#include "report/print_menu.h"
#include "report/report_printer.h"
#include "report/pdf_words.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>
#include <QSignalSpy>

using namespace wolan;
using namespace wolan::test;

namespace {

struct PrintWindow : DiagnosisWindow {
    explicit PrintWindow(int screenHeight) : DiagnosisWindow(screenHeight)
    {
        // Every job goes to its own PDF file, in queue order.
        window->printing()->printer().setSource([this](report::PaperFormat paper) -> std::unique_ptr<QPrinter> {
            papers.append(paper);
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(jobFile(papers.size()));
            return printer;
        });
    }
    QString jobFile(qsizetype n) const { return dir.root() + QStringLiteral("/job-%1.pdf").arg(n); }
    bool idle() { return window->printing()->printer().waitUntilIdle(30000); }
    QPushButton* diagnosisButton() { return find<QPushButton>(QStringLiteral("打印诊断报告按钮")); }
    QPushButton* recordButton() { return find<QPushButton>(QStringLiteral("打印记录报告按钮")); }

    void fillPage(const QString& name, const QString& findings)
    {
        replaceText(QStringLiteral("姓名编辑框"), name);
        window->diagnosisPage()->reportBoxes().setText(ReportBoxes::Findings, findings);
    }

    QList<report::PaperFormat> papers;
};

class PrintButtons : public ::testing::TestWithParam<int> {};

TEST_P(PrintButtons, TheDiagnosisPagePrintsWhatItShows)
{
    PrintWindow w(GetParam());
    w.fillPage(QStringLiteral("赵六"), QStringLiteral("肝脏形态大小正常"));
    QSignalSpy finished(&w.window->printing()->printer(), &report::ReportPrinter::jobFinished);
    QTest::mouseClick(w.diagnosisButton(), Qt::LeftButton);
    ASSERT_TRUE(w.idle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(w.papers, QList<report::PaperFormat>{report::PaperFormat::K16});
    const PdfText pdf = readPdfText(w.jobFile(1));
    ASSERT_EQ(pdf.pages.size(), 1);
    EXPECT_FALSE(pdf.find(QStringLiteral("赵六")).isEmpty()) << pdf.pageText(1).toStdString();
    EXPECT_FALSE(pdf.find(QStringLiteral("肝脏形态大小正常")).isEmpty()) << pdf.pageText(1).toStdString();
    // Printing changes nothing on the page and stores nothing.
    EXPECT_EQ(w.text(QStringLiteral("姓名编辑框")), QStringLiteral("赵六"));
    EXPECT_EQ(w.ws->examinationDatabase->recordCount(), 0);
    EXPECT_TRUE(w.dialogs.take().isEmpty());
}

TEST_P(PrintButtons, ClicksDuringAJobAreQueuedAndNoneIsLost)
{
    PrintWindow w(GetParam());
    QSignalSpy finished(&w.window->printing()->printer(), &report::ReportPrinter::jobFinished);
    const QStringList names = {QStringLiteral("甲一"), QStringLiteral("乙二"), QStringLiteral("丙三")};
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
    QTest::mouseClick(w.recordButton(), Qt::LeftButton);
    ASSERT_TRUE(w.idle());
    EXPECT_TRUE(w.papers.isEmpty());

    w.window->setCurrentPage(MainWindow::DiagnosisPage);
    w.fillPage(QStringLiteral("钱七"), QStringLiteral("双肾大小正常"));
    w.click(QStringLiteral("记录备案按钮"));
    ASSERT_EQ(w.ws->examinationDatabase->recordCount(), 3);
    // The page changes afterwards; the record page prints what was stored.
    w.fillPage(QStringLiteral("孙八"), QStringLiteral("未存的所见"));
    w.window->setCurrentPage(MainWindow::RecordPage);
    QTest::mouseClick(w.recordButton(), Qt::LeftButton);
    ASSERT_TRUE(w.idle());
    ASSERT_EQ(w.papers.size(), 1);
    const PdfText pdf = readPdfText(w.jobFile(1));
    EXPECT_FALSE(pdf.find(QStringLiteral("钱七")).isEmpty()) << pdf.pageText(1).toStdString();
    EXPECT_FALSE(pdf.find(QStringLiteral("双肾大小正常")).isEmpty());
    EXPECT_TRUE(pdf.find(QStringLiteral("孙八")).isEmpty());
}

TEST_P(PrintButtons, TheMenuChoosesThePaperAndOffersTheImageOnTheDiagnosisPageOnly)
{
    PrintWindow w(GetParam());
    report::PrintMenu& menu = w.window->printing()->menu();

    rightClick(w.diagnosisButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.menu()->isVisible(); }, 2000));
    EXPECT_TRUE(menu.exportAction()->isVisible());
    menu.paperA4Action()->trigger();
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
    EXPECT_EQ(w.setting(QStringLiteral("set"), QStringLiteral("bgdzz")), QString());
    EXPECT_EQ(w.combo(QStringLiteral("报告纸张组合框"))->currentIndex(), 0);
}

TEST_P(PrintButtons, TheReportImageGoesToTheDesktopUnderThePatientsName)
{
    PrintWindow w(GetParam());
    w.fillPage(QStringLiteral("张三"), QStringLiteral("所见"));
    QSignalSpy exported(w.window->printing(), &ReportPrinting::imageExported);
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

INSTANTIATE_TEST_SUITE_P(Layouts, PrintButtons, ::testing::Values(kSmallScreen, kLargeScreen),
                         [](const auto& info) { return info.param == kSmallScreen ? "Small" : "Large"; });

} // namespace
