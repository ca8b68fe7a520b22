#pragma once
// The store a run of the game uses.
#include <memory>
#include <string_view>

#include "platform/prefs_store.h"

namespace ym {

inline constexpr std::string_view kPrefsFileName = "prefs.sqlite";

// The SQLite store "prefs.sqlite" in the data directory (`explicit_dir` when
// given, else the user's; created when missing). When no file store can be
// opened there the reason is logged once and an in-memory store stands in, so
// the game still runs; progress is then lost when it closes. Never null.
std::unique_ptr<PrefsStore> OpenPrefsStore(std::string_view explicit_dir = {});

}  // namespace ym
