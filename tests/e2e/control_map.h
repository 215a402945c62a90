#pragma once
// Where the controls of the large window stand, in the window's client
// coordinates, read from the same window built offscreen in this process:
// the geometry tables and the tab control's own layout give the places, so
// a click on the real program on the X display lands where the user would
// click, and a moved control moves the click with it.
#include "app/main_window.h"
#include "capture/source_choice.h"
#include "support/gui_window.h"

#include <QApplication>
#include <QHash>
#include <QListView>
#include <QTabBar>
#include <QTabWidget>

namespace wolan::test {

class ControlMap {
public:
    // Places of the named controls of each page (named without the layout
    // prefix) and of the page tabs.
    ControlMap(int screenHeight, const QHash<MainWindow::Page, QStringList>& controlsByPage)
    {
        // The offscreen window runs the test pattern too, so that no device
        // is looked for.
        GuiWindow gui(screenHeight, QStringLiteral("[set]\r\n%1=%2\r\n")
                                        .arg(capture::kSourceDeviceKey, capture::kTestPatternName));
        MainWindow& window = *gui.window;
        m_prefix = gui.prefix();
        QTabBar* tabs = window.pageControl()->tabBar();
        for (int i = 0; i < MainWindow::PageCount; ++i)
            m_tabs << tabs->mapTo(&window, tabs->tabRect(i).center());
        // A page's controls have their places once the page has been shown.
        window.setPagesUnlocked(true);
        for (auto it = controlsByPage.begin(); it != controlsByPage.end(); ++it) {
            window.setCurrentPage(it.key());
            QApplication::processEvents();
            for (const QString& name : it.value()) {
                auto* control = window.findChild<QWidget*>(m_prefix + name);
                EXPECT_TRUE(control) << "no control " << qPrintable(m_prefix + name);
                if (!control)
                    continue;
                m_rects.insert(name, QRect(control->mapTo(&window, QPoint(0, 0)), control->size()));
                // Inside the first item of a list: a thumbnail's middle, or
                // a row's first column.
                if (auto* view = qobject_cast<QListView*>(control)) {
                    const QSize icon = view->iconSize();
                    m_firstItems.insert(name, view->viewport()->mapTo(&window, QPoint(icon.width() / 2 + 4, icon.height() / 2 + 4)));
                } else if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
                    m_firstItems.insert(name, view->viewport()->mapTo(&window, QPoint(30, 8)));
                }
            }
        }
        m_windowSize = window.size();
    }

    QString prefix() const { return m_prefix; }
    QSize windowSize() const { return m_windowSize; }
    QPoint tab(MainWindow::Page page) const { return m_tabs.value(page); }
    // Controls are named without their layout prefix.
    QRect rect(const QString& name) const
    {
        EXPECT_TRUE(m_rects.contains(name)) << "not mapped: " << qPrintable(name);
        return m_rects.value(name);
    }
    QPoint operator[](const QString& name) const { return rect(name).center(); }
    QPoint firstItem(const QString& name) const
    {
        EXPECT_TRUE(m_firstItems.contains(name)) << "not a mapped list: " << qPrintable(name);
        return m_firstItems.value(name);
    }

private:
    QString m_prefix;
    QSize m_windowSize;
    QList<QPoint> m_tabs;
    QHash<QString, QRect> m_rects;
    QHash<QString, QPoint> m_firstItems;
};

} // namespace wolan::test
