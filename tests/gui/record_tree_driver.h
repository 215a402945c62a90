#pragma once
// Drives the real record tree as the mouse does: clicks on items and on the
// folders' expand marks, and the right-click menu with one of its actions
// chosen by its text.
#include "records/record_tree_model.h"
#include "records/widgets/record_tree_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace wolan::test {

class RecordTreeDriver {
public:
    explicit RecordTreeDriver(RecordTreeView* tree) : m_tree(tree) {}

    RecordTreeModel* model() const { return m_tree->treeModel(); }

    QRect itemRect(int item)
    {
        const QModelIndex index = model()->indexOfItem(item);
        m_tree->scrollTo(index);
        return m_tree->visualRect(index);
    }
    void clickItem(int item, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(m_tree->viewport(), button, {}, itemRect(item).center());
    }
    // A click on the folder's expand/collapse mark.
    void toggle(int item)
    {
        const QRect r = itemRect(item);
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {},
                          QPoint(r.left() - m_tree->indentation() / 2, r.center().y()));
    }
    bool expanded(int item) { return m_tree->isExpanded(model()->indexOfItem(item)); }
    void expandPathTo(int item)
    {
        QList<int> folders;
        for (int at = model()->parentItemOf(item); at >= 0; at = model()->parentItemOf(at))
            folders.prepend(at);
        for (int folder : folders) {
            if (!expanded(folder))
                toggle(folder);
        }
    }

    // Right-clicks the item and hands the menu that opens to `handle`.
    void rightClick(int item, const std::function<void(QMenu*)>& handle)
    {
        expandPathTo(item);
        const QPoint at = itemRect(item).center();
        QTest::mouseClick(m_tree->viewport(), Qt::RightButton, {}, at);
        bool ran = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            watch.stop();
            ran = true;
            handle(menu);
            if (menu->isVisible())
                menu->close();
        });
        watch.start();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(m_tree->viewport(), &event);
        EXPECT_TRUE(ran) << "no menu for item " << item;
    }
    // The menu's visible action of that text, chosen with the keyboard.
    void choose(int item, const QString& action)
    {
        rightClick(item, [&](QMenu* menu) {
            for (QAction* a : menu->actions()) {
                if (a->text() == action && a->isVisible()) {
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            ADD_FAILURE() << "no visible action " << action.toStdString();
        });
    }

private:
    RecordTreeView* m_tree;
};

} // namespace wolan::test
