#pragma once
// The grab key (F4): brings up the diagnosis page when needed and grabs a
// picture into the list, only while the video runs and the page is usable.
namespace wolan {

class MainWindow;

// True when a picture was grabbed.
bool grabForKey(MainWindow& window);

} // namespace wolan
