#include "engine/drive/drive_vehicle.h"

#include <algorithm>

#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ray_caster.h"

namespace ym::detail {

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

const ProxyTag* TagOf(const btCollisionObject& o) { return static_cast<const ProxyTag*>(o.getUserPointer()); }

btVector3 Flat(const btVector3& v, const btVector3& normal) { return v - normal * normal.dot(v); }

}  // namespace

void WheelRaycaster::Resize(int wheels) {
    grounds_.assign(wheels, WheelGround{});
    proxies_.clear();
    for (int i = 0; i < wheels; ++i)
        proxies_.push_back(std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, nullptr)));
}

void WheelRaycaster::Forget(const btCollisionObject& object) {
    for (WheelGround& g : grounds_)
        if (g.object == &object) g = WheelGround{};
}

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    WheelGround& ground = grounds_[wheel_];
    ground = WheelGround{};
    SolidRay ray(from, to, self_);
    RayCaster::Cast(world_, from, to, ray);
    if (!ray.hasHit()) return nullptr;
    result.m_hitPointInWorld = ray.m_hitPointWorld;
    result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
    result.m_distFraction = ray.m_closestHitFraction;

    const btCollisionObject& hit = *ray.m_collisionObject;
    const btVector3 p = ray.m_hitPointWorld;
    ground.object = &hit;
    ground.point = p;
    const ProxyTag* tag = TagOf(hit);
    if (btRigidBody* body = const_cast<btRigidBody*>(btRigidBody::upcast(&hit)); body && !body->isStaticObject()) {
        ground.body = body;
        ground.linear = body->getVelocityInLocalPoint(p - body->getCenterOfMassPosition());
        ground.angular = body->getAngularVelocity();
    } else if (tag && tag->collider && tag->collider->moving) {
        // Scenery moved by code, at the speed of that move.
        const ColliderRecord& c = *tag->collider;
        ground.angular = c.motion_angular;
        ground.linear = c.motion_linear + c.motion_angular.cross(p - hit.getWorldTransform().getOrigin());
    }
    // A chassis carried by its parent is simulated relative to that carry.
    const ProxyTag* own = TagOf(self_);
    const bool carried = own && own->body && own->body->carried;
    if (carried) {
        const BodyRecord& b = *own->body;
        const btVector3 centre = static_cast<const btRigidBody&>(self_).getCenterOfMassPosition();
        ground.linear -= b.carry_linear + b.carry_angular.cross(p - centre);
        ground.angular -= b.carry_angular;
    }
    // The tyres push on a real body when they can; otherwise on a stand-in that moves as the ground.
    if (ground.body && !carried) {
        ground.tyres = ground.body;
    } else {
        btRigidBody& proxy = *proxies_[wheel_];
        proxy.setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
        proxy.setLinearVelocity(ground.linear);
        proxy.setAngularVelocity(ground.angular);
        ground.tyres = &proxy;
    }
    return ground.tyres;
}

btRaycastVehicle::btVehicleTuning DriveVehicle::TuningOf(const VehicleTuning& b) {
    btVehicleTuning t;
    t.m_suspensionStiffness = b.suspensionStiffness;
    t.m_suspensionCompression = b.suspensionCompression;
    t.m_suspensionDamping = b.suspensionDamping;
    t.m_maxSuspensionTravelCm = b.suspensionRestLength * 90.0f;
    t.m_frictionSlip = b.frictionSlip;
    t.m_maxSuspensionForce = std::max(b.mass, 1.0f) * 9.81f * 3.0f;
    return t;
}

DriveVehicle::DriveVehicle(btDynamicsWorld& world, btRigidBody& chassis, const VehicleTuning& tuning,
                           const std::vector<Vec3>& points)
    : RaycasterHolder(world, chassis), btRaycastVehicle(TuningOf(tuning), &chassis, &raycaster), tuning_(tuning) {
    setCoordinateSystem(0, 1, 2);  // x right, y up, z forward
    const btVehicleTuning bt = TuningOf(tuning);
    const size_t n = std::min(points.size(), tuning.wheels.size());
    for (size_t i = 0; i < n; ++i) {
        const WheelSetup& w = tuning.wheels[i];
        btWheelInfo& info = addWheel(ToBt(points[i]), btVector3(0, -1, 0), btVector3(-1, 0, 0), tuning.suspensionRestLength,
                                     w.radius > 0.0f ? w.radius : tuning.wheelRadius, bt, w.steer);
        info.m_rollInfluence = tuning.rollInfluence;
    }
    raycaster.Resize(getNumWheels());
}

bool DriveVehicle::BuiltFrom(const VehicleTuning& tuning, const Vec3* points, size_t count) const {
    if (count != static_cast<size_t>(getNumWheels()) || !(tuning == tuning_)) return false;
    for (size_t i = 0; i < count; ++i)
        if (m_wheelInfo[static_cast<int>(i)].m_chassisConnectionPointCS != ToBt(points[i])) return false;
    return true;
}

btVector3 DriveVehicle::GroundVelocity() const {
    btVector3 sum(0, 0, 0);
    int n = 0;
    for (int i = 0; i < getNumWheels(); ++i) {
        if (!m_wheelInfo[i].m_raycastInfo.m_isInContact) continue;
        sum += raycaster.ground(i).linear;
        ++n;
    }
    return n ? sum / static_cast<btScalar>(n) : sum;
}

btVector3 DriveVehicle::RelativeVelocity(int wheel, const btVector3& point) const {
    const btRigidBody& chassis = *getRigidBody();
    const WheelGround& g = raycaster.ground(wheel);
    const btVector3 ground = g.linear + g.angular.cross(point - g.point);
    return chassis.getVelocityInLocalPoint(point - chassis.getCenterOfMassPosition()) - ground;
}

void DriveVehicle::SuspensionRelativeToGround(int i) {
    // Bullet damps the suspension on the chassis' own speed; a lift going up would
    // then squash it. Damp on the speed relative to the ground instead.
    btWheelInfo& w = m_wheelInfo[i];
    if (!w.m_raycastInfo.m_isInContact) return;
    const btScalar denominator = w.m_raycastInfo.m_contactNormalWS.dot(w.m_raycastInfo.m_wheelDirectionWS);
    if (denominator >= btScalar(-0.1)) return;  // Bullet's own cut-off: no damping so steep
    const btVector3 v = RelativeVelocity(i, w.m_raycastInfo.m_contactPointWS);
    w.m_suspensionRelativeVelocity = w.m_raycastInfo.m_contactNormalWS.dot(v) * w.m_clippedInvContactDotSuspension;
}

void DriveVehicle::updateVehicle(btScalar step) {
    // Bullet's own update, with the ground's motion taken out of the suspension,
    // the wheel spin and (through the grounds given to the tyres) the friction.
    btRigidBody& chassis = *getRigidBody();
    const int n = getNumWheels();
    for (int i = 0; i < n; ++i) updateWheelTransform(i, false);
    for (int i = 0; i < n; ++i) {
        raycaster.Cast(i);
        rayCast(m_wheelInfo[i]);
        // Bullet takes every ground as fixed; give it the one the wheel stands on.
        btWheelInfo::RaycastInfo& hit = m_wheelInfo[i].m_raycastInfo;
        if (hit.m_isInContact && raycaster.ground(i).tyres) hit.m_groundObject = raycaster.ground(i).tyres;
        SuspensionRelativeToGround(i);
    }
    updateSuspension(step);
    for (int i = 0; i < n; ++i) {
        btWheelInfo& w = m_wheelInfo[i];
        const btScalar force = std::min(w.m_wheelsSuspensionForce, w.m_maxSuspensionForce);
        chassis.applyImpulse(w.m_raycastInfo.m_contactNormalWS * force * step,
                             w.m_raycastInfo.m_contactPointWS - chassis.getCenterOfMassPosition());
    }
    updateFriction(step);
    if (hold_) Hold(step);

    const btMatrix3x3& basis = getChassisWorldTransform().getBasis();
    const btVector3 forward(basis[0][2], basis[1][2], basis[2][2]);
    for (int i = 0; i < n; ++i) {
        btWheelInfo& w = m_wheelInfo[i];
        if (w.m_raycastInfo.m_isInContact) {
            const btVector3 along = Flat(forward, w.m_raycastInfo.m_contactNormalWS);
            const btScalar speed = along.dot(RelativeVelocity(i, w.m_raycastInfo.m_hardPointWS));
            w.m_deltaRotation = speed * step / w.m_wheelsRadius;
        }
        w.m_rotation += w.m_deltaRotation;
        w.m_deltaRotation *= btScalar(0.99);  // a wheel in the air slows down
    }
}

void DriveVehicle::Hold(btScalar step) {
    // Bullet runs actions after it has moved the bodies, so a brake that only
    // cancels the velocity still lets each step's gravity move the chassis for
    // one step: a slow creep down any slope. The hold leaves the chassis the
    // velocity that the next step's gravity and drag turn into the ground's.
    btRigidBody& chassis = *getRigidBody();
    btVector3 normal(0, 0, 0), ground(0, 0, 0), spin(0, 0, 0);
    btScalar load = 0;
    int n = 0;
    for (int i = 0; i < getNumWheels(); ++i) {
        const btWheelInfo& w = m_wheelInfo[i];
        if (!w.m_raycastInfo.m_isInContact) continue;
        normal += w.m_raycastInfo.m_contactNormalWS;
        ground += raycaster.ground(i).linear;
        spin += raycaster.ground(i).angular;
        load += std::min(w.m_wheelsSuspensionForce, w.m_maxSuspensionForce);
        ++n;
    }
    if (n == 0 || chassis.getInvMass() <= 0 || normal.length2() < 1e-12f) return;
    normal.normalize();
    ground /= static_cast<btScalar>(n);
    spin /= static_cast<btScalar>(n);
    const btScalar mass = 1.0f / chassis.getInvMass();
    const btScalar keep = keep_ > 0 ? keep_ : 1.0f;
    const btVector3 want = (Flat(ground, normal) - Flat(chassis.getGravity(), normal) * step) / keep;
    btVector3 change = want - Flat(chassis.getLinearVelocity(), normal);
    // No more than the tyres can hold.
    const btScalar limit = tuning_.frictionSlip * load * step / mass;
    const btScalar size = change.length();
    if (size > limit) change *= limit / size;
    chassis.applyCentralImpulse(change * mass);
    // No turning on the spot either.
    const btVector3 w = chassis.getAngularVelocity();
    chassis.setAngularVelocity(w - normal * normal.dot(w - spin));
}

}  // namespace ym::detail
