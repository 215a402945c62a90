#pragma once
// The diagnosis page ("诊断"): the quick template with its disease box, the
// report boxes and the composing buttons. Its controls stand in window
// coordinates on a canvas aligned to the main window.
#include "window/widgets/workstation.h"

#include <QObject>

class QWidget;

namespace wolan {

class AlignedCanvas;
class ExamHeader;
class HintLine;
class OrganPanel;
class PicturePanel;
class ReportBoxes;
class VideoPanel;

namespace compose { class SelectionWorkflow; }

class DiagnosisPage : public QObject {
    Q_OBJECT
public:
    DiagnosisPage(QWidget* page, QWidget* window, Workstation& workstation,
                  compose::SelectionWorkflow& workflow, HintLine& hints, QObject* parent = nullptr);

    QWidget* canvas() const;
    OrganPanel& organPanel() const { return *m_organs; }
    ReportBoxes& reportBoxes() const { return *m_reports; }
    ExamHeader& header() const { return *m_header; }
    // The video group and the grabbed and diagnosis pictures.
    VideoPanel& video() const { return *m_video; }
    PicturePanel& pictures() const { return *m_pictures; }

    // "快速结论", "快速描述", "快速备注".
    void composeConclusion();
    void composeFindings();
    void composeRemark();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Workstation& m_workstation;
    compose::SelectionWorkflow& m_workflow;
    AlignedCanvas* m_canvas = nullptr;
    OrganPanel* m_organs = nullptr;
    ReportBoxes* m_reports = nullptr;
    ExamHeader* m_header = nullptr;
    VideoPanel* m_video = nullptr;
    PicturePanel* m_pictures = nullptr;
};

} // namespace wolan
