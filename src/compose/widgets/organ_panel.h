#pragma once
// The quick template on the diagnosis page: the organ boxes, the disease box
// that a right click opens, and the four command buttons. Every event goes to
// the selection workflow; the widgets then show its state.
#include "window/widgets/workstation.h"
#include "compose/catalogue.h"
#include "compose/selection_workflow.h"

#include <QHash>
#include <QObject>

class QCheckBox;
class QFrame;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace wolan {

class HintLine;

class OrganPanel : public QObject {
    Q_OBJECT
public:
    // `canvas` is the diagnosis page's canvas in window coordinates; in the
    // large layout the boxes go on `templatePage`, the first page of the
    // template tab control, whose canvas is aligned to that control.
    OrganPanel(QWidget* canvas, Layout layout, compose::SelectionWorkflow& workflow,
               HintLine& hints, QObject* parent = nullptr);

    QCheckBox* box(compose::Box box) const { return m_boxes.value(box); }
    QFrame* diseaseFrame() const { return m_frame; }
    QListWidget* diseaseList() const { return m_list; }

    // Shows the workflow's state: ticks, caption colours, the disease box.
    void refresh();

    // "清空选择" (also called by "新建").
    void clearSelection();

signals:
    void quickFindings();
    void quickConclusion();
    void quickRemark();

private:
    void buildSmall(QWidget* canvas);
    void buildLarge(QWidget* canvas);
    QCheckBox* makeBox(compose::Box box, QWidget* page);
    QPushButton* makeButton(int button, QWidget* parent);
    void openDiseaseBox(compose::Box box);
    void itemChanged(QListWidgetItem* item);
    void showDiseaseItems();

    Layout m_layout;
    compose::SelectionWorkflow& m_workflow;
    HintLine& m_hints;
    QHash<int, QCheckBox*> m_boxes;
    QTabWidget* m_templateTabs = nullptr;
    QFrame* m_frame = nullptr;
    QListWidget* m_list = nullptr;
    bool m_filling = false;
};

} // namespace wolan
