#pragma once
// The two template panes of the main window: the template folder on the
// large layout's "个人模板" tab, and the personal template window, opened on
// demand. A change made in one pane rebuilds the other's tree.
#include <QObject>
#include <QPointer>

class QWidget;

namespace wolan {

class HintLine;
class ReportBoxes;
class TemplatePane;
class TemplateWindow;
struct Workstation;

class TemplatePanes : public QObject {
    Q_OBJECT
public:
    // `folderPage` is null in the small layout, which has no folder.
    TemplatePanes(Workstation& workstation, ReportBoxes& reports, HintLine& mainHints, QWidget* folderPage,
                  QWidget* mainWindow);

    // Opens the window, or brings the open one to the front.
    void openWindow();
    // Builds the folder's tree (at the main window's first activation).
    void loadFolderTree();

    TemplatePane* folder() const { return m_folder; }
    TemplateWindow* window() const;

private:
    Workstation& m_workstation;
    ReportBoxes& m_reports;
    QWidget* m_mainWindow;
    TemplatePane* m_folder = nullptr;
    QPointer<TemplateWindow> m_window;
};

} // namespace wolan
