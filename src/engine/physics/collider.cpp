/*
 * Connects colliders to the PhysicsWorld of their world: life-cycle calls and shape changes are
 * passed on to it. The world is looked up on each call, and without one the calls do nothing,
 * except that OnEnable warns.
 */
#include "engine/physics/physics_log.h"
#include "engine/physics/physics_world.h"
#include "platform/game_object.h"

namespace ym {

Collider::~Collider() {
    if (PhysicsWorld* pw = PhysicsWorld::Find(world())) pw->OnColliderGone(*this);
}

void Collider::OnEnable() {
    if (PhysicsWorld* pw = PhysicsWorld::Find(world()))
        pw->OnColliderEnabled(*this);
    else
        WarnNoPhysicsWorld(*this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* pw = PhysicsWorld::Find(world())) pw->OnColliderDisabled(*this);
}

void Collider::OnDestroy() {
    if (PhysicsWorld* pw = PhysicsWorld::Find(world())) pw->OnColliderDestroyed(*this);
}

void detail::ShapeWritten(Collider& collider) {
    // Only a built collider has anything to compare; one not built yet is built from its values.
    if (!collider.record_) return;
    if (PhysicsWorld* pw = PhysicsWorld::Find(collider.world())) pw->OnShapeWritten(collider);
}

// A built record knows its body, or that it has none. Otherwise the search climbs from the
// collider's own object and takes the first living, enabled Rigidbody, passing over disabled ones.
Rigidbody* Collider::attached_rigidbody() const {
    if (record_ && !record_->needs_build) return record_->body ? record_->body->rb : nullptr;
    // Not simulated (yet): the body it would belong to.
    for (const Transform* t = &transform(); t; t = t->parent())
        for (auto& c : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()))
                if (rb->alive() && rb->enabled()) return rb;
    return nullptr;
}

Transform* Collision::transform() const { return gameObject ? &gameObject->transform() : nullptr; }

Transform* RaycastHit::transform() const {
    // The body wins over the collider: a ray that hits a child's box reports the transform of the
    // object with the Rigidbody.
    if (rigidbody) return &rigidbody->transform();
    return collider ? &collider->transform() : nullptr;
}

}  // namespace ym
