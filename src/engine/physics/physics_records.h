#pragma once
// What the physics world keeps per Rigidbody and per Collider, and the tag that
// every Bullet object carries in its user pointer to find its way back.
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/pose_watch.h"
#include "engine/physics/shape_factory.h"
#include "platform/physics.h"

namespace ym::detail {

// An action that keeps pointers to other Bullet objects between steps (a
// vehicle keeps the ground under each wheel) is told when one goes away,
// before it is freed.
class GroundWatcher {
public:
    virtual ~GroundWatcher() = default;
    virtual void OnObjectRemoved(const btCollisionObject& object) = 0;
};

// The rigid motion of `from` to `to` over `step` seconds: linear velocity of
// from's origin and angular velocity, world axes.
inline void MotionOf(const btTransform& from, const btTransform& to, float step, btVector3& linear, btVector3& angular) {
    linear = (to.getOrigin() - from.getOrigin()) / step;
    btQuaternion dq = to.getRotation() * from.getRotation().inverse();
    if (dq.w() < 0) dq = -dq;
    const btScalar angle = dq.getAngle();
    const btVector3 axis(dq.x(), dq.y(), dq.z());
    angular = axis.length2() > 1e-18f ? axis.normalized() * (angle / step) : btVector3(0, 0, 0);
}

enum class ProxyKind : uint8_t { Body, StaticSolid, Trigger };

struct ProxyTag {
    ProxyKind kind = ProxyKind::Body;
    BodyRecord* body = nullptr;          // the owning body (Body, and triggers on a body)
    ColliderRecord* collider = nullptr;  // StaticSolid and Trigger
};

struct ColliderRecord {
    // What the per-step poll reads comes first, in as few cache lines as can be.
    Collider* collider = nullptr;
    GameObject* owner = nullptr;   // the collider's object, kept here so the poll need not ask it
    BodyRecord* body = nullptr;    // nullptr: static
    bool needs_build = true;       // attachment changed or not yet in the simulation
    bool refused = false;          // cannot be simulated (logged); kept until the next change
    bool in_statics = false;       // on the world's list of static colliders
    bool shape_written = false;    // on the world's list of colliders to compare with what was built
    uint32_t id = 0;               // registration order; orders pairs and events
    ShapeDesc desc;                // as built
    PoseWatch watch;               // static: up to the root; attached: up to the body's object
    Vec3 scale{1, 1, 1};           // lossy scale as built
    std::unique_ptr<ShapeHolder> shape;
    // Own Bullet object: static solids and every trigger. Solids of a body live in its compound.
    std::unique_ptr<btCollisionObject> object;
    ProxyTag tag;
    int child_index = -1;          // in the body's compound
    btTransform local;             // collider frame in the body frame (attached colliders)
    // A static collider moved by code: its motion over the coming step (world
    // axes, m/s and rad/s about its origin), so what stands on it is carried.
    // Zero when it did not move.
    btVector3 motion_linear{0, 0, 0};
    btVector3 motion_angular{0, 0, 0};
    bool moving = false;
};

struct Pose {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
};

struct BodyRecord {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;  // a body with no solid collider
    ProxyTag tag;
    std::vector<ColliderRecord*> solids;    // in registration order
    std::vector<ColliderRecord*> triggers;
    std::vector<ColliderRecord*> by_child;  // compound child index -> collider
    // Shapes of colliders that left, still referenced by the compound until it is rebuilt.
    std::vector<std::unique_ptr<ShapeHolder>> retired;
    bool in_world = false;
    bool compound_dirty = true;
    // As applied to Bullet.
    float mass = 1.0f;
    bool kinematic = false;
    bool gravity = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vec3 center_of_mass{0, 0, 0};
    Vec3 scale{1, 1, 1};
    Vec3 com_offset{0, 0, 0};  // centre of mass in the object's frame, scaled
    int group = 0;
    PoseWatch watch;
    // Poses after the last two steps, for interpolation; `now` is the latest known.
    Pose previous, current, now;
    Vec3 pre_step_velocity{0, 0, 0};
    Vec3 pre_step_angular{0, 0, 0};
    // A dynamic body whose parent (or higher ancestor) moved: that move carries
    // it, at this velocity (world axes, m/s at the centre of mass, rad/s), and
    // Bullet simulates it relative to the carrier. Zero when nothing carries it.
    btVector3 carry_linear{0, 0, 0};
    btVector3 carry_angular{0, 0, 0};
    bool carried = false;
    std::unique_ptr<btActionInterface> action;
    GroundWatcher* watcher = nullptr;  // the action, when it keeps other objects between steps
};

}  // namespace ym::detail
