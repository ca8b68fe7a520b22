#include "engine/drive/drive_vehicle.h"

#include <algorithm>

#include <BulletDynamics/ConstraintSolver/btContactConstraint.h>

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

void DriveVehicle::MeasureAfterTheGroundsMove(int i, btScalar step) {
    // A moving ground has made this step's move before the vehicle acts, and
    // the chassis makes its own only after: measure the suspension as it
    // stands once the chassis has moved with the ground, as it will by the end of the step.
    btWheelInfo& w = m_wheelInfo[i];
    const btVector3 moved = raycaster.ground(i).linear * step;
    if (moved.isZero()) return;
    const btScalar travel = w.m_maxSuspensionTravelCm * btScalar(0.01);
    const btScalar rest = w.getSuspensionRestLength();
    w.m_raycastInfo.m_suspensionLength =
        std::clamp(w.m_raycastInfo.m_suspensionLength +
                       moved.dot(w.m_raycastInfo.m_contactNormalWS) * w.m_clippedInvContactDotSuspension,
                   rest - travel, rest + travel);
}

void DriveVehicle::updateVehicle(btScalar step) {
    // Bullet's update, with the ground's motion taken out of the suspension,
    // the wheel spin and (through the grounds given to the tyres) the friction,
    // and our own tyre forces and hold.
    btRigidBody& chassis = *getRigidBody();
    const int n = getNumWheels();
    // A held vehicle stands without touching anything but through its wheels:
    // a velocity other than the one it left (after gravity and drag) was given from outside.
    constexpr btScalar kDisturbance = 0.05f;  // m/s
    disturbed_ = has_expected_ && (chassis.getLinearVelocity() - expected_ * keep_).length() > kDisturbance;
    for (int i = 0; i < n; ++i) updateWheelTransform(i, false);
    for (int i = 0; i < n; ++i) {
        raycaster.Cast(i);
        rayCast(m_wheelInfo[i]);
        // Bullet takes every ground as fixed; give it the one the wheel stands on.
        btWheelInfo::RaycastInfo& hit = m_wheelInfo[i].m_raycastInfo;
        if (hit.m_isInContact && raycaster.ground(i).tyres) hit.m_groundObject = raycaster.ground(i).tyres;
        if (hit.m_isInContact) MeasureAfterTheGroundsMove(i, step);
        SuspensionRelativeToGround(i);
    }
    updateSuspension(step);
    for (int i = 0; i < n; ++i) {
        btWheelInfo& w = m_wheelInfo[i];
        w.m_wheelsSuspensionForce = std::min(w.m_wheelsSuspensionForce, w.m_maxSuspensionForce);
        chassis.applyImpulse(w.m_raycastInfo.m_contactNormalWS * w.m_wheelsSuspensionForce * step,
                             w.m_raycastInfo.m_contactPointWS - chassis.getCenterOfMassPosition());
    }
    // Held, the vehicle keeps its place on the ground within the tyres' grip;
    // otherwise (or once it has slid off its place) the tyres work wheel by wheel.
    tyres_can_hold_ = GripHolds();
    if (!(hold_ && tyres_can_hold_ && !disturbed_ && Hold(step))) {
        anchored_ = false;
        Friction(step);
    } else {
        locked_.assign(n, false);
    }

    const btMatrix3x3& basis = getChassisWorldTransform().getBasis();
    const btVector3 forward(basis[0][2], basis[1][2], basis[2][2]);
    for (int i = 0; i < n; ++i) {
        btWheelInfo& w = m_wheelInfo[i];
        if (w.m_raycastInfo.m_isInContact) {
            const btVector3 along = Flat(forward, w.m_raycastInfo.m_contactNormalWS);
            const btScalar speed = locked_[i] ? 0 : along.dot(RelativeVelocity(i, w.m_raycastInfo.m_hardPointWS));
            w.m_deltaRotation = speed * step / w.m_wheelsRadius;
        }
        w.m_rotation += w.m_deltaRotation;
        w.m_deltaRotation *= btScalar(0.99);  // a wheel in the air slows down
    }
    expected_ = chassis.getLinearVelocity() + chassis.getGravity() * step;
    has_expected_ = true;
}

void DriveVehicle::Friction(btScalar step) {
    btRigidBody& chassis = *getRigidBody();
    const int n = getNumWheels();
    locked_.assign(n, false);
    pushes_.assign(n, Push{});
    int on_ground = 0;
    for (int i = 0; i < n; ++i) on_ground += m_wheelInfo[i].m_raycastInfo.m_groundObject != nullptr;
    if (on_ground == 0) return;
    const btVector3 centre = chassis.getCenterOfMassPosition();
    const btVector3 up = chassis.getCenterOfMassTransform().getBasis().getColumn(getUpAxis());
    for (int i = 0; i < n; ++i) {
        btWheelInfo& w = m_wheelInfo[i];
        w.m_skidInfo = 1;
        auto* ground = static_cast<btRigidBody*>(w.m_raycastInfo.m_groundObject);
        if (!ground) continue;
        const btVector3& normal = w.m_raycastInfo.m_contactNormalWS;
        const btVector3& point = w.m_raycastInfo.m_contactPointWS;
        const btMatrix3x3& basis = getWheelTransformWS(i).getBasis();
        btVector3 axle = -basis.getColumn(getRightAxis());
        axle = (axle - normal * axle.dot(normal)).normalized();
        const btVector3 forward = normal.cross(axle).normalized();
        const btVector3 on_chassis = point - centre, on_ground_body = point - ground->getCenterOfMassPosition();
        const btVector3 slip = chassis.getVelocityInLocalPoint(on_chassis) - ground->getVelocityInLocalPoint(on_ground_body);

        // What the wheel asks of its tyre: the sideways grip that keeps it on
        // its heading, and the drive, or the brake up to what stops the wheel.
        btScalar side = 0;
        resolveSingleBilateral(chassis, point, *ground, point, 0, axle, side, step);
        btScalar along = 0;
        btScalar stop = 0;  // the impulse that would stop the wheel on its ground in this step
        if (w.m_engineForce != 0) {
            along = w.m_engineForce * step;
        } else {
            const btScalar mass = chassis.computeImpulseDenominator(point, forward) + ground->computeImpulseDenominator(point, forward);
            stop = mass > 0 ? -forward.dot(slip) / mass / static_cast<btScalar>(on_ground) : 0;
            along = std::clamp(stop, -w.m_brake, w.m_brake);
        }
        // The tyre gives no more than its grip on its load, for all of it together.
        const btScalar grip = w.m_wheelsSuspensionForce * step * w.m_frictionSlip;
        if (w.m_engineForce == 0 && w.m_brake >= grip && std::fabs(stop) > grip) {
            // Braked past its grip: the wheel locks and the tyre slides against its motion.
            locked_[i] = true;
            const btScalar f = forward.dot(slip), s = axle.dot(slip);
            const btScalar speed = std::sqrt(f * f + s * s);
            along = speed > 0 ? -grip * f / speed : 0;
            side = speed > 0 ? -grip * s / speed : 0;
            w.m_skidInfo = 0;
        } else if (const btScalar asked = std::sqrt(along * along + side * side); asked > grip) {
            const btScalar share = grip / asked;
            along *= share;
            side *= share;
            w.m_skidInfo = share;
        }
        pushes_[i] = {forward * along, axle * side};
    }
    // All wheels ask from the same motion, then all push: no wheel goes first.
    for (int i = 0; i < n; ++i) {
        const btWheelInfo& w = m_wheelInfo[i];
        auto* ground = static_cast<btRigidBody*>(w.m_raycastInfo.m_groundObject);
        if (!ground) continue;
        const btVector3 on_chassis = w.m_raycastInfo.m_contactPointWS - centre;
        chassis.applyImpulse(pushes_[i].along, on_chassis);
        // The sideways force rolls the body as far as the tuning says: all
        // of it acts at the tyre with rollInfluence 1, at the centre's height with 0.
        const btVector3 at = on_chassis - up * (up.dot(on_chassis) * (1 - w.m_rollInfluence));
        chassis.applyImpulse(pushes_[i].side, at);
        ground->applyImpulse(-pushes_[i].side, w.m_raycastInfo.m_contactPointWS - ground->getCenterOfMassPosition());
    }
}

bool DriveVehicle::GripHolds() const {
    const btRigidBody& chassis = *getRigidBody();
    btVector3 normal(0, 0, 0);
    btScalar grip = 0;
    for (int i = 0; i < getNumWheels(); ++i) {
        const btWheelInfo& w = m_wheelInfo[i];
        if (!w.m_raycastInfo.m_isInContact) continue;
        normal += w.m_raycastInfo.m_contactNormalWS;
        grip += w.m_wheelsSuspensionForce * w.m_frictionSlip;
    }
    if (grip <= 0 || chassis.getInvMass() <= 0 || normal.length2() < 1e-12f) return false;
    normal.normalize();
    // The pull down the slope against what the tyres hold on their load.
    return Flat(chassis.getGravity(), normal).length() / chassis.getInvMass() <= grip;
}

bool DriveVehicle::Hold(btScalar step) {
    // The chassis keeps its place on the ground: it moves with the ground in
    // this step, plus whatever brings it back to where the hold found it (a
    // ground moved by the frame jerks more than the tyres can follow at once),
    // less the gravity along the ground that the solver adds after us.
    btRigidBody& chassis = *getRigidBody();
    btVector3 normal(0, 0, 0), ground(0, 0, 0), spin(0, 0, 0);
    btScalar load = 0;
    const btCollisionObject* under = nullptr;
    int n = 0;
    for (int i = 0; i < getNumWheels(); ++i) {
        const btWheelInfo& w = m_wheelInfo[i];
        if (!w.m_raycastInfo.m_isInContact) continue;
        normal += w.m_raycastInfo.m_contactNormalWS;
        ground += raycaster.ground(i).linear;
        spin += raycaster.ground(i).angular;
        load += w.m_wheelsSuspensionForce;
        if (!under) under = raycaster.ground(i).object;
        ++n;
    }
    if (n == 0 || !under || chassis.getInvMass() <= 0 || normal.length2() < 1e-12f) return false;
    normal.normalize();
    ground /= static_cast<btScalar>(n);
    spin /= static_cast<btScalar>(n);
    const btVector3 position = chassis.getCenterOfMassPosition();
    const btTransform& frame = under->getWorldTransform();
    if (!anchored_ || anchor_object_ != under) {
        anchor_object_ = under;
        anchor_ = frame.invXform(position);
        anchored_ = true;
        carried_ = ground;
    }
    // The ground's motion, smoothed: what the tyres follow. A ground moved by
    // the frame jerks from step to step by more than they could follow at
    // once, and chasing each jerk would leave the vehicle behind.
    constexpr btScalar kSmooth = 0.1f;  // seconds
    carried_ += (ground - carried_) * std::min(step / kSmooth, btScalar(1));
    // How far the chassis would end this step from its place, moving so.
    btVector3 off = Flat(frame(anchor_) - position - carried_ * step, normal);
    constexpr btScalar kSlipped = 0.5f;  // metres: further than that, it has truly slid off its place
    if (off.length() > kSlipped) return false;
    constexpr btScalar kSettle = 0.3f;  // seconds to take back a small slip
    const btVector3 want = Flat(carried_, normal) + off / kSettle - Flat(chassis.getGravity(), normal) * step;
    btVector3 change = want - Flat(chassis.getLinearVelocity(), normal);
    // No more than the tyres can hold.
    const btScalar mass = 1.0f / chassis.getInvMass();
    const btScalar limit = tuning_.frictionSlip * load * step / mass;
    const btScalar size = change.length();
    if (size > limit) change *= limit / size;
    chassis.applyCentralImpulse(change * mass);
    // No turning on the spot either.
    const btVector3 w = chassis.getAngularVelocity();
    chassis.setAngularVelocity(w - normal * normal.dot(w - spin));
    return true;
}

}  // namespace ym::detail
