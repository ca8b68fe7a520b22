/*
 * Carries Rigidbody calls over to the Bullet body that the world's PhysicsWorld keeps for the
 * component. The velocity setters store the value in the component as well, and the getters return
 * that copy while there is no Bullet body. Forces and torques need a body and are dropped without
 * one, except AddForce's Impulse and VelocityChange, which go through set_velocity. Position and
 * rotation live in the transform, from which PhysicsWorld updates Bullet at its next sync.
 */
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_log.h"
#include "engine/physics/physics_world.h"
#include "platform/debug.h"
#include "platform/registry.h"

namespace ym {

namespace {
// Said once per world, not once per process.
struct NoPhysicsWarned {
    bool warned = false;
};
}  // namespace

void WarnNoPhysicsWorld(const Component& c) {
    // A reference into the world's own system, so setting it below silences later calls for any
    // component of that world.
    bool& warned = c.world().GetSystem<NoPhysicsWarned>().warned;
    if (warned) return;
    warned = true;
    Debug::Log(std::string(c.type_name()) + " on '" + c.gameObject().name() +
               "' is not simulated: this world has no PhysicsWorld");
}

namespace {
PhysicsWorld* PhysicsOf(const Component& c) { return PhysicsWorld::Find(c.world()); }

btRigidBody* Body(Rigidbody& rb) {
    PhysicsWorld* pw = PhysicsOf(rb);
    return pw ? pw->BulletBody(rb) : nullptr;
}
// The cast is needed because BulletBody may build the body on demand: even a const getter such as
// velocity() can change the physics world.
const btRigidBody* Body(const Rigidbody& rb) { return Body(const_cast<Rigidbody&>(rb)); }
}  // namespace

Rigidbody::~Rigidbody() {
    // Without a record there is nothing to cut loose, and the lookup of the physics world is
    // skipped.
    if (record_)
        if (PhysicsWorld* pw = PhysicsOf(*this)) pw->OnBodyGone(*this);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* pw = PhysicsOf(*this))
        pw->OnBodyEnabled(*this);
    else
        WarnNoPhysicsWorld(*this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* pw = PhysicsOf(*this)) pw->OnBodyDisabled(*this);
}

Vec3 Rigidbody::velocity() const {
    const btRigidBody* b = Body(*this);
    return b ? ToVec(b->getLinearVelocity()) : velocity_;
}

void Rigidbody::set_velocity(const Vec3& v) {
    if (isKinematic) return;
    velocity_ = v;
    if (btRigidBody* b = Body(*this)) b->setLinearVelocity(ToBt(v));
}

Vec3 Rigidbody::angular_velocity() const {
    const btRigidBody* b = Body(*this);
    return b ? ToVec(b->getAngularVelocity()) * math::kRad2Deg : angular_velocity_;
}

void Rigidbody::set_angular_velocity(const Vec3& w) {
    if (isKinematic) return;
    angular_velocity_ = w;
    // The component speaks degrees per second and Bullet radians: 180 goes in as about 3.14, and
    // the getter converts back.
    if (btRigidBody* b = Body(*this)) b->setAngularVelocity(ToBt(w * math::kDeg2Rad));
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (isKinematic) return;
    btRigidBody* b = Body(*this);
    // The floor keeps the Impulse case from dividing by a zero mass.
    float m = std::max(mass, 1e-4f);
    switch (mode) {
        case ForceMode::Force:
            if (b) b->applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass when it steps, so multiplying first cancels it: mass 2
            // and acceleration 3 need a force of 6.
            if (b) b->applyCentralForce(ToBt(force * m));
            break;
        case ForceMode::Impulse:
            // Changes the velocity at once instead of waiting for the step; an impulse of 10 on
            // mass 2 adds 5.
            set_velocity(velocity() + force / m);
            break;
        case ForceMode::VelocityChange:
            set_velocity(velocity() + force);
            break;
    }
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (isKinematic) return;
    btRigidBody* b = Body(*this);
    if (!b) return;
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: b->applyTorque(t); break;
        // Inverting the inverse inertia gives the world-space inertia, which turns an angular
        // acceleration into the torque that causes it.
        case ForceMode::Acceleration: b->applyTorque(b->getInvInertiaTensorWorld().inverse() * t); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t); break;
    }
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& world_point, ForceMode mode) {
    if (isKinematic) return;
    btRigidBody* b = Body(*this);
    if (!b) return;
    // Bullet takes the lever arm from the centre of mass, not a world point. A zero arm pushes
    // without spin.
    btVector3 rel = ToBt(world_point) - b->getCenterOfMassPosition();
    float m = std::max(mass, 1e-4f);
    switch (mode) {
        case ForceMode::Force: b->applyForce(ToBt(force), rel); break;
        case ForceMode::Acceleration: b->applyForce(ToBt(force * m), rel); break;
        case ForceMode::Impulse: b->applyImpulse(ToBt(force), rel); break;
        // The mass factor makes the linear velocity change by exactly force; the spin still
        // depends on the arm and the inertia.
        case ForceMode::VelocityChange: b->applyImpulse(ToBt(force * m), rel); break;
    }
}

void Rigidbody::MovePosition(const Vec3& position) { transform().set_position(position); }

void Rigidbody::MoveRotation(const Quat& rotation) { transform().set_rotation(rotation); }

Vec3 Rigidbody::position() const { return transform().position(); }

Quat Rigidbody::rotation() const { return transform().rotation(); }

Vec3 Rigidbody::interpolated_position() const {
    PhysicsWorld* pw = PhysicsOf(*this);
    // With no physics world there are no steps to blend between, so the current transform is the
    // answer.
    return pw ? pw->InterpolatedPose(*this).position : position();
}

Quat Rigidbody::interpolated_rotation() const {
    PhysicsWorld* pw = PhysicsOf(*this);
    return pw ? pw->InterpolatedPose(*this).rotation : rotation();
}

}  // namespace ym

// Only the settings are registered; the stored velocities are not.
YM_REGISTER(ym::Rigidbody, [](auto& t) {
    using ym::Rigidbody;
    t.Field("mass", &Rigidbody::mass);
    t.Field("drag", &Rigidbody::drag);
    t.Field("angularDrag", &Rigidbody::angularDrag);
    t.Field("useGravity", &Rigidbody::useGravity);
    t.Field("isKinematic", &Rigidbody::isKinematic);
    t.Field("constraints", &Rigidbody::constraints);
    t.Field("centerOfMass", &Rigidbody::centerOfMass);
});
