#pragma once
// Where the game keeps its per-user files (the save store among them).
#include <filesystem>
#include <string_view>

namespace ym {

// An explicit directory (--data-dir) wins; else $XDG_DATA_HOME/yardmaster when
// that is an absolute path; else $HOME/.local/share/yardmaster. Empty when none
// applies. Null or empty environment values count as unset.
std::filesystem::path ResolveDataDir(std::string_view explicit_dir, const char* xdg_data_home,
                                     const char* home);

// The same, reading XDG_DATA_HOME and HOME from the environment.
std::filesystem::path ResolveDataDir(std::string_view explicit_dir = {});

// Creates `dir` and its parents when missing. Logs and returns false when it
// cannot be created or is not a directory.
bool EnsureDataDir(const std::filesystem::path& dir);

}  // namespace ym
