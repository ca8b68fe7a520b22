#include "engine/render/gl/still_batcher.h"

#include <cmath>

namespace ym::gl {

void StillBatcher::Update(const std::vector<Part>& parts, std::vector<bool>& merged,
                          std::vector<const Batch*>& batches) {
    ++frame_;
    merged.assign(parts.size(), false);
    batches.clear();
    // Which objects stand still: the same mesh where it stood last frame.
    std::map<Key, std::vector<size_t>> groups;
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part& p = parts[i];
        auto [it, fresh] = seen_.try_emplace(p.owner, Seen{p.mesh.get(), p.model, frame_, frame_});
        Seen& s = it->second;
        if (!fresh && s.frame != frame_) {
            // Moved, or another object where a freed one lived: still from now on.
            if (s.mesh != p.mesh.get() || s.model != p.model) s.still_since = frame_;
            s.mesh = p.mesh.get();
            s.model = p.model;
            s.frame = frame_;
        }
        if (frame_ - s.still_since < kSettleFrames || p.radius > kLargest || p.mesh->submeshes.size() != 1) continue;
        const Vec3 at(p.model[3]);
        groups[{static_cast<int>(std::floor(at.x / kPatch)), static_cast<int>(std::floor(at.z / kPatch)), p.material,
                p.casts_shadow}]
            .push_back(i);
    }
    for (auto it = seen_.begin(); it != seen_.end();)
        it = it->second.frame != frame_ ? seen_.erase(it) : std::next(it);

    for (auto& [key, members] : groups) {
        if (members.size() < 2) continue;
        Patch& patch = patches_[key];
        patch.frame = frame_;
        bool same = patch.batch.mesh && patch.members.size() == members.size();
        for (size_t k = 0; same && k < members.size(); ++k) {
            const Part& p = parts[members[k]];
            same = patch.members[k] == std::pair{p.owner, p.mesh.get()} && patch.models[k] == p.model;
        }
        if (!same) {
            std::vector<CombineInstance> pieces;
            patch.members.clear();
            patch.models.clear();
            for (size_t i : members) {
                const Part& p = parts[i];
                pieces.push_back({p.mesh, p.model});
                patch.members.emplace_back(p.owner, p.mesh.get());
                patch.models.push_back(p.model);
            }
            patch.batch = Batch{CombineMeshes(pieces, true), std::get<2>(key), std::get<3>(key)};
        }
        for (size_t i : members) merged[i] = true;
        batches.push_back(&patch.batch);
    }
    for (auto it = patches_.begin(); it != patches_.end();)
        it = it->second.frame != frame_ ? patches_.erase(it) : std::next(it);
}

}  // namespace ym::gl
