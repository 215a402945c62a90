/*
 * Takes one picture for a key press: checks the video session, brings the page up, waits about 50
 * ms, then grabs.
 */
#include "compose/widgets/capture_grab_key.h"

#include "capture/widgets/capture_picture_panel.h"
#include "capture/widgets/capture_video_panel.h"
#include "compose/widgets/diagnosis_page.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace wolan {

bool grabForKey(DiagnosisPage& page, const std::function<bool()>& showPage)
{
    // The session is tested first, so with the video stopped showPage is not called.
    if (!page.video().session().running() || !showPage())
        return false;
    // Let the page show itself before the frame is taken.
    QDeadlineTimer pause(50);
    while (!pause.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(pause.remainingTime()));
    const int before = page.pictures().list().count();
    page.pictures().grab(false);
    // Success is judged by the list having grown.
    return page.pictures().list().count() > before;
}

} // namespace wolan
