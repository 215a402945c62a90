/*
 * Lets a GUI test operate one template pane and read back what its tree and boxes show. The tree
 * and text boxes come from the pane itself, while the two buttons and the edit mode box are looked
 * up by the object names in the layout. Mouse events go to the tree's viewport, and rename goes
 * through menu before typing into the label editor. Filling the text boxes clicks nothing, so
 * confirm is a separate step after fill.
 */
#pragma once
// Drives a template pane of the real main window as the doctor does: click
// tree items, open the tree menu with the right button and choose an item,
// edit labels, tick the edit box, click the buttons.
#include "templates/widgets/template_pane.h"
#include "platform/gbk.h"
#include "platform/ini_file.h"
#include "templates/widgets/template_tree.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <ostream>

// GoogleTest finds PrintTo through the argument's namespace, so this stands in the global one with
// QString; failed comparisons then show the quoted text.
static inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace wolan::test {

class PaneDriver {
public:
    PaneDriver(TemplatePane& pane, const TemplatePaneLayout& layout) : m_pane(pane), m_layout(layout) {}

    TemplatePane& pane() const { return m_pane; }
    templates::TemplateTree* tree() const { return m_pane.tree(); }
    QLineEdit* organ() const { return m_pane.organBox(); }
    QLineEdit* disease() const { return m_pane.diseaseBox(); }
    QPlainTextEdit* description() const { return m_pane.descriptionBox(); }
    QPlainTextEdit* conclusion() const { return m_pane.conclusionBox(); }
    QWidget* host() const { return tree()->parentWidget(); }
    template <typename T>
    T* named(const QString& name) const
    {
        // The search covers the pane's whole window, and both name and type must match; a miss
        // records a failure and returns null.
        T* control = host()->window()->findChild<T*>(name);
        EXPECT_TRUE(control) << "no control " << name.toStdString();
        return control;
    }
    QPushButton* confirmButton() const { return named<QPushButton>(m_layout.confirmButton); }
    QPushButton* restoreButton() const { return named<QPushButton>(m_layout.restoreButton); }
    QCheckBox* editMode() const { return named<QCheckBox>(m_layout.editModeBox); }

    QStringList organs() const
    {
        QStringList names;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            names << tree()->topLevelItem(i)->text(0);
        return names;
    }
    QStringList diseases(const QString& organ) const
    {
        QStringList names;
        QTreeWidgetItem* item = tree()->organItem(organ);
        // An unknown organ gives an empty list, not a test failure.
        for (int i = 0; item && i < item->childCount(); ++i)
            names << item->child(i)->text(0);
        return names;
    }

    // A left click on the item, its organ expanded first.
    QTreeWidgetItem* click(const QString& organ, const QString& disease = {})
    {
        // An empty disease means the organ's own item.
        QTreeWidgetItem* item = disease.isEmpty() ? tree()->organItem(organ) : tree()->diseaseItem(organ, disease);
        // ASSERT_TRUE needs a void function, so this one records the failure and returns null
        // itself.
        EXPECT_TRUE(item) << organ.toStdString() << " " << disease.toStdString();
        if (!item)
            return nullptr;
        if (item->parent())
            item->parent()->setExpanded(true);
        tree()->scrollToItem(item);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(item).center());
        return item;
    }

    // The right button on the item (which selects it), then the menu item.
    void menu(const QString& organ, const QString& disease, const QString& command)
    {
        QTreeWidgetItem* item = disease.isEmpty() ? tree()->organItem(organ) : tree()->diseaseItem(organ, disease);
        ASSERT_TRUE(item);
        if (item->parent())
            item->parent()->setExpanded(true);
        const QPoint at = tree()->visualItemRect(item).center();
        // QTest's mouse press brings no context menu event with it, so one is sent by hand at the
        // same point. The item must already be in view, as nothing scrolls here.
        QTest::mousePress(tree()->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree()->viewport(), &event);
        QTest::mouseRelease(tree()->viewport(), Qt::RightButton, {}, at);
        QMenu* treeMenu = m_pane.treeMenu();
        ASSERT_TRUE(treeMenu->isVisible());
        QAction* chosen = nullptr;
        for (QAction* action : treeMenu->actions())
            if (action->text() == command)
                chosen = action;
        ASSERT_TRUE(chosen) << command.toStdString();
        // Hidden first, so that the popup no longer holds the keyboard when the action opens a
        // label editor.
        treeMenu->hide();
        chosen->trigger();
    }

    // "重命名", the new text typed over the label, Enter.
    void rename(const QString& organ, const QString& disease, const QString& newName)
    {
        // Editors of earlier renames may wait for their deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        menu(organ, disease, QStringLiteral("重命名"));
        QLineEdit* editor = nullptr;
        // The open editor is a visible line edit inside the viewport; if several are visible, the
        // last one found is taken.
        for (QLineEdit* e : tree()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        typeText(editor, newName);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    void setEditMode(bool editing)
    {
        // A check box reacts only on its mark and text, so the click lands 6 pixels from the left
        // edge, not in the middle of a possibly wider widget.
        if (editMode()->isChecked() != editing)
            QTest::mouseClick(editMode(), Qt::LeftButton, {}, QPoint(6, editMode()->height() / 2));
        ASSERT_EQ(editMode()->isChecked(), editing);
    }

    void fill(const QString& organ, const QString& disease, const QString& description, const QString& conclusion)
    {
        // The parameters hide the accessors of the same names, hence this->.
        this->organ()->setText(organ);
        this->disease()->setText(disease);
        this->description()->setPlainText(description);
        this->conclusion()->setPlainText(conclusion);
    }

    void confirm() { QTest::mouseClick(confirmButton(), Qt::LeftButton); }

private:
    // Both are references, so the pane and the layout must outlive the driver.
    TemplatePane& m_pane;
    const TemplatePaneLayout& m_layout;
};

} // namespace wolan::test
