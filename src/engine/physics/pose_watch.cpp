/*
 * Walks an object's parent chain to record it link by link, and later to compare the links above
 * the first with the live hierarchy.
 */
#include "engine/physics/pose_watch.h"

namespace ym {

bool PoseWatch::ChangedAbove(const GameObject& second, const GameObject* stop) const {
    size_t i = 0;
    for (const GameObject* o = &second; o && o != stop; o = ParentOf(*o), ++i)
        if (i >= rest_.size() || !rest_[i].Same(*o, ParentOf(*o))) return true;
    // A chain that ends early also counts as changed, say two links walked where three were
    // stored.
    return i != rest_.size();
}

void PoseWatch::Snapshot(const GameObject& object, const GameObject* stop) {
    valid_ = true;
    if (!rest_.empty()) rest_.clear();
    if (&object == stop) {
        count_ = 0;
        return;
    }
    const GameObject* parent = ParentOf(object);
    first_ = Link::Of(object);
    count_ = 1;
    for (const GameObject* o = parent; o && o != stop; o = ParentOf(*o)) {
        rest_.push_back(Link::Of(*o));
        ++count_;
    }
}

}  // namespace ym
