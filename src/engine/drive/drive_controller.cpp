#include <algorithm>
#include <cmath>

#include "engine/drive/drive_vehicle.h"
#include "engine/drive/player_vehicle_input.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_world.h"
#include "platform/debug.h"
#include "platform/game_object.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/time.h"

namespace ym {

namespace {

constexpr float kKmh = 3.6f;

// Reversing starts and throttle stops braking below this speed (m/s).
constexpr float kStandstill = 1.0f;

detail::VehicleBuild BuildOf(const DriveController& d, const PhysicsWorld& pw, const Rigidbody& rb) {
    detail::VehicleBuild b;
    for (WheelSetup w : d.wheels) {
        w.position = ToVec(pw.BodyFramePoint(rb, w.position));
        b.wheels.push_back(w);
    }
    b.wheelRadius = d.wheelRadius;
    b.suspensionRestLength = d.suspensionRestLength;
    b.suspensionStiffness = d.suspensionStiffness;
    b.suspensionDamping = d.suspensionDamping;
    b.suspensionCompression = d.suspensionCompression;
    b.frictionSlip = d.frictionSlip;
    b.rollInfluence = d.rollInfluence;
    b.mass = rb.mass;
    return b;
}

// The drive curve: full force from standstill, fading to none at the limit.
float DriveFactor(float speed, float limit) {
    if (limit <= 0.0f) return 0.0f;
    float r = std::max(speed, 0.0f) / limit;
    if (r >= 1.0f) return 0.0f;
    float r2 = r * r;
    return 1.0f - r2 * r2;
}

}  // namespace

detail::DriveVehicle* DriveController::Vehicle() {
    Rigidbody* rb = GetComponent<Rigidbody>();
    PhysicsWorld* pw = rb ? PhysicsWorld::Find(world()) : nullptr;
    btRigidBody* chassis = pw ? pw->BulletBody(*rb) : nullptr;
    if (!chassis) {
        if (!rb && !warned_) Debug::Log("DriveController on '" + name() + "' has no Rigidbody to drive");
        warned_ = true;
        vehicle_ = nullptr;
        return nullptr;
    }
    auto* current = dynamic_cast<detail::DriveVehicle*>(pw->ActionOf(*rb));
    detail::VehicleBuild want = BuildOf(*this, *pw, *rb);
    if (!current || current->getRigidBody() != chassis || !(current->build() == want)) {
        auto made = std::make_unique<detail::DriveVehicle>(pw->dynamics(), *chassis, want);
        current = static_cast<detail::DriveVehicle*>(pw->SetAction(*rb, std::move(made)));
    }
    vehicle_ = current;
    return current;
}

VehicleControls DriveController::ReadInput() {
    VehicleControls c = input ? input->Read() : PlayerVehicleInput::Shared().Read();
    c.throttle = std::clamp(c.throttle, 0.0f, 1.0f);
    c.brake = std::clamp(c.brake, 0.0f, 1.0f);
    c.steer = std::clamp(c.steer, -1.0f, 1.0f);
    return c;
}

void DriveController::FixedUpdate() {
    detail::DriveVehicle* v = Vehicle();
    if (!v) return;
    Rigidbody& rb = *GetComponent<Rigidbody>();
    const float dt = Time::fixed_delta_time();
    controls_ = canControl ? ReadInput() : VehicleControls{};

    // Relative to what the wheels stand on: a moving platform is a road like any other.
    const Vec3 velocity = rb.velocity() - ToVec(v->GroundVelocity());
    const float along = glm::dot(velocity, transform().forward());  // m/s, signed
    const float kmh = std::hypot(velocity.x, velocity.z) * kKmh;

    float drive = 0.0f;  // -1 (reverse) .. 1
    float brake = controls_.brake;
    if (controls_.brake > 0.0f && along < kStandstill) {
        drive = -controls_.brake;
        brake = 0.0f;
    } else if (controls_.throttle > 0.0f && along < -kStandstill) {
        brake = std::max(brake, controls_.throttle);  // rolling back: brake first
    } else {
        drive = controls_.throttle;
    }

    float force = 0.0f;
    if (engineRunning && fuelInput > 0.0f) {
        const float fuel = std::min(fuelInput, 1.0f);
        if (drive > 0.0f) force = drive * fuel * maxMotorForce * DriveFactor(along * kKmh, topSpeed);
        if (drive < 0.0f) force = drive * fuel * maxMotorForce * 0.5f * DriveFactor(-along * kKmh, reverseTopSpeed);
    }
    // No pedal: coast; once standing, hold on like a parking brake until a pedal is pressed.
    const bool pedal = controls_.throttle > 0.0f || controls_.brake > 0.0f;
    if (pedal)
        parked_ = false;
    else if (std::fabs(along) < kStandstill)
        parked_ = true;
    float brake_total = brake * maxBrakeForce;
    if (!pedal) brake_total = parked_ ? maxBrakeForce : idleBrakeForce;

    const float fraction = topSpeed > 0.0f ? std::clamp(kmh / topSpeed, 0.0f, 1.0f) : 0.0f;
    const float lock = maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * fraction;
    steer_ = math::MoveTowards(steer_, controls_.steer * lock, steerSpeed * dt);

    int driven = 0, held = 0;
    for (const WheelSetup& w : wheels) {
        driven += w.drive;
        held += w.handbrake;
    }
    const int n = std::min(v->getNumWheels(), static_cast<int>(wheels.size()));
    for (int i = 0; i < n; ++i) {
        const WheelSetup& w = wheels[i];
        v->applyEngineForce(w.drive && driven ? force / driven : 0.0f, i);
        float wheel_brake = n ? brake_total / n : 0.0f;
        if (controls_.handbrake && w.handbrake && held) wheel_brake += handbrakeForce / held;
        v->setBrake(wheel_brake * dt, i);  // Bullet takes the brake as an impulse per step
        v->setSteeringValue(w.steer ? steer_ * math::kDeg2Rad : 0.0f, i);
    }
}

void DriveController::OnDisable() {
    Rigidbody* rb = GetComponent<Rigidbody>();
    PhysicsWorld* pw = PhysicsWorld::Find(world());
    if (rb && pw && vehicle_ && pw->ActionOf(*rb) == vehicle_) pw->SetAction(*rb, nullptr);
    vehicle_ = nullptr;
}

float DriveController::speed() const {
    const Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb) return 0.0f;
    Vec3 v = rb->velocity();
    return std::hypot(v.x, v.z) * kKmh;
}

float DriveController::forward_speed() const {
    const Rigidbody* rb = GetComponent<Rigidbody>();
    return rb ? glm::dot(rb->velocity(), transform().forward()) * kKmh : 0.0f;
}

void DriveController::set_speed(float kmh) {
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb) return;
    if (kmh == 0.0f) {
        rb->set_velocity(Vec3(0));
        rb->set_angular_velocity(Vec3(0));
        return;
    }
    Vec3 f = transform().forward();
    Vec3 flat = glm::length(Vec3(f.x, 0, f.z)) > 1e-4f ? glm::normalize(Vec3(f.x, 0, f.z)) : Vec3(0, 0, 1);
    rb->set_velocity(flat * (kmh / kKmh) + Vec3(0, rb->velocity().y, 0));
}

void DriveController::KillEngine() {
    fuelInput = 0.0f;
    engineRunning = false;
}

void DriveController::StartEngine() {
    engineRunning = true;
    fuelInput = 1.0f;
}

void DriveController::ManualReset() {
    Transform& t = transform();
    Vec3 p = t.position();
    float heading = math::EulerAngles(t.rotation()).y;
    // A teleport by code: the body keeps its velocities.
    t.SetPositionAndRotation(Vec3(p.x, p.y - 0.3f, p.z), math::Euler(0.0f, heading, 0.0f));
}

bool DriveController::WheelPose(int index, Vec3& position, Quat& rotation) const {
    const Rigidbody* rb = GetComponent<Rigidbody>();
    PhysicsWorld* pw = PhysicsWorld::Find(world());
    if (!rb || !pw || !vehicle_ || pw->ActionOf(*rb) != vehicle_) return false;
    if (index < 0 || index >= vehicle_->getNumWheels()) return false;
    const btTransform& t = vehicle_->getWheelTransformWS(index);
    position = ToVec(t.getOrigin());
    rotation = ToQuat(t.getRotation());
    return true;
}

bool DriveController::grounded() const {
    const Rigidbody* rb = GetComponent<Rigidbody>();
    PhysicsWorld* pw = PhysicsWorld::Find(world());
    if (!rb || !pw || !vehicle_ || pw->ActionOf(*rb) != vehicle_) return false;
    for (int i = 0; i < vehicle_->getNumWheels(); ++i)
        if (vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact) return true;
    return false;
}

}  // namespace ym

YM_REGISTER_STRUCT(ym::WheelSetup, [](auto& s) {
    using ym::WheelSetup;
    s.Field("position", &WheelSetup::position);
    s.Field("radius", &WheelSetup::radius);
    s.Field("steer", &WheelSetup::steer);
    s.Field("drive", &WheelSetup::drive);
    s.Field("handbrake", &WheelSetup::handbrake);
});

YM_REGISTER(ym::DriveController, [](auto& t) {
    using ym::DriveController;
    t.Field("canControl", &DriveController::canControl);
    t.Field("engineRunning", &DriveController::engineRunning);
    t.Field("fuelInput", &DriveController::fuelInput);
    t.Field("maxMotorForce", &DriveController::maxMotorForce);
    t.Field("topSpeed", &DriveController::topSpeed);
    t.Field("reverseTopSpeed", &DriveController::reverseTopSpeed);
    t.Field("maxBrakeForce", &DriveController::maxBrakeForce);
    t.Field("handbrakeForce", &DriveController::handbrakeForce);
    t.Field("idleBrakeForce", &DriveController::idleBrakeForce);
    t.Field("maxSteerAngle", &DriveController::maxSteerAngle);
    t.Field("highSpeedSteerAngle", &DriveController::highSpeedSteerAngle);
    t.Field("steerSpeed", &DriveController::steerSpeed);
    t.Field("wheels", &DriveController::wheels);
    t.Field("wheelRadius", &DriveController::wheelRadius);
    t.Field("suspensionRestLength", &DriveController::suspensionRestLength);
    t.Field("suspensionStiffness", &DriveController::suspensionStiffness);
    t.Field("suspensionDamping", &DriveController::suspensionDamping);
    t.Field("suspensionCompression", &DriveController::suspensionCompression);
    t.Field("frictionSlip", &DriveController::frictionSlip);
    t.Field("rollInfluence", &DriveController::rollInfluence);
    t.Method("KillEngine", &DriveController::KillEngine);
    t.Method("StartEngine", &DriveController::StartEngine);
    t.Method("ManualReset", &DriveController::ManualReset);
});
