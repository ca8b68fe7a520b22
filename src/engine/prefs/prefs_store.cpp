#include "platform/prefs_store.h"

#include "engine/core/world.h"
#include "engine/prefs/memory_prefs_store.h"

namespace ym {
namespace {

PrefsStore* installed = nullptr;  // not owned

// A world's saved keys while no store is installed (tests, tools).
struct FallbackPrefs {
    MemoryPrefsStore store;
};

}  // namespace

PrefsStore& PrefsStore::Current() {
    if (installed) return *installed;
    if (World* w = World::Current()) return w->GetSystem<FallbackPrefs>().store;
    static MemoryPrefsStore outside_any_world;
    return outside_any_world;
}

void PrefsStore::Install(PrefsStore* store) { installed = store; }

void PrefsStore::Uninstall(const PrefsStore* store) {
    if (installed == store) installed = nullptr;
}

}  // namespace ym
