#pragma once
// The right-button menu "打印右键" of the "打印报告" buttons: "导出报告到桌面"
// (only when opened from the diagnosis page's button), a separator,
// "用16开纸打印" and "用A4纸打印". Choosing a paper sets it in the
// workstation's settings (`bgdzz`), which every printing reads. One menu serves every button of a
// window it is attached to.
#include "report/report_layout.h"

#include <QHash>
#include <QObject>
#include <QString>

class QAbstractButton;
class QAction;
class QMenu;
class QWidget;

namespace wolan {
class WorkstationSettings;
}

namespace wolan::report {

// Setting the paper format, shared with the settings page's paper list:
// `bgdzz` is "1" for A4 and empty for 16K.
void setPaperFormat(WorkstationSettings& settings, PaperFormat paper);

// Hint while the pointer is over an "打印报告" button.
QString paperHoverHint(bool a4Paper);
// Hint that confirms a paper choice.
QString paperChosenHint(PaperFormat paper);

class PrintMenu : public QObject {
    Q_OBJECT
public:
    // `settings` must outlive the menu.
    PrintMenu(QWidget* parent, WorkstationSettings& settings);

    // A right click on `button` opens the menu at the pointer.
    void attach(QAbstractButton* button, bool offersImageExport);

    QMenu* menu() const { return m_menu; }
    QAction* exportAction() const { return m_export; }
    QAction* paper16KAction() const { return m_paper16K; }
    QAction* paperA4Action() const { return m_paperA4; }

    // Shows the export item as it must be for `button`, then opens the menu.
    void openFor(QAbstractButton* button, const QPoint& globalPos);

signals:
    void exportRequested();
    // After the paper was set: the page shows paperChosenHint(paper).
    void paperChosen(PaperFormat paper);

private:
    void choosePaper(PaperFormat paper);

    WorkstationSettings& m_settings;
    QMenu* m_menu;
    QAction* m_export;
    QAction* m_paper16K;
    QAction* m_paperA4;
    QHash<QAbstractButton*, bool> m_offersExport;
};

} // namespace wolan::report
