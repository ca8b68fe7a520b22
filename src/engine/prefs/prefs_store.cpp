#include "platform/prefs_store.h"

#include "engine/prefs/memory_prefs_store.h"

namespace ym {
namespace {

PrefsStore* installed = nullptr;  // not owned

}  // namespace

PrefsStore& PrefsStore::Current() {
    if (installed) return *installed;
    static MemoryPrefsStore fallback;
    return fallback;
}

void PrefsStore::Install(PrefsStore* store) { installed = store; }

}  // namespace ym
