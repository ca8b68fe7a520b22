#include "engine/prefs/browser_storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace ym {

bool SyncBrowserStorage() {
#ifdef __EMSCRIPTEN__
    // The copy runs after this returns; its failure shows on the next call.
    return EM_ASM_INT({
        if (Module.ymSyncSaves) Module.ymSyncSaves();
        return Module.ymSavesFailed ? 0 : 1;
    }) != 0;
#else
    return true;
#endif
}

}  // namespace ym
