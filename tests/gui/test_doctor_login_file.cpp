// On a ".edb" (one room, one password) the window is as it was: the title
// names no doctor, 检查医师 starts empty and stays so after "新建", and the
// search group offers no "待审核", its results list where it always stood.
#include "gui/save_window.h"
#include "search/panel_layout.h"
#include "search/widgets/search_panel.h"

#include <QCheckBox>
#include <QTreeWidget>

using namespace wolan;
using namespace wolan::test;

namespace {

class DoctorLoginFile : public ::testing::TestWithParam<int> {};

TEST_P(DoctorLoginFile, AFileNamesNoDoctorAndOffersNoPendingList)
{
    DiagnosisWindow w(GetParam(), true);
    EXPECT_EQ(w.window->windowTitle(), MainWindow::kCaption);
    QComboBox* examiner = w.combo(QStringLiteral("检查医师组合框"));
    ASSERT_TRUE(examiner);
    EXPECT_TRUE(examiner->currentText().isEmpty());
    w.click(QStringLiteral("新建按钮"));
    EXPECT_TRUE(examiner->currentText().isEmpty());
    // A name the doctor types stays through "新建", as ever.
    w.typeInCombo(QStringLiteral("检查医师组合框"), QStringLiteral("赵六"));
    w.click(QStringLiteral("新建按钮"));
    EXPECT_EQ(examiner->currentText(), QStringLiteral("赵六"));

    w.pages()->setCurrentIndex(MainWindow::RecordPage);
    auto* choice = w.find<QCheckBox>(QStringLiteral("待审核复选框"));
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->isHidden());
    auto* results = w.find<QTreeWidget>(QStringLiteral("搜索结果超级列表框"));
    ASSERT_TRUE(results);
    EXPECT_EQ(results->geometry(), search::searchGroupGeometry(w.window->layout()).results);
    // A search lists what it lists on a file.
    w.typeInto(QStringLiteral("搜姓名编辑框"), QStringLiteral("张三"));
    w.click(QStringLiteral("搜索按钮"));
    ASSERT_EQ(results->topLevelItemCount(), 1);
    EXPECT_EQ(results->topLevelItem(0)->text(0), QStringLiteral("张三"));
    EXPECT_TRUE(w.dialogs.take().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, DoctorLoginFile, ::testing::Values(kSmallScreen, kLargeScreen));

} // namespace
