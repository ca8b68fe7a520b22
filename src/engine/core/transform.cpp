/*
 * Computes an object's place in the world from the local position, rotation and scale it stores,
 * and keeps the parent and sibling links. The getters walk the parent chain on every call, so a
 * moved parent shows in its children at the next read, at a cost that grows with depth. The world
 * setters convert through the parent and store local values. A child's siblings are its parent's
 * children_, a root's are the roots_ of its scene. SetParent relinks an object and then has the
 * world update its active state.
 */
#include <algorithm>

#include "engine/core/world.h"
#include "platform/game_object.h"

namespace ym {

// Each ancestor is multiplied in on the left, so a point passes through the nearest parent first
// and the root last.
Mat4 Transform::local_to_world() const {
    Mat4 m = math::TRS(local_position_, local_rotation_, local_scale_);
    for (const GameObject* p = parent_; p; p = p->transform_.parent_)
        m = math::TRS(p->transform_.local_position_, p->transform_.local_rotation_, p->transform_.local_scale_) * m;
    return m;
}

Mat4 Transform::world_to_local() const { return glm::inverse(local_to_world()); }

Vec3 Transform::position() const {
    if (!parent_) return local_position_;
    // The local position is a point in the parent's space, so the object's own rotation and scale
    // play no part.
    return Vec3(parent_->transform_.local_to_world() * Vec4(local_position_, 1.0f));
}

Quat Transform::rotation() const {
    Quat q = local_rotation_;
    for (const GameObject* p = parent_; p; p = p->transform_.parent_) q = p->transform_.local_rotation_ * q;
    // Products of many quaternions drift from unit length, so the result is normalized at the end.
    return math::Normalize(q);
}

// Multiplies the scales axis by axis and leaves out rotations, so under a rotated parent with
// uneven scale it only approximates the real size.
Vec3 Transform::lossy_scale() const {
    Vec3 s = local_scale_;
    for (const GameObject* p = parent_; p; p = p->transform_.parent_) s *= p->transform_.local_scale_;
    return s;
}

void Transform::set_position(const Vec3& p) {
    Touch();
    if (!parent_) {
        local_position_ = p;
        return;
    }
    local_position_ = Vec3(parent_->transform_.world_to_local() * Vec4(p, 1.0f));
}

void Transform::set_rotation(const Quat& r) {
    Touch();
    if (!parent_) {
        local_rotation_ = math::Normalize(r);
        return;
    }
    // Solves parent * local = r for local. With the parent at 90 degrees and r at 120 about the
    // same axis, 30 is stored.
    local_rotation_ = math::Normalize(glm::inverse(parent_->transform_.rotation()) * r);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& r) {
    set_position(p);
    set_rotation(r);
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(local_to_world() * Vec4(p, 1.0f)); }

Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(world_to_local() * Vec4(p, 1.0f)); }

void Transform::Translate(const Vec3& delta, Space space) {
    if (space == Space::Self)
        set_position(position() + TransformDirection(delta));
    else
        set_position(position() + delta);
}

void Transform::Rotate(const Vec3& euler_degrees, Space space) {
    Quat r = math::Euler(euler_degrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        set_local_rotation(local_rotation_ * r);
    else
        set_rotation(r * rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 dir = target - position();
    // A target at the object's own position gives no direction. Below a distance of about 1e-6 the
    // rotation stays as it was.
    if (glm::dot(dir, dir) < 1e-12f) return;
    set_rotation(math::LookRotation(dir, up));
}

Transform* Transform::parent() const { return parent_ ? &parent_->transform_ : nullptr; }

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= child_count()) return nullptr;
    return &children_[index]->transform_;
}

// Takes the first living child that matches each name, inactive ones included, and does not go
// back: with two children named A, "A/B" looks for B under the first alone.
Transform* Transform::Find(const std::string& path) const {
    const Transform* at = this;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (GameObject* child : at->children_)
            if (child->alive() && child->name() == part) {
                next = &child->transform_;
                break;
            }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(at);
}

int Transform::sibling_index() const {
    const std::vector<GameObject*>* list = nullptr;
    if (parent_)
        list = &parent_->transform_.children_;
    else if (owner_->scene_)
        list = &owner_->scene_->roots_;
    if (!list) return 0;
    auto it = std::find(list->begin(), list->end(), owner_);
    return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
    std::vector<GameObject*>* list = nullptr;
    if (parent_)
        list = &parent_->transform_.children_;
    else if (owner_->scene_)
        list = &owner_->scene_->roots_;
    if (!list) return;
    // Taken out first, so index counts places without the object: moving A to 2 in [A, B, C]
    // leaves [B, C] and then gives [B, C, A]. An index past the end means last, a negative one
    // first.
    std::erase(*list, owner_);
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, owner_);
}

// A transform counts as a child of itself, so SetParent refuses the object itself and its
// descendants with one test.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == &other) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = &t->parent_->transform_;
    return *t;
}

void Transform::SetParent(Transform* new_parent, bool world_position_stays) {
    GameObject* np = new_parent ? &new_parent->gameObject() : nullptr;
    if (np == parent_) return;
    if (new_parent && new_parent->IsChildOf(*this)) return;  // would make a cycle
    // Read while the old parent is still linked; afterwards these would describe the new place.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossy_scale();

    World& world = owner_->world();
    // Out of the old place.
    if (parent_)
        std::erase(parent_->transform_.children_, owner_);
    else if (owner_->scene_)
        std::erase(owner_->scene_->roots_, owner_);

    parent_ = np;
    Touch();
    if (np) {
        np->transform_.children_.push_back(owner_);
        // The new parent may be in another scene, and then the whole subtree changes its scene
        // with it.
        if (owner_->scene_ != np->scene_) world.MoveToScene(owner_, np->scene_);
    } else {
        // Without a parent the object becomes a root of its own scene, or of the active scene if
        // it had none.
        Scene* s = owner_->scene_ ? owner_->scene_ : world.active_scene();
        if (s) s->roots_.push_back(owner_);
        owner_->scene_ = s;
    }

    if (world_position_stays) {
        // The setters convert through parent_, so they must run after the new link is made.
        set_position(wp);
        set_rotation(wr);
        if (np) {
            Vec3 ps = np->transform_.lossy_scale();
            // World scale 2 under a parent of scale 4 stores 0.5. On an axis where the parent's
            // scale is 0 the world scale is stored undivided.
            local_scale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                ps.z != 0 ? ws.z / ps.z : ws.z);
        } else {
            local_scale_ = ws;
        }
    }
    // A new parent can switch the object on or off. This comes last, so callbacks see the finished
    // links and placement.
    world.OnActiveChanged(owner_);
}

}  // namespace ym
