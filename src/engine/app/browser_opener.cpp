// In the browser an address opens in a new tab of the page's own browser.
// The caller has already checked that it is http(s); it reaches the page's
// script as a string argument, never as code.
#include <emscripten.h>

#include "engine/app/desktop_opener.h"

namespace ym::app {

bool OpenWithDesktop(const std::string& url, std::string& error) {
    const int opened = EM_ASM_INT({ return window.open(UTF8ToString($0), "_blank", "noopener") ? 1 : 0; }, url.c_str());
    // noopener makes window.open answer null even when the tab opened.
    (void)opened;
    error.clear();
    return true;
}

void WaitForOpeners() {}

}  // namespace ym::app
