// The hint line on the diagnosis page of the real main window, in both
// layouts: the pointer moved over the page control and over the page's
// empty background clears it; a control's hint is not undone by its page
// behind it; the picture list's hint stays while the pointer moves over the
// list, until another control's hint replaces it.
#include "compose/widgets/diagnosis_page.h"
#include "gui/capture_fixture.h"

#include <QPushButton>
#include <QTabBar>

#include <ostream>

// Readable failures: QString printed as UTF-8.
static inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace wolan;
using namespace wolan::test;

namespace {

const QString kListHint =
    QStringLiteral("图片列表中的图片可以直接拖放到诊断图片框中。双击图片列表框中某图片，可展开查看该图片。");
const QString kNewHint = QStringLiteral("左键单击<新建>按钮只初始化不截图，右键单击<新建>按钮则初始化并截图。");
const QString kClearKeepHint = QStringLiteral(
    "点击<清空不删除图片>按钮可清空图片列表项目但不册除桌面<超声检查图片>文件夹中的相应图片文件。");

class HintTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        w = std::make_unique<CaptureWindow>(GetParam());
        w->open();
        ASSERT_TRUE(w->video().session().running());
    }

    QString hint() const { return w->window->hintLine().text(); }

    // Moves the pointer to `at` inside `widget` (and a pixel on, so that a
    // move is seen even when the pointer was there already), after checking
    // that `widget` is what the window has at that point.
    void pointAt(QWidget* widget, QPoint at)
    {
        const QPoint inWindow = widget->mapTo(w->window.get(), at);
        ASSERT_EQ(w->window->childAt(inWindow), widget) << "at " << inWindow.x() << "," << inWindow.y();
        QTest::mouseMove(widget, at);
        QTest::mouseMove(widget, at + QPoint(1, 0));
    }
    void hoverNewButton()
    {
        auto* button = w->find<QPushButton>(QStringLiteral("新建按钮"));
        pointAt(button, QPoint(6, 6));
        ASSERT_EQ(hint(), kNewHint);
    }
    // A point of the diagnosis page where nothing but the page itself is.
    QPoint emptyBackground() const
    {
        QWidget* canvas = w->window->diagnosisPage()->canvas();
        const QRect page = w->pages()->currentWidget()->geometry();
        for (int y = page.top() + 4; y < page.bottom(); y += 7) {
            for (int x = page.left() + 4; x < page.right(); x += 7) {
                const QPoint inWindow = w->pages()->mapTo(w->window.get(), QPoint(x, y));
                if (w->window->childAt(inWindow) == canvas)
                    return canvas->mapFrom(w->window.get(), inWindow);
            }
        }
        ADD_FAILURE() << "the diagnosis page shows no empty background";
        return {};
    }

    std::unique_ptr<CaptureWindow> w;
};

TEST_P(HintTest, PageControlAndEmptyBackgroundClearTheLine)
{
    QTabBar* bar = w->pages()->tabBar();
    ASSERT_EQ(w->pages()->currentIndex(), MainWindow::DiagnosisPage);

    // Over a tab of the page control.
    hoverNewButton();
    pointAt(bar, bar->tabRect(MainWindow::RecordPage).center());
    EXPECT_EQ(hint(), QString());

    // Over the page control beside its tabs, under the hint line itself.
    hoverNewButton();
    const QRect lastTab = bar->tabRect(bar->count() - 1);
    const QPoint besideTabs = bar->mapTo(w->pages(), QPoint(lastTab.right() + 30, lastTab.center().y()));
    pointAt(w->pages(), besideTabs);
    EXPECT_EQ(hint(), QString());

    // Over the page's empty background.
    hoverNewButton();
    QWidget* canvas = w->window->diagnosisPage()->canvas();
    pointAt(canvas, emptyBackground());
    EXPECT_EQ(hint(), QString());

    // A control's hint holds while the pointer moves over the control,
    // though the page behind it hears of the move too.
    auto* button = w->find<QPushButton>(QStringLiteral("新建按钮"));
    pointAt(button, QPoint(6, 6));
    for (int x = 8; x < 30; x += 5)
        pointAt(button, QPoint(x, 8));
    EXPECT_EQ(hint(), kNewHint);
}

TEST_P(HintTest, PictureListHintStaysUntilAnotherReplacesIt)
{
    for (int i = 0; i < 2; ++i)
        w->click(QStringLiteral("采集图像按钮"));
    w->settle();
    auto* list = w->find<QListWidget>(QStringLiteral("截图超级列表框"));
    ASSERT_EQ(list->count(), 2);
    QWidget* viewport = list->viewport();

    hoverNewButton();
    const QPoint second = list->visualItemRect(list->item(1)).center();
    pointAt(viewport, second);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, second);
    ASSERT_EQ(list->currentRow(), 1);
    EXPECT_EQ(hint(), kListHint);

    // Moving over the items and the list's empty part keeps it.
    pointAt(viewport, list->visualItemRect(list->item(0)).center());
    pointAt(viewport, QPoint(viewport->width() - 5, viewport->height() - 5));
    pointAt(viewport, second + QPoint(3, 3));
    EXPECT_EQ(hint(), kListHint);

    // Another control's hint replaces it.
    auto* keep = w->find<QPushButton>(QStringLiteral("清空不删除按钮"));
    pointAt(keep, QPoint(8, 8));
    EXPECT_EQ(hint(), kClearKeepHint);
}

INSTANTIATE_TEST_SUITE_P(Layouts, HintTest, ::testing::Values(kSmallScreen, kLargeScreen),
                         [](const auto& info) { return info.param == kSmallScreen ? "Small" : "Large"; });

} // namespace
