#pragma once
// Bullet's raycast vehicle on a Rigidbody's chassis, with wheel rays that see
// only solid colliders (not triggers, not the vehicle itself), and everything
// the wheels do relative to the ground they stand on: suspension damping,
// tyre friction, wheel spin and the parking hold. A moving platform (a
// kinematic body, or a collider moved by code) is a road like any other, and
// a vehicle carried by a moving parent counts the ground relative to that carry.
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/physics_records.h"
#include "platform/drive.h"

namespace ym::detail {

// The ground under one wheel, from the last cast. `object` is compared, never
// dereferenced; `body` is a live rigid body or nullptr: the physics world
// clears it (OnObjectRemoved) before the body is freed.
struct WheelGround {
    const btCollisionObject* object = nullptr;
    btRigidBody* body = nullptr;  // a dynamic or kinematic ground
    btRigidBody* tyres = nullptr;  // what the tyre friction works against: `body` or a stand-in
    // The ground's motion relative to the chassis' carrier: what the wheel works against.
    btVector3 linear{0, 0, 0};   // at `point`
    btVector3 angular{0, 0, 0};
    btVector3 point{0, 0, 0};
};

class WheelRaycaster final : public btVehicleRaycaster {
public:
    WheelRaycaster(btDynamicsWorld& world, const btCollisionObject& self) : world_(world), self_(self) {}
    // Casts for one wheel: the hit lands in that wheel's ground.
    void Cast(int wheel) { wheel_ = wheel; }
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
    void Resize(int wheels);
    WheelGround& ground(int wheel) { return grounds_[wheel]; }
    const WheelGround& ground(int wheel) const { return grounds_[wheel]; }
    btRigidBody& proxy(int wheel) { return *proxies_[wheel]; }
    void Forget(const btCollisionObject& object);

private:
    btDynamicsWorld& world_;
    const btCollisionObject& self_;
    int wheel_ = 0;
    std::vector<WheelGround> grounds_;
    // Massless stand-ins that Bullet's tyre friction works against when the
    // ground is scenery or the chassis is carried: they move as the ground does.
    std::vector<std::unique_ptr<btRigidBody>> proxies_;
};

struct RaycasterHolder {
    RaycasterHolder(btDynamicsWorld& world, const btCollisionObject& self) : raycaster(world, self) {}
    WheelRaycaster raycaster;
};

class DriveVehicle final : private RaycasterHolder, public btRaycastVehicle, public GroundWatcher {
public:
    // `points`: the wheels' suspension points in the chassis body's frame, one per tuning wheel.
    DriveVehicle(btDynamicsWorld& world, btRigidBody& chassis, const VehicleTuning& tuning,
                 const std::vector<Vec3>& points);
    // Whether it was built from this tuning with the wheels at these points.
    bool BuiltFrom(const VehicleTuning& tuning, const Vec3* points, size_t count) const;

    // Mean velocity of the ground under the wheels that touch it, from the last
    // step, relative to what carries the chassis (zero when nothing does).
    btVector3 GroundVelocity() const;
    // Hold the chassis still on its ground in the coming steps (the parking
    // hold), up to the tyres' grip. `keep`: the share of its velocity the body
    // keeps through its drag in one step.
    void SetHold(bool hold, btScalar keep) { hold_ = hold, keep_ = keep; }

    void updateVehicle(btScalar step) override;
    void OnObjectRemoved(const btCollisionObject& object) override { raycaster.Forget(object); }

private:
    static btVehicleTuning TuningOf(const VehicleTuning& tuning);
    // The chassis' velocity at a point minus the wheel's ground there.
    btVector3 RelativeVelocity(int wheel, const btVector3& point) const;
    void SuspensionRelativeToGround(int wheel);
    void Hold(btScalar step);

    VehicleTuning tuning_;
    bool hold_ = false;
    btScalar keep_ = 1.0f;
};

}  // namespace ym::detail
