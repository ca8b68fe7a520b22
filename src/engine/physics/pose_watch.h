#pragma once
// Notices when code has moved an object: a snapshot of the transforms' change
// counts and parents along the chain from an object up to (not including) a
// stop object. Comparing it costs two compares per level and no matrix
// products, so every collider can be checked in every step. The first link,
// all that a root object has, is kept inline.
#include <cstdint>
#include <vector>

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/physics.h"

namespace ym {

class PoseWatch {
public:
    // True when any local pose or parent on the chain differs from the snapshot.
    bool Changed(const GameObject& object, const GameObject* stop) const {
        if (!valid_) return true;
        if (&object == stop) return count_ != 0;
        if (count_ == 0) return true;
        const GameObject* parent = ParentOf(object);
        if (!first_.Same(object, parent)) return true;
        if (!parent || parent == stop) return count_ != 1;
        return ChangedAbove(*parent, stop);
    }
    // True when the object's own local pose or parent differs, not only an ancestor's.
    bool OwnChanged(const GameObject& object) const {
        return !valid_ || count_ == 0 || !first_.Same(object, ParentOf(object));
    }
    void Snapshot(const GameObject& object, const GameObject* stop);
    void Invalidate() { valid_ = false, count_ = 0, rest_.clear(); }

private:
    struct Link {
        const GameObject* object = nullptr;  // compared, never dereferenced
        const GameObject* parent = nullptr;
        uint32_t changes = 0;
        static Link Of(const GameObject& o) { return {&o, ParentOf(o), o.transform().change_count()}; }
        // Any write by code to the pose, the scale or the parent counts.
        bool Same(const GameObject& o, const GameObject* p) const {
            return object == &o && parent == p && changes == o.transform().change_count();
        }
    };
    static const GameObject* ParentOf(const GameObject& o) {
        const Transform* p = o.transform().parent();
        return p ? &p->gameObject() : nullptr;
    }
    bool ChangedAbove(const GameObject& second, const GameObject* stop) const;

    bool valid_ = false;
    uint32_t count_ = 0;
    Link first_;
    std::vector<Link> rest_;  // the links above the first
};

}  // namespace ym
