#include "platform/prefs_store.h"

#include "engine/core/world.h"
#include "engine/prefs/memory_prefs_store.h"

namespace ym {

PrefsStore& PrefsStore::Of(World& world) {
    if (PrefsStore* installed = world.FindSystem<PrefsStore>()) return *installed;
    // Nothing installed (tests, tools): the world's own keys, gone with it.
    MemoryPrefsStore& own = world.GetSystem<MemoryPrefsStore>();
    world.Install<PrefsStore>(own);
    return own;
}

}  // namespace ym
