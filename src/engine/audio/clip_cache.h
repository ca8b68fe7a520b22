#pragma once
// Decoded sound clips of one content folder, by their path in it ("audio/Engine.wav").
// Each file is read and decoded once for every run that shares the cache:
// runs one after another (the autopilot sweep, a run a level) keep one, as they
// keep one content library. Clips are content, never state of a run, so a
// shared cache plays exactly what a fresh one would. A clip that cannot be
// read is not kept: every run tries it again and says why.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"

namespace ym {

class ClipCache {
public:
    explicit ClipCache(std::string content_dir) : content_dir_(std::move(content_dir)) {}
    ClipCache(const ClipCache&) = delete;
    ClipCache& operator=(const ClipCache&) = delete;

    // The decoded clip; nullptr with the reason when it cannot be found or read.
    std::shared_ptr<const AudioClipData> Get(const std::string& name, std::string& reason);
    size_t size() const { return clips_.size(); }

private:
    std::string content_dir_;
    std::map<std::string, std::shared_ptr<const AudioClipData>> clips_;
};

}  // namespace ym
