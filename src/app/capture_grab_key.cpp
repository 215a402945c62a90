/*
 * Grabs one picture from the running video on a key press, bringing the diagnosis page to the
 * front first.
 */
#include "app/capture_grab_key.h"

#include "app/capture_picture_panel.h"
#include "app/capture_video_panel.h"
#include "app/diagnosis_page.h"
#include "app/main_window.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTabWidget>

namespace wolan {

bool grabForKey(MainWindow& window)
{
    DiagnosisPage* page = window.diagnosisPage();
    if (!page->video().session().running() || !window.pageControl()->isTabEnabled(MainWindow::DiagnosisPage))
        return false;
    if (window.currentPage() != MainWindow::DiagnosisPage)
        window.setCurrentPage(MainWindow::DiagnosisPage);
    // Let the page show itself before the frame is taken.
    QDeadlineTimer pause(50);
    // Each pass gets only the time left of the 50 ms, and handlers run here can change the page's
    // state before the grab.
    while (!pause.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(pause.remainingTime()));
    // Success is read from the list's length: 3 pictures before and 4 after gives true, still 3
    // gives false.
    const int before = page->pictures().list().count();
    page->pictures().grab(false);
    return page->pictures().list().count() > before;
}

} // namespace wolan
