#pragma once
// Bullet's raycast vehicle on a Rigidbody's chassis, with wheel rays that see
// only solid colliders (not triggers, not the vehicle itself), and everything
// the wheels do relative to the ground they stand on: suspension damping,
// tyre friction, wheel spin and the parking hold. It acts at the start of each
// physics step, before the solver, so its impulses and gravity are integrated
// together and the body's velocity between steps is the one it moves with.
//
// Each tyre holds what its load allows, no more: driving, braking and
// cornering share one budget of frictionSlip times the wheel's load, and a
// wheel braked beyond it locks and slides. A moving platform (a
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
    // hold): it stays where it stands on that ground, up to the tyres' grip.
    // `keep`: the share of its velocity the body keeps through its drag in the coming step.
    void SetHold(bool hold, btScalar keep) {
        if (!hold) anchored_ = false;
        hold_ = hold;
        keep_ = keep;
    }
    // Whether, since the vehicle last acted, something other than its own
    // step changed its motion (code setting its velocity, a push): that ends a hold.
    bool Disturbed() const { return disturbed_; }
    // Whether, in the last step, the tyres' grip could hold the vehicle still
    // against the pull of gravity along the ground (false in the air).
    bool TyresCanHold() const { return tyres_can_hold_; }
    // Whether the hold kept the vehicle in its place on the ground in the last step.
    bool Held() const { return anchored_; }

    void updateVehicle(btScalar step) override;
    void OnObjectRemoved(const btCollisionObject& object) override { raycaster.Forget(object); }

private:
    static btVehicleTuning TuningOf(const VehicleTuning& tuning);
    // The chassis' velocity at a point minus the wheel's ground there.
    btVector3 RelativeVelocity(int wheel, const btVector3& point) const;
    void MeasureAfterTheGroundsMove(int wheel, btScalar step);
    void SuspensionRelativeToGround(int wheel);
    // The tyre forces of every wheel on the ground, each within its own grip.
    void Friction(btScalar step);
    // Whether the grip of the wheels on the ground could keep the vehicle still there.
    bool GripHolds() const;
    // False when the vehicle has slid off its place and is no longer held.
    bool Hold(btScalar step);

    VehicleTuning tuning_;
    bool hold_ = false;
    btScalar keep_ = 1;
    bool tyres_can_hold_ = false;
    // The velocity the chassis would start the next step with if only this
    // step's gravity acted on it after the vehicle (before that step's drag).
    btVector3 expected_{0, 0, 0};
    bool has_expected_ = false;
    bool disturbed_ = false;
    std::vector<bool> locked_;  // wheels locked by their brake in the last step: they do not turn
    struct Push {
        btVector3 along{0, 0, 0}, side{0, 0, 0};  // impulses on the chassis at the tyre
    };
    std::vector<Push> pushes_;  // scratch
    // Where the held chassis stands on its ground: its centre of mass in the
    // frame of the object under the first wheel in contact (compared, never dereferenced).
    const btCollisionObject* anchor_object_ = nullptr;
    btVector3 anchor_{0, 0, 0};
    btVector3 carried_{0, 0, 0};  // the ground's velocity, smoothed, while held
    bool anchored_ = false;
};

}  // namespace ym::detail
