#pragma once
// The grab key (F4): brings up the diagnosis page when needed and grabs a
// picture into the list, only while the video runs and the page is usable.
// It sees the diagnosis page only; the window that owns the key says through
// `showPage` whether the page may be used and brings it up.
#include <functional>

namespace wolan {

class DiagnosisPage;

// `showPage` returns false when the page may not be used (before a login),
// otherwise makes it the current page and returns true. True when a picture
// was grabbed.
bool grabForKey(DiagnosisPage& page, const std::function<bool()>& showPage);

} // namespace wolan
