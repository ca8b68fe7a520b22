#pragma once
// Merges the draws of objects that stand still relative to the root of their
// hierarchy into one mesh per root, patch and material, drawn with the root's
// transform (parts of plain colours share one material, their colours baked
// into the merged mesh's vertex colours): a level's many small static parts (stripes, dashes, posts, walls)
// cost a few draw calls while each patch of ground can still be culled on its
// own, and a vehicle's body parts one draw each however it drives. An object
// joins once it has stood still so for kSettleFrames frames in a row, and
// leaves (drawn by itself, the rest merged again) the frame it moves.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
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
    // Parts of a smaller bounding radius (metres) are left out of a batch's
    // far mesh, drawn where each of them would be under a pixel or two anyway.
    static constexpr float kFarDetail = 0.5f;

    // One draw of this frame, as the batcher sees it.
    struct Part {
        const void* owner;  // the object drawing it
        const void* root;   // the root of its hierarchy
        std::shared_ptr<const Mesh> mesh;
        Mat4 model;
        Mat4 root_model;
        const void* material;
        bool casts_shadow;
        float radius;  // of its bounding sphere, world units
        // A plain-coloured part's colour (linear RGBA), baked into the merged
        // mesh (times the mesh's own vertex colours where `tint_vertex_colours`);
        // such parts name the shared vertex-colour material as `material`.
        std::optional<Vec4> tint;
        bool tint_vertex_colours = false;
    };
    struct Batch {
        std::shared_ptr<const Mesh> mesh;  // in the root's space
        // Without the parts under kFarDetail: none when it would equal `mesh`,
        // an empty mesh when every part is that small.
        std::shared_ptr<const Mesh> far_mesh;
        Mat4 model;                        // the root's, this frame
        const void* material;
        bool casts_shadow;
    };

    // Marks in `merged` the parts a batch draws and fills `batches` with the
    // batches to draw instead; a patch is merged again only when its parts changed.
    void Update(const std::vector<Part>& parts, std::vector<bool>& merged, std::vector<const Batch*>& batches);

private:
    struct Seen {
        const Mesh* mesh;
        Mat4 relative;  // to its root
        long still_since;  // the frame it last moved (or first showed)
        long frame;        // the frame it was last seen
    };
    // Root (none: the world), patch x and z in the root's space, material, casts shadow.
    using Key = std::tuple<const void*, int, int, const void*, bool>;
    struct Patch {
        std::vector<std::pair<const void*, const Mesh*>> members;
        std::vector<Vec4> tints;
        std::vector<Mat4> models;
        Batch batch;
        long frame = 0;
    };
    // Whether a root stands still: from its first frame until it moves, then
    // again once it has stood still for kSettleFrames frames (tracked once per frame).
    bool RootStill(const void* root, const Mat4& model);

    std::unordered_map<const void*, Seen> seen_;
    std::unordered_map<const void*, Seen> roots_;  // `relative` holds the root's own transform
    std::vector<Mat4> relative_;  // by part, this frame
    std::map<Key, Patch> patches_;
    long frame_ = 0;
};

}  // namespace ym::gl
