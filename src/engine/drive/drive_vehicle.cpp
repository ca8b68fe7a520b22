#include "engine/drive/drive_vehicle.h"

#include <algorithm>

#include "engine/physics/physics_world.h"
#include "engine/physics/ray_caster.h"

namespace ym::detail {

bool VehicleBuild::operator==(const VehicleBuild& o) const {
    if (wheels.size() != o.wheels.size()) return false;
    for (size_t i = 0; i < wheels.size(); ++i) {
        const WheelSetup &a = wheels[i], &b = o.wheels[i];
        if (a.position != b.position || a.radius != b.radius || a.steer != b.steer || a.drive != b.drive || a.handbrake != b.handbrake)
            return false;
    }
    return wheelRadius == o.wheelRadius && suspensionRestLength == o.suspensionRestLength &&
           suspensionStiffness == o.suspensionStiffness && suspensionDamping == o.suspensionDamping &&
           suspensionCompression == o.suspensionCompression && frictionSlip == o.frictionSlip &&
           rollInfluence == o.rollInfluence && mass == o.mass;
}

namespace {

class SolidRay final : public btCollisionWorld::ClosestRayResultCallback {
public:
    SolidRay(const btVector3& from, const btVector3& to, const btCollisionObject& self)
        : ClosestRayResultCallback(from, to), self_(self) {
        m_collisionFilterGroup = PhysicsWorld::kGroupQuery;
        m_collisionFilterMask = PhysicsWorld::kGroupDynamic | PhysicsWorld::kGroupKinematic | PhysicsWorld::kGroupStatic;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != &self_ && o->hasContactResponse() && ClosestRayResultCallback::needsCollision(proxy);
    }

private:
    const btCollisionObject& self_;
};

// What scenery (a collider without a body) is to a wheel: a body that never moves.
btRigidBody& FixedGround() {
    static btRigidBody fixed(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, nullptr));
    return fixed;
}

}  // namespace

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    SolidRay ray(from, to, self_);
    RayCaster::Cast(world_, from, to, ray);
    btRigidBody* ground = nullptr;
    if (ray.hasHit()) {
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
        result.m_distFraction = ray.m_closestHitFraction;
        ground = const_cast<btRigidBody*>(btRigidBody::upcast(ray.m_collisionObject));
        if (!ground) ground = &FixedGround();
    }
    hits_.push_back(ground);
    return ground;
}

btRaycastVehicle::btVehicleTuning DriveVehicle::TuningOf(const VehicleBuild& b) {
    btVehicleTuning t;
    t.m_suspensionStiffness = b.suspensionStiffness;
    t.m_suspensionCompression = b.suspensionCompression;
    t.m_suspensionDamping = b.suspensionDamping;
    t.m_maxSuspensionTravelCm = b.suspensionRestLength * 90.0f;
    t.m_frictionSlip = b.frictionSlip;
    t.m_maxSuspensionForce = std::max(b.mass, 1.0f) * 9.81f * 3.0f;
    return t;
}

DriveVehicle::DriveVehicle(btDynamicsWorld& world, btRigidBody& chassis, const VehicleBuild& build)
    : RaycasterHolder(world, chassis), btRaycastVehicle(TuningOf(build), &chassis, &raycaster), build_(build) {
    setCoordinateSystem(0, 1, 2);  // x right, y up, z forward
    const btVehicleTuning tuning = TuningOf(build);
    for (const WheelSetup& w : build.wheels) {
        btWheelInfo& info = addWheel(btVector3(w.position.x, w.position.y, w.position.z), btVector3(0, -1, 0),
                                     btVector3(-1, 0, 0), build.suspensionRestLength,
                                     w.radius > 0.0f ? w.radius : build.wheelRadius, tuning, w.steer);
        info.m_rollInfluence = build.rollInfluence;
    }
}

btVector3 DriveVehicle::GroundVelocity() const {
    btVector3 sum(0, 0, 0);
    int n = 0;
    for (int i = 0; i < getNumWheels(); ++i) {
        const btWheelInfo& w = m_wheelInfo[i];
        if (!w.m_raycastInfo.m_isInContact) continue;
        ++n;
        if (const btRigidBody* g = raycaster.hit(i))
            sum += g->getVelocityInLocalPoint(w.m_raycastInfo.m_contactPointWS - g->getCenterOfMassPosition());
    }
    return n ? sum / static_cast<btScalar>(n) : sum;
}

void DriveVehicle::updateVehicle(btScalar step) {
    raycaster.Clear();
    btRaycastVehicle::updateVehicle(step);
}

void DriveVehicle::updateFriction(btScalar step) {
    // Bullet takes every wheel's ground as fixed; give it the body the wheel stands on.
    for (int i = 0; i < getNumWheels(); ++i) {
        btWheelInfo& w = m_wheelInfo[i];
        if (w.m_raycastInfo.m_isInContact)
            if (btRigidBody* ground = raycaster.hit(i)) w.m_raycastInfo.m_groundObject = ground;
    }
    btRaycastVehicle::updateFriction(step);
}

}  // namespace ym::detail
