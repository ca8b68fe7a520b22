#pragma once
// Files that are read whole (scenes, prefabs, the build list, settings, input
// scripts) must be regular files of bounded size: a FIFO, a device or a
// directory in their place must not hang the start or grow without bound.
#include <cstddef>
#include <string>

namespace ym {

inline constexpr size_t kMaxContentFileBytes = 256u << 20;  // scenes, prefabs, the build list
inline constexpr size_t kMaxSettingsFileBytes = 1u << 20;
inline constexpr size_t kMaxScriptFileBytes = 16u << 20;

// Reads the whole file at `path` into `text`. False with a reason ("is a
// directory, not a file", "is larger than 1 MiB", ...) when it is missing,
// not a regular file, too large or unreadable. Never blocks on a FIFO.
bool ReadRegularFile(const std::string& path, size_t max_bytes, std::string& text, std::string& reason);

}  // namespace ym
