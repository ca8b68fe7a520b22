#include "engine/prefs/browser_storage.h"

#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace ym {
namespace {

struct Listener {
    const void* owner = nullptr;
    std::function<void(bool, const std::string&)> call;
};

Listener& Current() {
    static Listener listener;
    return listener;
}

}  // namespace

bool SyncBrowserStorage() {
#ifdef __EMSCRIPTEN__
    return EM_ASM_INT({
        if (Module.ymSyncSaves) Module.ymSyncSaves();
        return Module.ymSavesFailed ? 0 : 1;
    }) != 0;
#else
    return true;
#endif
}

void ReportBrowserStorageCopy(bool ok, const std::string& why) {
    // A copy of the call: the listener may take itself away while it runs.
    const auto call = Current().call;
    if (call) call(ok, why);
}

void SetBrowserStorageListener(const void* owner, std::function<void(bool ok, const std::string& why)> listener) {
    Current() = {owner, std::move(listener)};
}

void ClearBrowserStorageListener(const void* owner) {
    if (Current().owner == owner) Current() = {};
}

}  // namespace ym

#ifdef __EMSCRIPTEN__
// For the page's script (Module.ccall), when a copy ended.
extern "C" EMSCRIPTEN_KEEPALIVE void ym_browser_storage_copied(int ok, const char* why) {
    ym::ReportBrowserStorageCopy(ok != 0, why);
}
#endif
