/*
 * Turns a clip's name into shared samples: memory first, then path resolution and WAV decoding on
 * a miss.
 */
#include "engine/audio/clip_cache.h"

#include "engine/scene/content_path.h"

namespace ym {

std::shared_ptr<const AudioClipData> ClipCache::Get(const std::string& name, std::string& reason) {
    // A hit leaves `reason` untouched.
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    if (name.empty()) {
        reason = "no clip given";
        return nullptr;
    }
    std::string full;
    if (!ResolveContentFile(content_dir_, name, full, reason)) return nullptr;
    std::shared_ptr<const AudioClipData> clip = LoadWavClip(full, reason);
    // The key is the name as given, so two spellings of one path decode twice.
    if (clip) clips_.emplace(name, clip);
    return clip;
}

}  // namespace ym
