// Every caption the window shows is whole, and no two controls side by side
// overlap, on every page in both layouts: each visible control with a text
// is measured in its own font against the room its style gives the text
// (beside a check indicator, inside a button frame, beside a combo arrow,
// in a tab or a header section), and a group box's title must stay clear of
// the controls inside the box. An editable combo box's current text, the
// cells of a results list, what stands in a group box against its frame
// and the help flowchart's labels are measured too.
#include "gui/caption_room.h"
#include "gui/record_fixtures.h"
#include "gui/window_fixture.h"
#include "help/help_topics.h"
#include "records/widgets/record_page.h"
#include "records/widgets/record_tree_view.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <QTextTable>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

using namespace wolan;
using namespace wolan::test;

namespace {

// A control of the window's own, not one of the parts Qt builds inside a
// composite control (a combo box's field, a scroll area's viewport).
bool ownControl(const QWidget* w)
{
    return !w->objectName().isEmpty() && !w->objectName().startsWith(QStringLiteral("qt_"));
}

class PageWalk {
public:
    PageWalk(QWidget* window, const QString& layout) : m_window(window), m_layout(layout) {}

    // Looks at everything shown now, naming where it is in failures. With
    // WOLAN_SCREENSHOT_DIR set the window is also saved there as a picture.
    void look(const QString& where)
    {
        SCOPED_TRACE(where.toStdString());
        QApplication::processEvents();
        walk(m_window);
        const QString folder = qEnvironmentVariable("WOLAN_SCREENSHOT_DIR");
        if (!folder.isEmpty() && QDir().mkpath(folder))
            m_window->grab().save(QStringLiteral("%1/captions-%2-%3.png").arg(folder, m_layout, where));
    }

    // The tightest fits seen (the least room to spare either way), for the
    // record.
    QList<CaptionFit> tightest(int count) const
    {
        const auto spare = [](const CaptionFit& fit) {
            const QRect room = fit.room & fit.shown;
            return std::min(room.width() - fit.needed.width(), room.height() - fit.needed.height());
        };
        QList<CaptionFit> all = m_seen.values();
        std::sort(all.begin(), all.end(), [&](const CaptionFit& a, const CaptionFit& b) { return spare(a) < spare(b); });
        return all.mid(0, count);
    }

private:
    void walk(QWidget* w)
    {
        captionFits(w, [this](const CaptionFit& fit) {
            const QString key = fit.control + QLatin1Char('|') + fit.text;
            if (m_seen.contains(key))
                return;
            m_seen.insert(key, fit);
            const QRect text = fit.textRect();
            const QRect inSight = fit.room & fit.shown;
            EXPECT_TRUE(fit.fits()) << fit.control.toStdString() << " cuts \"" << fit.text.toStdString() << "\": needs "
                                    << fit.needed.width() << "x" << fit.needed.height() << " at " << text.x() << ","
                                    << text.y() << ", has " << fit.room.width() << "x" << fit.room.height() << " at "
                                    << fit.room.x() << "," << fit.room.y() << ", " << inSight.width() << "x"
                                    << inSight.height() << " at " << inSight.x() << "," << inSight.y() << " in sight";
        });
        QList<QWidget*> shown;
        for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && !child->isWindow())
                shown << child;
        }
        expectApart(w, shown);
        for (QWidget* child : shown)
            walk(child);
    }

    void expectApart(QWidget* parent, const QList<QWidget*>& children)
    {
        QList<QWidget*> own;
        for (QWidget* child : children) {
            if (ownControl(child) && !exempt(child))
                own << child;
        }
        // A control placed over a group box (beside it in the page, not in
        // it) stands inside the box's frame, as if it were in the box.
        for (QWidget* box : own) {
            auto* group = qobject_cast<QGroupBox*>(box);
            if (!group || group->isFlat())
                continue;
            const QRect frame = groupFrameRect(group).translated(group->pos());
            for (QWidget* other : own) {
                if (other == box || !other->geometry().intersects(group->geometry()) || frameless(other))
                    continue;
                EXPECT_TRUE(frame.contains(other->geometry()))
                    << other->objectName().toStdString() << " stands outside the frame of "
                    << group->objectName().toStdString() << ": " << other->geometry().y() << ".."
                    << other->geometry().bottom() << " against " << frame.y() << ".." << frame.bottom();
            }
        }
        for (int i = 0; i < own.size(); ++i) {
            for (int j = i + 1; j < own.size(); ++j) {
                const QRect both = own[i]->geometry().intersected(own[j]->geometry());
                EXPECT_TRUE(both.isEmpty()) << own[i]->objectName().toStdString() << " overlaps "
                                            << own[j]->objectName().toStdString() << " by " << both.width() << "x"
                                            << both.height();
            }
        }
        if (auto* group = qobject_cast<QGroupBox*>(parent)) {
            // What a framed box holds stands inside its frame.
            const QRect frame = groupFrameRect(group);
            for (QWidget* child : own) {
                if (!group->isFlat() && !frameless(child))
                    EXPECT_TRUE(frame.contains(child->geometry()))
                        << child->objectName().toStdString() << " stands outside the frame of "
                        << group->objectName().toStdString() << ": " << child->geometry().y() << ".."
                        << child->geometry().bottom() << " against " << frame.y() << ".." << frame.bottom();
            }
            const QRect title = groupTitleRect(group);
            for (QWidget* child : own) {
                const QRect both = title.intersected(child->geometry());
                EXPECT_TRUE(both.isEmpty()) << "the title of " << group->objectName().toStdString() << " runs into "
                                            << child->objectName().toStdString() << " by " << both.width() << "x"
                                            << both.height();
            }
        }
    }

    // A tab control without its tab bar draws nothing of its own: only
    // what its pages hold is seen.
    static bool frameless(const QWidget* w)
    {
        const auto* tabs = qobject_cast<const QTabWidget*>(w);
        return tabs && tabs->tabBar()->isHidden() && tabs->documentMode();
    }

    // By design the hint line stands over the right of the tab bar (and
    // lets the mouse through to it).
    static bool exempt(const QWidget* w) { return w->objectName().endsWith(QStringLiteral("提示透明标签")); }

    QWidget* m_window;
    QString m_layout;
    QHash<QString, CaptionFit> m_seen;
};

void showTemplatePages(WindowFixture& f, PageWalk& walk)
{
    // The small layout's organ boxes stand on two pages turned by arrows;
    // the large layout's template control has a quick and a personal page.
    auto* tabs = f.find<QTabWidget>(QStringLiteral("模板高级选择夹"));
    ASSERT_TRUE(tabs);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        walk.look(QStringLiteral("diagnosis-template-page-%1").arg(i));
    }
    tabs->setCurrentIndex(0);
}

} // namespace

TEST(Captions, EveryCaptionIsWholeAndNoControlsOverlapOnEveryPage)
{
    for (int screen : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(screen == kSmallScreen ? "small layout" : "large layout");
        WindowFixture f(screen);
        const QString path = f.dir.root() + QStringLiteral("/字幕.edb");
        ASSERT_TRUE(makeDatabase(path, samplePatients()));
        f.start();
        PageWalk walk(f.window.get(), screen == kSmallScreen ? QStringLiteral("small") : QStringLiteral("large"));

        // The login page, its upgrade notice shown too.
        f.find(QStringLiteral("升级提示标签"))->show();
        f.find(QStringLiteral("升级提示图片"))->show();
        walk.look(QStringLiteral("login"));
        f.find(QStringLiteral("升级提示标签"))->hide();
        f.find(QStringLiteral("升级提示图片"))->hide();

        f.replaceText(QStringLiteral("数据库编辑框"), path);
        f.click(QStringLiteral("登录"));
        ASSERT_TRUE(f.ws->loggedIn);

        f.clickTab(MainWindow::DiagnosisPage);
        // A department as long as they come, as the doctor types it.
        auto* department = f.find<QComboBox>(QStringLiteral("送检科室组合框"));
        ASSERT_TRUE(department && department->lineEdit());
        typeText(department->lineEdit(), QStringLiteral("心血管内科"));
        showTemplatePages(f, walk);

        f.clickTab(MainWindow::RecordPage);
        RecordPage* records = f.window->recordPage();
        records->tree()->expandAll();
        records->tree()->setCurrentItem(2);
        records->showRecord(2);
        // The search results with the sample patients' names.
        f.typeInto(QStringLiteral("搜姓名编辑框"), QStringLiteral("张"));
        f.click(QStringLiteral("搜索按钮"));
        auto* results = f.find<QTreeWidget>(QStringLiteral("搜索结果超级列表框"));
        ASSERT_TRUE(results);
        EXPECT_TRUE(QTest::qWaitFor([&] { return results->topLevelItemCount() > 0; }, 10000));
        walk.look(QStringLiteral("records"));

        const std::pair<MainWindow::Page, QString> laterPages[] = {
            {MainWindow::SettingsPage, QStringLiteral("settings")},
            {MainWindow::KnowledgePage, QStringLiteral("knowledge")},
            {MainWindow::HelpPage, QStringLiteral("help")},
        };
        for (const auto& [page, name] : laterPages) {
            f.clickTab(page);
            walk.look(name);
        }

        // The help's flowchart: each step's label on one line, no word
        // broken inside its box.
        f.clickTab(MainWindow::HelpPage);
        auto* browser = f.find<QTextBrowser>(help::groupNames(help::Group::Help).browser);
        ASSERT_TRUE(browser);
        QTextDocument* doc = browser->document();
        doc->documentLayout()->documentSize();
        QTextTable* flow = nullptr;
        for (QTextFrame* frame : doc->rootFrame()->childFrames()) {
            auto* table = qobject_cast<QTextTable*>(frame);
            if (table && table->rows() == 1 && table->cellAt(0, 0).firstCursorPosition().block().text() == QStringLiteral("登录"))
                flow = table;
        }
        ASSERT_TRUE(flow) << "the help's flowchart has no labels to read";
        for (int column = 0; column < flow->columns(); ++column) {
            const QTextTableCell cell = flow->cellAt(0, column);
            for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid() && b.position() <= cell.lastPosition();
                 b = b.next()) {
                if (!b.text().isEmpty())
                    EXPECT_EQ(b.layout()->lineCount(), 1) << "the flowchart breaks \"" << b.text().toStdString() << "\"";
            }
        }

        for (const CaptionFit& fit : walk.tightest(8))
            std::printf("  tightest: %s \"%s\" needs %dx%d of %dx%d\n", qPrintable(fit.control), qPrintable(fit.text),
                        fit.needed.width(), fit.needed.height(), (fit.room & fit.shown).width(),
                        (fit.room & fit.shown).height());
    }
}
