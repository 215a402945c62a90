#pragma once
// The right-button menu "打印右键" of the "打印报告" buttons: "导出报告到桌面"
// (only when opened from the diagnosis page's button), a separator,
// "用16开纸打印" and "用A4纸打印". Choosing a paper writes `bgdzz` and the
// window's in-memory paper flag at once. One menu serves every button of a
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
class IniFile;
}

namespace wolan::report {

// Setting the paper format, shared with the settings page's paper list:
// writes `bgdzz` ("1" for A4, empty for 16K) and sets the flag.
void setPaperFormat(IniFile& settings, bool& a4Paper, PaperFormat paper);

// Hint while the pointer is over an "打印报告" button.
QString paperHoverHint(bool a4Paper);
// Hint that confirms a paper choice.
QString paperChosenHint(PaperFormat paper);

class PrintMenu : public QObject {
    Q_OBJECT
public:
    // `settingsFile` is the path of set.dll; `a4Paper` the window's flag,
    // which must outlive the menu.
    PrintMenu(QWidget* parent, const QString& settingsFile, bool& a4Paper);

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
    // After `bgdzz` and the flag were written: the page selects its paper
    // list item and shows paperChosenHint(paper).
    void paperChosen(PaperFormat paper);

private:
    void choosePaper(PaperFormat paper);

    QString m_settingsFile;
    bool& m_a4Paper;
    QMenu* m_menu;
    QAction* m_export;
    QAction* m_paper16K;
    QAction* m_paperA4;
    QHash<QAbstractButton*, bool> m_offersExport;
};

} // namespace wolan::report
