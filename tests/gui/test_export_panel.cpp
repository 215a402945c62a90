// The export group in the real window: the save dialog's title, folder and
// filter; the workbook read back with xlrd; "导出此人" for the shown person;
// the department list; the message and no file when nothing matches; a
// cancelled dialog.
#include "app/settings.h"
#include "gui/record_fixtures.h"
#include "gui/window_fixture.h"
#include "platform/folders.h"
#include "records/record_page.h"
#include "search/export_panel.h"
#include "search/xls_reader.h"

#include <QComboBox>
#include <QDateEdit>

using namespace wolan;
using namespace wolan::test;
using Icon = UserDialogs::Icon;

namespace {

struct ExportWindow : WindowFixture {
    ExportWindow() : WindowFixture(kSmallScreen)
    {
        const QString path = dir.root() + QStringLiteral("/记录库.edb");
        makeDatabase(path, samplePatients());
        setSetting(settings::kDatabase, settings::kDatabasePath, path);
        start();
        click(QStringLiteral("登录"));
        clickTab(MainWindow::RecordPage);
        find<QDateEdit>(QStringLiteral("甲日期框"))->setDate(QDate(2023, 3, 10));
        find<QDateEdit>(QStringLiteral("乙日期框"))->setDate(QDate(2023, 3, 1));
    }
    QString out() const { return dir.root() + QStringLiteral("/三月"); }
    ShownDialog saveDialog() const
    {
        return fileDialog(ShownDialog::SaveFile, QStringLiteral("导出EXCEL"), folders::desktop(), QStringLiteral("EXCEL(*.xls)|*.xls"));
    }
    QStringList exportedNames()
    {
        QStringList names;
        const XlsContents read = readXls(out() + QStringLiteral(".xls"));
        EXPECT_EQ(read.cells.value(0), search::exportHeadings());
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
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{w.saveDialog()});
    EXPECT_EQ(w.exportedNames(), (QStringList{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")}));
    const XlsContents read = readXls(w.out() + QStringLiteral(".xls"));
    EXPECT_EQ(read.cells[3], (QStringList{QStringLiteral("2023年3月10日9时30分"), QStringLiteral("王五"), QStringLiteral("女"),
                                          QStringLiteral("35岁"), {}, {}, QStringLiteral("M77"), {}, {},
                                          QStringLiteral("王五：肝胆未见明显异常"), QStringLiteral("王五的科室"),
                                          QStringLiteral("送检王五"), QStringLiteral("检查王五")}));
}

TEST(ExportWindow, DepartmentListAndFilter)
{
    ExportWindow w;
    auto* list = w.find<QComboBox>(QStringLiteral("导出科组合框"));
    EXPECT_EQ(list->currentText(), QStringLiteral("所有科"));
    w.window->exportPanel()->setDepartments({QStringLiteral("李四的科室"), QStringLiteral("外科")});
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), QStringLiteral("所有科"));
    EXPECT_EQ(list->itemText(2), QStringLiteral("外科"));
    list->setCurrentIndex(1);
    w.dialogs.saveAs(w.out());
    w.click(QStringLiteral("导出全员按钮"));
    w.dialogs.take();
    EXPECT_EQ(w.exportedNames(), QStringList{QStringLiteral("李四")});
}

TEST(ExportWindow, ExportThisPerson)
{
    ExportWindow w;
    // Nobody shown: nothing happens.
    w.click(QStringLiteral("导出此人按钮"));
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{});
    w.window->recordPage()->showRecord(3); // 李四
    w.dialogs.saveAs(w.out());
    w.click(QStringLiteral("导出此人按钮"));
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{w.saveDialog()});
    EXPECT_EQ(w.exportedNames(), QStringList{QStringLiteral("李四")});
}

TEST(ExportWindow, NothingMatchingAndCancelled)
{
    ExportWindow w;
    w.find<QDateEdit>(QStringLiteral("甲日期框"))->setDate(QDate(2020, 1, 1));
    w.find<QDateEdit>(QStringLiteral("乙日期框"))->setDate(QDate(2020, 1, 31));
    w.dialogs.saveAs(w.out());
    w.click(QStringLiteral("导出全员按钮"));
    EXPECT_EQ(w.dialogs.take(), (QList<ShownDialog>{w.saveDialog(),
                                                    message(QStringLiteral("提示"), QStringLiteral("数据库中没有找到符合条件的记录，不能导出。"), Icon::Information)}));
    EXPECT_FALSE(QFile::exists(w.out() + QStringLiteral(".xls")));
    w.dialogs.saveAs(QString());
    w.click(QStringLiteral("导出全员按钮"));
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{w.saveDialog()});
    EXPECT_FALSE(QFile::exists(w.out() + QStringLiteral(".xls")));
}

} // namespace
