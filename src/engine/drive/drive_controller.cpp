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
// Below this speed over the ground (m/s) a parked or handbraked vehicle is held still.
constexpr float kHoldSpeed = 0.5f;

// The drive curve: full force up to 97 % of the limit, fading to none at it,
// so that flat out the vehicle settles within a percent or two of the limit.
float DriveFactor(float speed, float limit) {
    if (limit <= 0.0f) return 0.0f;
    // With a limit of 100, a speed of 97 gives 1, 98.5 gives 0.5 and 100 gives 0. Moving against
    // the drive direction counts as speed 0, so the full force is available.
    const float r = std::max(speed, 0.0f) / limit;
    return std::clamp((1.0f - r) / 0.03f, 0.0f, 1.0f);
}

}  // namespace

void DriveController::Awake() {
    body_.Reset(GetComponent<Rigidbody>());
    if (Rigidbody* rb = body_.get()) ApplyBodyTuning(*rb);
}

// Runs on Awake and again on each Vehicle() call, so edits to the tuning reach the body at the
// next physics step.
void DriveController::ApplyBodyTuning(Rigidbody& rb) {
    // The tuning is the one place the vehicle's mass is declared.
    rb.mass = tuning.mass;
    rb.centerOfMass = tuning.centerOfMass;
}

// Lookup for const readers that never builds anything. The world may have dropped or replaced the
// action, so vehicle_ is only compared, not dereferenced, until ActionOf confirms it.
detail::DriveVehicle* DriveController::Built() const {
    const Rigidbody* rb = body_.get();
    if (!rb || !vehicle_) return nullptr;
    PhysicsWorld* pw = PhysicsWorld::Find(world());
    return pw && pw->ActionOf(*rb) == vehicle_ ? vehicle_ : nullptr;
}

// Returns the action for the present body and tuning, building it if needed, or null when there is
// no body to drive. Call it before touching wheels in a step.
detail::DriveVehicle* DriveController::Vehicle() {
    if (!body_) body_.Reset(GetComponent<Rigidbody>());  // added after Awake, or replaced
    Rigidbody* rb = body_.get();
    PhysicsWorld* pw = rb ? PhysicsWorld::Find(world()) : nullptr;
    if (rb) ApplyBodyTuning(*rb);
    btRigidBody* chassis = pw ? pw->BulletBody(*rb) : nullptr;
    if (!chassis) {
        if (!rb && !warned_) Debug::Log("DriveController on '" + name() + "' has no Rigidbody to drive");
        warned_ = true;
        vehicle_ = nullptr;
        return nullptr;
    }
    points_.clear();
    for (const WheelSetup& w : tuning.wheels) points_.push_back(ToVec(pw->BodyFramePoint(*rb, w.position)));
    auto* current = pw->ActionOf(*rb) == vehicle_ ? vehicle_ : nullptr;
    // Wheels are fixed at construction, so a new chassis, a changed tuning or a moved wheel point
    // needs a whole new vehicle; wheel spin starts afresh with it.
    if (!current || current->getRigidBody() != chassis || !current->BuiltFrom(tuning, points_.data(), points_.size())) {
        auto made = std::make_unique<detail::DriveVehicle>(pw->dynamics(), *chassis, tuning, points_);
        // Ownership moves into the world here; the returned raw pointer is what vehicle_ keeps.
        current = static_cast<detail::DriveVehicle*>(pw->SetAction(*rb, std::move(made)));
    }
    vehicle_ = current;
    return current;
}

VehicleControls DriveController::ReadInput() {
    // An assigned input source wins over the world's shared player input. The clamps below matter
    // because the force and steering formulas assume these ranges.
    VehicleControls c = input ? input->Read() : PlayerVehicleInput::Of(world()).Read();
    c.throttle = std::clamp(c.throttle, 0.0f, 1.0f);
    c.brake = std::clamp(c.brake, 0.0f, 1.0f);
    c.steer = std::clamp(c.steer, -1.0f, 1.0f);
    return c;
}

void DriveController::FixedUpdate() {
    detail::DriveVehicle* v = Vehicle();
    if (!v) return;
    Rigidbody& rb = *body_.get();
    const VehicleTuning& t = tuning;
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
        if (drive > 0.0f) force = drive * fuel * t.maxMotorForce * DriveFactor(along * kKmh, t.topSpeed);
        if (drive < 0.0f) force = drive * fuel * t.maxMotorForce * 0.5f * DriveFactor(-along * kKmh, t.reverseTopSpeed);
    }
    // No pedal: coast; once standing, hold on like a parking brake until a pedal is pressed.
    const bool pedal = controls_.throttle > 0.0f || controls_.brake > 0.0f;
    if (pedal || v->Disturbed())
        parked_ = false;
    else if (std::fabs(along) < kStandstill || v->Held())
        parked_ = true;
    float brake_total = brake * t.maxBrakeForce;
    if (!pedal) brake_total = parked_ ? t.maxBrakeForce : t.idleBrakeForce;
    // Standing on the parking hold or the handbrake: held still, not just braked,
    // where the tyres can hold it; on a slope too steep for them the brakes stay
    // on and the vehicle slides.
    // Once held, it stays held while it keeps its place, however its ground jerks.
    const bool standing = v->Held() || (kmh < kHoldSpeed * kKmh && std::fabs(along) < kHoldSpeed);
    holding_ = controls_.throttle <= 0.0f && standing && ((!pedal && parked_) || controls_.handbrake) &&
               v->TyresCanHold();
    v->SetHold(holding_, 1.0f / (1.0f + std::max(rb.drag, 0.0f) * dt));

    const float fraction = t.topSpeed > 0.0f ? std::clamp(kmh / t.topSpeed, 0.0f, 1.0f) : 0.0f;
    const float lock = t.maxSteerAngle + (t.highSpeedSteerAngle - t.maxSteerAngle) * fraction;
    steer_ = math::MoveTowards(steer_, controls_.steer * lock, t.steerSpeed * dt);

    int driven = 0, held = 0;
    for (const WheelSetup& w : t.wheels) {
        driven += w.drive;
        held += w.handbrake;
    }
    const int n = std::min(v->getNumWheels(), static_cast<int>(t.wheels.size()));
    for (int i = 0; i < n; ++i) {
        const WheelSetup& w = t.wheels[i];
        v->applyEngineForce(w.drive && driven ? force / driven : 0.0f, i);
        float wheel_brake = n ? brake_total / n : 0.0f;
        if (controls_.handbrake && w.handbrake && held) wheel_brake += t.handbrakeForce / held;
        v->setBrake(wheel_brake * dt, i);  // Bullet takes the brake as an impulse per step
        v->setSteeringValue(w.steer ? steer_ * math::kDeg2Rad : 0.0f, i);
    }
}

// Takes the action out of the world so that it no longer acts on the body, but only if it is still
// this controller's. The next FixedUpdate that runs builds a new one.
void DriveController::OnDisable() {
    Rigidbody* rb = body_.get();
    PhysicsWorld* pw = PhysicsWorld::Find(world());
    if (rb && pw && vehicle_ && pw->ActionOf(*rb) == vehicle_) pw->SetAction(*rb, nullptr);
    vehicle_ = nullptr;
    holding_ = false;
}

// Zero when no vehicle is built or no wheel touches the ground, which makes the speeds below world
// speeds in the air.
Vec3 DriveController::ground_velocity() const {
    const detail::DriveVehicle* v = Built();
    return v ? ToVec(v->GroundVelocity()) : Vec3(0);
}

float DriveController::speed() const {
    const Rigidbody* rb = body_.get();
    if (!rb) return 0.0f;
    const Vec3 v = rb->velocity() - ground_velocity();
    return std::hypot(v.x, v.z) * kKmh;
}

// Signed, unlike speed(): negative when rolling backwards.
float DriveController::forward_speed() const {
    const Rigidbody* rb = body_.get();
    return rb ? glm::dot(rb->velocity() - ground_velocity(), transform().forward()) * kKmh : 0.0f;
}

void DriveController::set_speed(float kmh) {
    Rigidbody* rb = body_.get();
    if (!rb) return;
    // A new motion given from outside: the parking hold of the old one is over.
    // (A vehicle set to stand parks again in its next step.)
    parked_ = holding_ = false;
    if (detail::DriveVehicle* v = Built()) v->SetHold(false, 1.0f);
    const Vec3 ground = ground_velocity();
    if (kmh == 0.0f) {
        rb->set_velocity(ground);
        rb->set_angular_velocity(Vec3(0));
        return;
    }
    Vec3 f = transform().forward();
    Vec3 flat = glm::length(Vec3(f.x, 0, f.z)) > 1e-4f ? glm::normalize(Vec3(f.x, 0, f.z)) : Vec3(0, 0, 1);
    rb->set_velocity(Vec3(ground.x, 0, ground.z) + flat * (kmh / kKmh) + Vec3(0, rb->velocity().y, 0));
}

// Clears the fuel as well, so setting engineRunning alone does not bring the drive back;
// StartEngine restores both.
void DriveController::KillEngine() {
    fuelInput = 0.0f;
    engineRunning = false;
}

void DriveController::StartEngine() {
    engineRunning = true;
    fuelInput = 1.0f;
}

// Keeps only the heading and drops pitch and roll, which sets an overturned vehicle upright.
void DriveController::ManualReset() {
    Transform& t = transform();
    Vec3 p = t.position();
    float heading = math::EulerAngles(t.rotation()).y;
    // A teleport by code: the body keeps its velocities.
    t.SetPositionAndRotation(Vec3(p.x, p.y - 0.3f, p.z), math::Euler(0.0f, heading, 0.0f));
}

bool DriveController::WheelPose(int index, Vec3& position, Quat& rotation) const {
    detail::DriveVehicle* v = Built();
    if (!v || index < 0 || index >= v->getNumWheels()) return false;
    // The vehicle acted at the start of the step; place the wheel on the body as the step left it.
    v->updateWheelTransform(index, false);
    const btTransform& t = v->getWheelTransformWS(index);
    position = ToVec(t.getOrigin());
    rotation = ToQuat(t.getRotation());
    return true;
}

// One wheel in contact is enough; the answer dates from the last vehicle update.
bool DriveController::grounded() const {
    const detail::DriveVehicle* v = Built();
    if (!v) return false;
    for (int i = 0; i < v->getNumWheels(); ++i)
        if (v->getWheelInfo(i).m_raycastInfo.m_isInContact) return true;
    return false;
}

}  // namespace ym

YM_REGISTER_STRUCT(ym::WheelSetup, [](auto& s) {
    using ym::WheelSetup;
    s.Field("position", &WheelSetup::position);
    // Zero or less means the shared wheelRadius of the tuning.
    s.Field("radius", &WheelSetup::radius);
    s.Field("steer", &WheelSetup::steer);
    s.Field("drive", &WheelSetup::drive);
    s.Field("handbrake", &WheelSetup::handbrake);
});

YM_REGISTER_STRUCT(ym::VehicleTuning, [](auto& s) {
    using ym::VehicleTuning;
    s.Field("mass", &VehicleTuning::mass);
    s.Field("centerOfMass", &VehicleTuning::centerOfMass);
    s.Field("maxMotorForce", &VehicleTuning::maxMotorForce);
    s.Field("topSpeed", &VehicleTuning::topSpeed);
    s.Field("reverseTopSpeed", &VehicleTuning::reverseTopSpeed);
    // Total for the vehicle, split evenly over its wheels, as is idleBrakeForce.
    s.Field("maxBrakeForce", &VehicleTuning::maxBrakeForce);
    s.Field("handbrakeForce", &VehicleTuning::handbrakeForce);
    s.Field("idleBrakeForce", &VehicleTuning::idleBrakeForce);
    s.Field("maxSteerAngle", &VehicleTuning::maxSteerAngle);
    s.Field("highSpeedSteerAngle", &VehicleTuning::highSpeedSteerAngle);
    s.Field("steerSpeed", &VehicleTuning::steerSpeed);
    s.Field("wheels", &VehicleTuning::wheels);
    s.Field("wheelRadius", &VehicleTuning::wheelRadius);
    s.Field("suspensionRestLength", &VehicleTuning::suspensionRestLength);
    s.Field("suspensionStiffness", &VehicleTuning::suspensionStiffness);
    s.Field("suspensionDamping", &VehicleTuning::suspensionDamping);
    s.Field("suspensionCompression", &VehicleTuning::suspensionCompression);
    s.Field("frictionSlip", &VehicleTuning::frictionSlip);
    s.Field("rollInfluence", &VehicleTuning::rollInfluence);
});

// The input source is not registered here; it has to be set from code.
YM_REGISTER(ym::DriveController, [](auto& t) {
    using ym::DriveController;
    t.Field("canControl", &DriveController::canControl);
    t.Field("engineRunning", &DriveController::engineRunning);
    t.Field("fuelInput", &DriveController::fuelInput);
    t.Field("tuning", &DriveController::tuning);
    t.Method("KillEngine", &DriveController::KillEngine);
    t.Method("StartEngine", &DriveController::StartEngine);
    t.Method("ManualReset", &DriveController::ManualReset);
});
