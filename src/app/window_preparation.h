#pragma once
// Checks made when the main window is prepared, apart from its controls.
#include <QString>
#include <QTime>

namespace wolan {

// Before ten o'clock, a desktop picture folder of 150.0 MB or more (bytes
// / 1048576 taken to one decimal) gives the reminder to clear it; otherwise
// the empty text. A missing folder gives no reminder.
QString morningPictureWarning(const QString& pictureFolder, QTime now);

} // namespace wolan
