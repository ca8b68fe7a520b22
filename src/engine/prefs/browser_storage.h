#pragma once
// In the browser the saves folder lives in memory and is copied to the page's
// persistent storage by the page's script (tools/web/pre.js). Elsewhere files
// are written through and there is nothing to copy.
namespace ym {

// Asks for the saves folder to be copied to persistent storage; false when a
// copy so far has failed (the store then counts as not saving).
bool SyncBrowserStorage();

}  // namespace ym
