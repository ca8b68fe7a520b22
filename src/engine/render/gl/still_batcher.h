#pragma once
// Merges the draws of objects that stand still into one mesh per patch of
// ground and material, so that a level's many small static parts (stripes,
// dashes, posts, walls) cost a few draw calls, while each patch can still be
// culled on its own. An object joins its patch once it has stood still for
// kSettleFrames frames in a row, and leaves it (drawn by itself, the patch
// merged again without it) the frame it moves.
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/render.h"

namespace ym::gl {

class StillBatcher {
public:
    static constexpr float kPatch = 64.0f;    // metres on a side
    static constexpr float kLargest = 20.0f;  // a larger object is drawn (and culled) by itself
    // Long enough that traffic waiting at a crossing does not merge and part
    // again and again; a level's first half second, while its panel shows.
    static constexpr long kSettleFrames = 30;

    // One draw of this frame, as the batcher sees it.
    struct Part {
        const void* owner;  // the object drawing it
        std::shared_ptr<const Mesh> mesh;
        Mat4 model;
        const void* material;
        bool casts_shadow;
        float radius;  // of its bounding sphere, world units
    };
    struct Batch {
        std::shared_ptr<const Mesh> mesh;  // in world space
        const void* material;
        bool casts_shadow;
    };

    // Marks in `merged` the parts a batch draws and fills `batches` with the
    // batches to draw instead; a patch is merged again only when its parts changed.
    void Update(const std::vector<Part>& parts, std::vector<bool>& merged, std::vector<const Batch*>& batches);

private:
    struct Seen {
        const Mesh* mesh;
        Mat4 model;
        long still_since;  // the frame it last moved (or first showed)
        long frame;        // the frame it was last seen
    };
    using Key = std::tuple<int, int, const void*, bool>;  // patch x, patch z, material, casts shadow
    struct Patch {
        std::vector<std::pair<const void*, const Mesh*>> members;
        std::vector<Mat4> models;
        Batch batch;
        long frame = 0;
    };
    std::unordered_map<const void*, Seen> seen_;
    std::map<Key, Patch> patches_;
    long frame_ = 0;
};

}  // namespace ym::gl
