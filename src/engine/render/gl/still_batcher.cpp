#include "engine/render/gl/still_batcher.h"

#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>

namespace ym::gl {
namespace {

// Equal but for the rounding that composing and inverting a moving root's transforms leaves.
bool Same(const Mat4& a, const Mat4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::fabs(a[c][r] - b[c][r]) > 1e-4f) return false;
    return true;
}

// What a part bakes into a merged mesh, compared to see whether a patch changed:
// its colour, alpha standing for whether its mesh's own colours count; white
// for a part drawn with its own material.
Vec4 TintOf(const StillBatcher::Part& p) {
    return p.tint ? Vec4(Vec3(*p.tint), p.tint_vertex_colours ? 1.0f : 0.0f) : Vec4(1.0f);
}

// Each piece's colour into its vertices (pieces follow one another in `mesh`, in order).
void BakeTints(const std::vector<StillBatcher::Part>& parts, const std::vector<size_t>& members, Mesh& mesh) {
    const bool had_colours = mesh.colors.size() == mesh.vertices.size();
    if (!had_colours) mesh.colors.assign(mesh.vertices.size(), Vec4(1.0f));
    size_t at = 0;
    for (size_t i : members) {
        const StillBatcher::Part& p = parts[i];
        const size_t n = p.mesh->vertices.size();
        const Vec4 tint = p.tint.value_or(Vec4(1.0f));
        for (size_t v = at; v < at + n && v < mesh.colors.size(); ++v)
            mesh.colors[v] = (p.tint_vertex_colours && had_colours ? mesh.colors[v] : Vec4(1.0f)) * tint;
        at += n;
    }
}

}  // namespace

bool StillBatcher::RootStill(const void* root, const Mat4& model) {
    // Still from its first frame until it moves (a level's scenery never has to settle).
    auto [it, fresh] = roots_.try_emplace(root, Seen{nullptr, model, frame_ - kSettleFrames, frame_});
    Seen& s = it->second;
    if (!fresh && s.frame != frame_) {
        if (!Same(s.relative, model)) s.still_since = frame_;
        s.relative = model;
        s.frame = frame_;
    }
    return frame_ - s.still_since >= kSettleFrames;
}

void StillBatcher::Update(const std::vector<Part>& parts, std::vector<bool>& merged,
                          std::vector<const Batch*>& batches) {
    ++frame_;
    merged.assign(parts.size(), false);
    batches.clear();
    // Which objects stand still on their root: the same mesh where it stood last frame.
    std::map<Key, std::vector<size_t>> groups;
    relative_.resize(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part& p = parts[i];
        // An object at the top of its hierarchy, or under a root that stands
        // still, counts as a part of the world; one under a moving root (a
        // vehicle) as a part of that root.
        const bool top = p.owner == p.root || RootStill(p.root, p.root_model);
        const Mat4 relative = top ? p.model : glm::inverse(p.root_model) * p.model;
        relative_[i] = relative;
        auto [it, fresh] = seen_.try_emplace(p.owner, Seen{p.mesh.get(), relative, frame_, frame_});
        Seen& s = it->second;
        if (!fresh && s.frame != frame_) {
            // Moved, or another object where a freed one lived: still from now on.
            if (s.mesh != p.mesh.get() || !Same(s.relative, relative)) {
                s.still_since = frame_;
                s.relative = relative;
            }
            s.mesh = p.mesh.get();
            s.frame = frame_;
        }
        if (frame_ - s.still_since < kSettleFrames || p.radius > kLargest || p.mesh->submeshes.size() != 1) continue;
        // The world in patches of ground; a moving hierarchy in one piece.
        const Vec3 at = top ? Vec3(p.model[3]) : Vec3(0.0f);
        groups[{top ? nullptr : p.root, static_cast<int>(std::floor(at.x / kPatch)),
                static_cast<int>(std::floor(at.z / kPatch)), p.material, p.casts_shadow}]
            .push_back(i);
    }
    for (auto it = seen_.begin(); it != seen_.end();)
        it = it->second.frame != frame_ ? seen_.erase(it) : std::next(it);
    for (auto it = roots_.begin(); it != roots_.end();)
        it = it->second.frame != frame_ ? roots_.erase(it) : std::next(it);

    for (auto& [key, members] : groups) {
        if (members.size() < 2) continue;
        Patch& patch = patches_[key];
        patch.frame = frame_;
        bool same = patch.batch.mesh && patch.members.size() == members.size();
        for (size_t k = 0; same && k < members.size(); ++k) {
            const Part& p = parts[members[k]];
            same = patch.members[k] == std::pair{p.owner, p.mesh.get()} && Same(patch.models[k], relative_[members[k]]) &&
                   patch.tints[k] == TintOf(p);
        }
        if (!same) {
            std::vector<CombineInstance> pieces;
            patch.members.clear();
            patch.models.clear();
            patch.tints.clear();
            for (size_t i : members) {
                const Part& p = parts[i];
                pieces.push_back({p.mesh, relative_[i]});
                patch.members.emplace_back(p.owner, p.mesh.get());
                patch.models.push_back(relative_[i]);
                patch.tints.push_back(TintOf(p));
            }
            const bool tinted = parts[members.front()].tint.has_value();
            std::shared_ptr<Mesh> mesh = CombineMeshes(pieces, true);
            if (tinted) BakeTints(parts, members, *mesh);
            std::vector<size_t> large;
            std::vector<CombineInstance> large_pieces;
            for (size_t k = 0; k < members.size(); ++k)
                if (parts[members[k]].radius >= kFarDetail) {
                    large.push_back(members[k]);
                    large_pieces.push_back(pieces[k]);
                }
            std::shared_ptr<Mesh> far;
            if (large.empty()) {
                far = std::make_shared<Mesh>();
            } else if (large.size() < members.size()) {
                far = CombineMeshes(large_pieces, true);
                if (tinted) BakeTints(parts, large, *far);
            }
            patch.batch = Batch{std::move(mesh), std::move(far), Mat4(1.0f), std::get<3>(key), std::get<4>(key)};
        }
        const Part& first = parts[members.front()];
        patch.batch.model = std::get<0>(key) ? first.root_model : Mat4(1.0f);
        for (size_t i : members) merged[i] = true;
        batches.push_back(&patch.batch);
    }
    for (auto it = patches_.begin(); it != patches_.end();)
        it = it->second.frame != frame_ ? patches_.erase(it) : std::next(it);
}

}  // namespace ym::gl
