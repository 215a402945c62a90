// The export group in the real window: the save dialog's title, folder and
// filter; the workbook read back with xlrd and the count said; "导出此人"
// for the shown person; the department list following the settings page
// and saves; the message and no file when nothing matches; a cancelled
// dialog; a logout or the window closed while the worker exports.
#include "app/login_session.h"
#include "gui/save_window.h"
#include "platform/folders.h"
#include "preferences/workstation_settings.h"
#include "records/widgets/record_page.h"
#include "search/widgets/export_panel.h"
#include "search/xls_reader.h"

#include <QComboBox>
#include <QDateEdit>

using namespace wolan;
using namespace wolan::test;
using Icon = UserDialogs::Icon;

namespace {

// Drives the export buttons of the record page and judges them by the dialogs they raise and the
// workbook they leave behind. The helper window opens on that page with a date range already set,
// 10 March in one box and 1 March in the other. A test first sets the path the save dialog will
// answer, then clicks, then takes the recorded dialogs. Taking them clears the list, so each check
// sees just its own step.
struct ExportWindow : DiagnosisWindow {
    explicit ExportWindow(int screenHeight = kSmallScreen) : DiagnosisWindow(screenHeight, true)
    {
        clickTab(MainWindow::RecordPage);
        find<QDateEdit>(QStringLiteral("甲日期框"))->setDate(QDate(2023, 3, 10));
        find<QDateEdit>(QStringLiteral("乙日期框"))->setDate(QDate(2023, 3, 1));
    }
    // The path is given without a suffix, yet the tests look for 三月.xls, so the export has to add
    // it.
    QString out() const { return dir.root() + QStringLiteral("/三月"); }
    ShownDialog saveDialog() const
    {
        return fileDialog(ShownDialog::SaveFile, QStringLiteral("导出EXCEL"), folders::desktop(), QStringLiteral("EXCEL(*.xls)|*.xls"));
    }
    static ShownDialog exported(int count)
    {
        return message(QStringLiteral("提示"), QStringLiteral("导出完成，共导出%1条记录。").arg(count), Icon::Information);
    }
    QStringList exportedNames()
    {
        QStringList names;
        const XlsContents read = readXls(out() + QStringLiteral(".xls"));
        // value(0) yields an empty row when no rows came back, so an empty result fails the
        // comparison instead of being indexed out of range.
        EXPECT_EQ(read.cells.value(0), search::exportHeadings());
        // Row 0 holds the headings, so the people start at row 1; column 1 is the name.
        for (int r = 1; r < read.cells.size(); ++r)
            names << read.cells[r][1];
        return names;
    }
};

TEST(ExportWindow, ExportAllOfTheRange)
{
    ExportWindow w;
    w.dialogs.saveAs(w.out());
    w.click(QStringLiteral("导出全员按钮"));
    EXPECT_EQ(w.dialogs.take(), (QList<ShownDialog>{w.saveDialog(), ExportWindow::exported(3)}));
    EXPECT_EQ(w.exportedNames(), (QStringList{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")}));
    const XlsContents read = readXls(w.out() + QStringLiteral(".xls"));
    // Row 3 is the third person, because row 0 is the headings. The record lies at 9:30 on 10
    // March, the last day of the range, so a range ending at the start of that day would lose it.
    // Empty fields keep their cells, which holds the later columns in place.
    EXPECT_EQ(read.cells[3], (QStringList{QStringLiteral("2023年3月10日9时30分"), QStringLiteral("王五"), QStringLiteral("女"),
                                          QStringLiteral("35岁"), {}, {}, QStringLiteral("M77"), {}, {},
                                          QStringLiteral("王五：肝胆未见明显异常"), QStringLiteral("王五的科室"),
                                          QStringLiteral("送检王五"), QStringLiteral("检查王五")}));
}

class ExportDepartments : public ::testing::TestWithParam<int> {};

// The export group's own department box follows every change of the
// department list, like the other department boxes, behind its "所有科".
TEST_P(ExportDepartments, TheListFollowsTheSettingsPageAndSaves)
{
    ExportWindow w(GetParam());
    auto* list = w.find<QComboBox>(QStringLiteral("导出科组合框"));
    ASSERT_TRUE(list);
    const QString all = QStringLiteral("所有科");
    // The export box must show one entry more than the referring department box, and its choice
    // must stay on that first entry while the list behind it changes.
    const auto expectListed = [&](const QStringList& departments, const char* when) {
        EXPECT_EQ(w.items(QStringLiteral("导出科组合框")), QStringList{all} + departments) << when;
        EXPECT_EQ(w.items(QStringLiteral("送检科室组合框")), departments) << when;
        EXPECT_EQ(list->currentText(), all) << when;
    };
    expectListed({}, "at start");

    // Added and deleted on the settings page.
    w.clickTab(MainWindow::SettingsPage);
    // Action 0 adds the typed name and 1 deletes it. Each run raises one dialog, which is taken
    // here so that it does not turn up among the export dialogs checked later.
    const auto act = [&](const QString& name, int action) {
        w.typeInCombo(QStringLiteral("送检科室设置组合框"), name);
        w.combo(QStringLiteral("送检科室增删组合框"))->setCurrentIndex(action);
        w.click(QStringLiteral("送检科室确定按钮"));
        EXPECT_EQ(w.dialogs.take().size(), 1);
    };
    act(QStringLiteral("外科"), 0);
    act(QStringLiteral("李四的科室"), 0);
    expectListed({QStringLiteral("外科"), QStringLiteral("李四的科室")}, "after adding");
    act(QStringLiteral("外科"), 1);
    expectListed({QStringLiteral("李四的科室")}, "after deleting");

    // Learned from a save.
    w.clickTab(MainWindow::DiagnosisPage);
    w.replaceText(QStringLiteral("姓名编辑框"), QStringLiteral("周九"));
    w.typeInCombo(QStringLiteral("送检科室组合框"), QStringLiteral("眼科"));
    w.click(QStringLiteral("记录备案按钮"));
    // Checked first, so that a failed save is not mistaken for a list that did not follow it.
    EXPECT_GT(w.ws->examinationDatabase->rowCount(), 11);
    expectListed({QStringLiteral("李四的科室"), QStringLiteral("眼科")}, "after a save");

    // A department chosen in the box filters the export.
    w.clickTab(MainWindow::RecordPage);
    // Index 0 is the entry for all departments, so 1 is 李四的科室. Of the three records in the date
    // range one is left.
    list->setCurrentIndex(1);
    w.dialogs.saveAs(w.out());
    w.click(QStringLiteral("导出全员按钮"));
    EXPECT_EQ(w.dialogs.take(), (QList<ShownDialog>{w.saveDialog(), ExportWindow::exported(1)}));
    EXPECT_EQ(w.exportedNames(), QStringList{QStringLiteral("李四")});
}

INSTANTIATE_TEST_SUITE_P(Layouts, ExportDepartments, ::testing::Values(kSmallScreen, kLargeScreen),
                         [](const auto& info) { return info.param == kSmallScreen ? "Small" : "Large"; });

TEST(ExportWindow, ExportThisPerson)
{
    ExportWindow w;
    // Nobody shown: nothing happens.
    w.click(QStringLiteral("导出此人按钮"));
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{});
    w.window->recordPage()->showRecord(3); // 李四
    w.dialogs.saveAs(w.out());
    w.click(QStringLiteral("导出此人按钮"));
    EXPECT_EQ(w.dialogs.take(), (QList<ShownDialog>{w.saveDialog(), ExportWindow::exported(1)}));
    EXPECT_EQ(w.exportedNames(), QStringList{QStringLiteral("李四")});
}

TEST(ExportWindow, NothingMatchingAndCancelled)
{
    ExportWindow w;
    w.find<QDateEdit>(QStringLiteral("甲日期框"))->setDate(QDate(2020, 1, 1));
    w.find<QDateEdit>(QStringLiteral("乙日期框"))->setDate(QDate(2020, 1, 31));
    w.dialogs.saveAs(w.out());
    w.click(QStringLiteral("导出全员按钮"));
    // The save dialog comes before the message: a path is given, and only then is the user told
    // that nothing matched.
    EXPECT_EQ(w.dialogs.take(), (QList<ShownDialog>{w.saveDialog(),
                                                    message(QStringLiteral("提示"), QStringLiteral("数据库中没有找到符合条件的记录，不能导出。"), Icon::Information)}));
    EXPECT_FALSE(QFile::exists(w.out() + QStringLiteral(".xls")));
    // The dates still match nothing, but with no path answered the export ends at the dialog, so
    // the message must not appear a second time.
    w.dialogs.saveAs(QString());
    w.click(QStringLiteral("导出全员按钮"));
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{w.saveDialog()});
    EXPECT_FALSE(QFile::exists(w.out() + QStringLiteral(".xls")));
}

// A logout (the database closed) or the window closed while the export
// runs: it ends at once with no file and no message, and the table is no
// longer held once the logout returns: the file opens again. Undisturbed,
// the export paced the same way writes every examination.
TEST(ExportWindow, LogoutOrClosingTheWindowEndsTheExport)
{
    enum class During { Nothing, Logout, Close };
    for (int height : {kSmallScreen, kLargeScreen}) {
        for (During during : {During::Nothing, During::Logout, During::Close}) {
            SCOPED_TRACE(testing::Message() << height << " case " << int(during));
            ExportWindow w(height);
            search::ExportPanel* panel = w.window->exportPanel();
            panel->setEventSlice(0);
            std::weak_ptr<ExamTable> held = w.ws->examinationDatabase;
            int turns = 0;
            bool freed = false;
            bool reopened = false;
            QTimer ticker;
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                if (!panel->exporting() || ++turns != 20)
                    return;
                if (during == During::Logout) {
                    login::closeExaminationDatabase(*w.ws);
                    freed = held.expired();
                    reopened = ExamTable::open(w.databasePath) != nullptr;
                } else if (during == During::Close) {
                    w.window->close();
                }
            });
            ticker.start(0);
            w.dialogs.saveAs(w.out());
            w.click(QStringLiteral("导出全员按钮"));
            ticker.stop();
            EXPECT_GE(turns, 20);
            EXPECT_FALSE(panel->exporting());
            if (during == During::Nothing) {
                EXPECT_EQ(w.dialogs.take(), (QList<ShownDialog>{w.saveDialog(), ExportWindow::exported(3)}));
                EXPECT_EQ(w.exportedNames(), (QStringList{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")}));
                continue;
            }
            EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{w.saveDialog()});
            EXPECT_FALSE(QFile::exists(w.out() + QStringLiteral(".xls")));
            if (during == During::Logout) {
                EXPECT_TRUE(freed);
                EXPECT_TRUE(reopened);
            }
        }
    }
}

} // namespace
