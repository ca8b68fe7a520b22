#pragma once
// In the browser the saves folder lives in memory and is copied to the page's
// persistent storage by the page's script (tools/web/pre.js). Elsewhere files
// are written through and there is nothing to copy.
#include <functional>
#include <string>

namespace ym {

// Asks for the saves folder to be copied to persistent storage; false when the
// last copy that finished failed, or the stored saves could not be read in (the
// store then counts as not saving).
bool SyncBrowserStorage();

// A copy runs after SyncBrowserStorage returned; how it ended comes back through
// here, at once (the page's script calls it), to the listener set last. `why`:
// the browser's reason when it refused the copy.
void ReportBrowserStorageCopy(bool ok, const std::string& why);
// `owner` marks the listener, so that only its owner takes it away again.
void SetBrowserStorageListener(const void* owner, std::function<void(bool ok, const std::string& why)> listener);
void ClearBrowserStorageListener(const void* owner);

}  // namespace ym
