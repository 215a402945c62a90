/*
 * Builds the controls of the diagnosis page on one canvas and joins them by signals. The organ
 * panel's three quick signals lead to the compose methods, which read the workflow's selection,
 * build a text from it and hand that to the report boxes. The workstation and the workflow are
 * held by reference, so both must outlive the page.
 */
#include "compose/widgets/diagnosis_page.h"

#include "window/widgets/aligned_canvas.h"
#include "capture/widgets/capture_picture_panel.h"
#include "capture/widgets/capture_video_panel.h"
#include "records/widgets/exam_header.h"
#include "window/widgets/hint_line.h"
#include "compose/widgets/organ_panel.h"
#include "compose/widgets/report_boxes.h"
#include "compose/conclusion_composer.h"
#include "compose/findings_composer.h"
#include "compose/remark_composer.h"
#include "compose/selection_workflow.h"

#include <QEvent>

namespace wolan {

// The order of creation matters: the picture panel takes the video panel's session, so the video
// panel comes first.
DiagnosisPage::DiagnosisPage(QWidget* page, QWidget* window, Workstation& workstation,
                             compose::SelectionWorkflow& workflow, HintLine& hints, QObject* parent)
    : QObject(parent), m_workstation(workstation), m_workflow(workflow)
{
    m_canvas = new AlignedCanvas(page, window);
    m_header = new ExamHeader(m_canvas, workstation, hints, this);
    m_reports = new ReportBoxes(m_canvas, workstation, hints, this);
    m_organs = new OrganPanel(m_canvas, workstation.layout, workflow, hints, this);
    m_reports->setInputFontSize(workstation.settings->reportFontSize(), false, true);
    m_video = new VideoPanel(m_canvas, workstation, hints, this);
    m_pictures = new PicturePanel(m_canvas, workstation, hints, m_video->session(), this);
    connect(m_video, &VideoPanel::grabClicked, m_pictures, [this] { m_pictures->grab(true); });
    // The filters go in after m_reports and m_pictures are set, because eventFilter dereferences
    // both.
    m_pictures->diagnosisCanvas()->installEventFilter(this);
    // Moving over the page away from the findings label hides the template
    // button again (when it shows only on demand).
    m_canvas->setMouseTracking(true);
    m_canvas->installEventFilter(this);
    // The page's empty background clears the hint line.
    hints.attach(m_canvas, QString());
    connect(m_organs, &OrganPanel::quickConclusion, this, &DiagnosisPage::composeConclusion);
    connect(m_organs, &OrganPanel::quickFindings, this, &DiagnosisPage::composeFindings);
    connect(m_organs, &OrganPanel::quickRemark, this, &DiagnosisPage::composeRemark);
}

bool DiagnosisPage::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_canvas || watched == m_pictures->diagnosisCanvas()) && event->type() == QEvent::MouseMove)
        m_reports->hideTemplateButtonOnDemand();
    // The move is only observed; the base class returns false, so the event still reaches its
    // widget.
    return QObject::eventFilter(watched, event);
}

QWidget* DiagnosisPage::canvas() const
{
    return m_canvas;
}

void DiagnosisPage::composeConclusion()
{
    m_reports->append(ReportBoxes::Conclusion, compose::composeConclusion(m_workflow.selection()));
}

void DiagnosisPage::composeFindings()
{
    // The report type is read when composing, so a change on the settings
    // page applies to the next composition.
    const QString type = m_workstation.settings->reportTypeValue();
    // An empty setting gives ColourDoppler; "1", or any other text such as "0", gives BMode.
    m_reports->append(ReportBoxes::Findings,
                      compose::composeFindings(m_workflow.selection(), compose::reportTypeFromSetting(type)));
}

void DiagnosisPage::composeRemark()
{
    // Set, not appended as the other two are: with an unchanged selection, a second click leaves
    // one remark, not two.
    m_reports->setText(ReportBoxes::Remark, compose::composeRemark(m_workflow.selection()));
}

} // namespace wolan
