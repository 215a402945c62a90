/*
 * Ties the two panes together: templatesChanged from either one calls templatesChangedElsewhere on
 * the other, provided that other exists at that moment. The folder pane is made at most once, in
 * the constructor; the window is made on demand.
 */
#include "templates/widgets/template_panes.h"

#include "window/widgets/hint_line.h"
#include "templates/widgets/template_pane.h"
#include "templates/widgets/template_window.h"

#include <QEvent>

namespace wolan {

TemplatePanes::TemplatePanes(Workstation& workstation, ReportBoxes& reports, HintLine& mainHints,
                             QWidget* folderPage, QWidget* mainWindow)
    : QObject(mainWindow), m_workstation(workstation), m_reports(reports), m_mainWindow(mainWindow)
{
    if (!folderPage)
        return;
    m_folder = new TemplatePane(folderPage, TemplatePaneLayout::Folder, workstation, reports, this);
    // The pointer over the page itself empties both hint lines.
    mainHints.attach(folderPage, QString());
    connect(m_folder, &TemplatePane::templatesChanged, this, [this] {
        // Tested at each signal rather than at connect time, since the window comes and goes while
        // the folder stays.
        if (m_window)
            m_window->pane().templatesChangedElsewhere();
    });
}

void TemplatePanes::openWindow()
{
    // The window deletes itself on close and the QPointer then reads null, so the next call builds
    // a new one with its own connection.
    if (!m_window) {
        m_window = new TemplateWindow(m_workstation, m_reports, m_mainWindow);
        connect(&m_window->pane(), &TemplatePane::templatesChanged, this, [this] {
            if (m_folder)
                m_folder->templatesChangedElsewhere();
        });
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

TemplateWindow* TemplatePanes::window() const
{
    return m_window;
}

void TemplatePanes::loadFolderTree()
{
    if (m_folder)
        m_folder->loadTemplateTree();
}

} // namespace wolan
