#pragma once
// Qt's own Chinese translations (the standard dialogs' buttons and labels,
// a text box's context menu), loaded once for the whole program at start.
namespace wolan {

// Installs qtbase_zh_CN from Qt's translations folder into the running
// application; true when it was found (a second call does nothing more).
bool installQtChineseTranslations();

} // namespace wolan
