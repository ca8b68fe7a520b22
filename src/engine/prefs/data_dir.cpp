/*
 * Picks the per-user directory from an explicit choice or the environment, and creates it on
 * request. Resolving only builds a path and leaves the disk alone; an empty path means no source
 * applied, which EnsureDataDir logs and reports as failure.
 */
#include "engine/prefs/data_dir.h"

#include <cstdlib>
#include <system_error>

#include "platform/debug.h"

namespace ym {
namespace {

constexpr std::string_view kAppDir = "yardmaster";

bool IsSet(const char* value) { return value && *value; }

}  // namespace

std::filesystem::path ResolveDataDir(std::string_view explicit_dir, const char* xdg_data_home,
                                     const char* home) {
    if (!explicit_dir.empty()) return std::filesystem::path(explicit_dir);
    // Relative XDG values are invalid by the base-directory rules and ignored.
    if (IsSet(xdg_data_home) && std::filesystem::path(xdg_data_home).is_absolute()) {
        return std::filesystem::path(xdg_data_home) / kAppDir;
    }
    // A relative XDG value also ends up here: "data" with HOME "/home/u" gives
    // "/home/u/.local/share/yardmaster".
    if (IsSet(home)) return std::filesystem::path(home) / ".local" / "share" / kAppDir;
    return {};
}

std::filesystem::path ResolveDataDir(std::string_view explicit_dir) {
    return ResolveDataDir(explicit_dir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

bool EnsureDataDir(const std::filesystem::path& dir) {
    if (dir.empty()) {
        Debug::Log("Prefs: no data directory (HOME is not set and no --data-dir given)");
        return false;
    }
    // With an error_code, a failed creation is reported here instead of thrown; a directory that
    // already exists is no error.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        Debug::Log("Prefs: cannot create data directory \"" + dir.string() + "\"" +
                   (ec ? " (" + ec.message() + ")" : std::string(" (not a directory)")));
        return false;
    }
    return true;
}

}  // namespace ym
