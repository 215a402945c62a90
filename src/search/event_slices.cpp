/*
 * Handles the pending Qt events, user input included, then returns to the caller.
 */
#include "search/event_slices.h"

#include <QCoreApplication>

namespace wolan::search {

void processPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace wolan::search
