#include "engine/prefs/open_prefs_store.h"

#include <system_error>

#include "engine/prefs/data_dir.h"
#include "engine/prefs/memory_prefs_store.h"
#include "engine/prefs/sqlite_prefs_store.h"
#include "platform/debug.h"

namespace ym {

std::unique_ptr<PrefsStore> OpenPrefsStore(std::string_view explicit_dir) {
    std::filesystem::path dir = ResolveDataDir(explicit_dir);
    if (!dir.empty()) {
        std::error_code ec;
        auto absolute = std::filesystem::absolute(dir, ec);
        if (!ec) dir = absolute;  // log lines then name a full path
    }
    if (!EnsureDataDir(dir)) {
        Debug::Log("Prefs: progress will not be saved this run; it is kept in memory until the game closes");
        return std::make_unique<MemoryPrefsStore>();
    }
    // A store that cannot be used has said why, and that progress stays in memory.
    if (auto store = SqlitePrefsStore::Open(dir / kPrefsFileName)) return store;
    return std::make_unique<MemoryPrefsStore>();
}

}  // namespace ym
