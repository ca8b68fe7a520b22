/*
 * Picks the content folder in falling order: the option, an installed folder holding a build list,
 * then the compiled-in default, which is returned unchecked.
 */
#include "engine/app/content_location.h"

#include <SDL.h>

#include <system_error>

#include "engine/scene/scene_format.h"

namespace fs = std::filesystem;

namespace ym::app {

std::string InstalledContentDir(const fs::path& program_dir) {
    // Folds ".." textually, without touching the disk: /opt/bin with ../share/yardmaster gives
    // /opt/share/yardmaster.
    const fs::path dir = (program_dir / YM_INSTALLED_CONTENT_DIR).lexically_normal();
    std::error_code ec;
    // With ec, a failed lookup counts as not installed instead of throwing.
    if (!fs::is_regular_file(dir / scene_format::kBuildListFile, ec)) return {};
    return dir.string();
}

std::string DefaultContentDir() {
    // Looked up once: the program does not move while it runs.
    static const std::string dir = [] {
        std::string found;
        if (char* base = SDL_GetBasePath()) {
            found = InstalledContentDir(base);
            // SDL hands over ownership of the string.
            SDL_free(base);
        }
        return found.empty() ? std::string(YM_DEFAULT_CONTENT_DIR) : found;
    }();
    return dir;
}

std::string ContentDir(const Options& options) {
    return options.content_dir.empty() ? DefaultContentDir() : options.content_dir;
}

}  // namespace ym::app
