#pragma once
// Opens a web address with the desktop's opener: `xdg-open`, or the program
// named by $YM_URL_OPENER. The address goes to it as its one argument; no
// shell ever sees it. The caller has already checked that it is http(s).
#include <string>

namespace ym::app {

// Starts the opener and returns without waiting for it; false with a reason
// when it could not be started. Finished openers are reaped on later calls.
bool OpenWithDesktop(const std::string& url, std::string& error);

// Waits for every opener started so far (tests; the end of a run).
void WaitForOpeners();

}  // namespace ym::app
