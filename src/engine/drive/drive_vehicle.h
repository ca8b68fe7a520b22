#pragma once
// Bullet's raycast vehicle on a Rigidbody's chassis, with wheel rays that see
// only solid colliders (not triggers, not the vehicle itself) and friction
// against the body each wheel stands on, so a moving platform carries the vehicle.
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/drive.h"

namespace ym::detail {

// What a vehicle was built from; a change rebuilds it.
struct VehicleBuild {
    std::vector<WheelSetup> wheels;     // positions in the chassis body's frame
    float wheelRadius = 0.0f;
    float suspensionRestLength = 0.0f;
    float suspensionStiffness = 0.0f;
    float suspensionDamping = 0.0f;
    float suspensionCompression = 0.0f;
    float frictionSlip = 0.0f;
    float rollInfluence = 0.0f;
    float mass = 0.0f;
    bool operator==(const VehicleBuild& other) const;
};

class WheelRaycaster final : public btVehicleRaycaster {
public:
    WheelRaycaster(btDynamicsWorld& world, const btCollisionObject& self) : world_(world), self_(self) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
    void Clear() { hits_.clear(); }
    btRigidBody* hit(int wheel) const { return wheel < static_cast<int>(hits_.size()) ? hits_[wheel] : nullptr; }

private:
    btDynamicsWorld& world_;
    const btCollisionObject& self_;
    std::vector<btRigidBody*> hits_;  // one per wheel, in the order the wheels are cast
};

struct RaycasterHolder {
    RaycasterHolder(btDynamicsWorld& world, const btCollisionObject& self) : raycaster(world, self) {}
    WheelRaycaster raycaster;
};

class DriveVehicle final : private RaycasterHolder, public btRaycastVehicle {
public:
    DriveVehicle(btDynamicsWorld& world, btRigidBody& chassis, const VehicleBuild& build);
    const VehicleBuild& build() const { return build_; }
    // Mean velocity of the ground under the wheels that touch it, from the last step.
    btVector3 GroundVelocity() const;

    void updateVehicle(btScalar step) override;
    void updateFriction(btScalar step) override;

private:
    static btVehicleTuning TuningOf(const VehicleBuild& build);
    VehicleBuild build_;
};

}  // namespace ym::detail
