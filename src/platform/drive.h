#pragma once
// The vehicle package: the driving controller, its global settings, the follow
// camera, the registry and spawn of the player's vehicle, vehicle input and the
// on-screen touch controls, and the audio-source creator.
//
// A vehicle is an object with a Rigidbody, its colliders and a DriveController;
// the controller drives a raycast vehicle on that body in every fixed step.
// Trucks and tractors differ only by their data: the controller's
// VehicleTuning (mass, centre of mass, forces, speeds, wheels, suspension,
// grip) and the collider sizes, kept in their prefab files
// (content/prefabs/Truck.json, Tractor.json). Only the root, which carries
// the chassis collider, is tagged "Player"; the end markers are child objects
// tagged "CarFront" and "CarBack" with trigger colliders.
//
// The wheels work relative to what they stand on: on a moving platform (a
// kinematic body, or a collider moved by code) the vehicle is carried, its
// suspension rides at its normal height and its speeds are over that ground.
//
// Speeds are in km/h, angles in degrees, forces in newtons, lengths in metres.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/prefab.h"

namespace ym {

class AudioSource;
class GameObject;
class Rigidbody;
class Transform;

// ---------------------------------------------------------------- input

// What a driver asks for in one step.
struct VehicleControls {
    float throttle = 0.0f;  // 0..1
    float brake = 0.0f;     // 0..1; reverses once the vehicle stands
    float steer = 0.0f;     // -1 full left .. 1 full right
    bool handbrake = false;
};

// A source of driving input. The package's own one merges the keyboard, a
// gamepad and the on-screen controls; tests and AI drivers plug in their own.
class VehicleInput {
public:
    virtual ~VehicleInput() = default;
    virtual VehicleControls Read() = 0;
};

// The test double: returns whatever was last set.
class ScriptedVehicleInput final : public VehicleInput {
public:
    VehicleControls controls;
    VehicleControls Read() override { return controls; }
};

enum class ControlType : int32_t { TouchButtons = 0, Tilt = 1, SteeringWheel = 2, Joystick = 3 };

// ---------------------------------------------------------------- settings

// The package's settings, one per world (run); made with the world's first use.
class DriveSettings {
public:
    // The settings of `world`, made with its first use.
    static DriveSettings& Of(World& world);

    std::vector<std::string> crashClips{"audio/Crash1.wav", "audio/Crash2.wav", "audio/Crash3.wav"};
    float maxCrashSoundVolume = 1.0f;
    // Seconds a one-shot sound is given when its length is not known to the caller.
    float defaultClipSeconds = 2.0f;
    ControlType controlType = ControlType::TouchButtons;

    // 0 touch buttons, 1 tilt, 2 steering wheel, 3 joystick; any other value is ignored.
    void SetControlType(int index);
};

// ---------------------------------------------------------------- controller

struct WheelSetup {
    Vec3 position{0, 0, 0};  // where the suspension meets the body, in the vehicle's local space
    float radius = 0.0f;     // 0: the tuning's wheelRadius
    bool steer = false;
    bool drive = false;
    bool handbrake = false;
    bool operator==(const WheelSetup&) const = default;
};

// Everything that makes a truck a truck and a tractor a tractor, in one
// registered struct: the controller drives with it, vehicle prefabs carry it
// (as the controller's "tuning" field) and the benchmark builds from it.
struct VehicleTuning {
    // The body. The controller gives these to its Rigidbody, so they are set here only.
    float mass = 4000.0f;                // kg
    Vec3 centerOfMass{0.0f, -0.1f, 0.0f};  // in the vehicle's local space

    // Engine and brakes.
    float maxMotorForce = 12000.0f;  // at the driven wheels, from standstill
    float topSpeed = 85.0f;          // the drive fades over its last 3 % and stops there
    float reverseTopSpeed = 15.0f;
    float maxBrakeForce = 30000.0f;  // over all wheels
    float handbrakeForce = 20000.0f; // over the handbrake wheels
    float idleBrakeForce = 2000.0f;  // rolling resistance and engine braking, with no pedal held

    // Steering narrows from maxSteerAngle at rest to highSpeedSteerAngle at top speed.
    float maxSteerAngle = 35.0f;
    float highSpeedSteerAngle = 8.0f;
    float steerSpeed = 90.0f;  // degrees per second at the wheels

    // Wheels, suspension and grip.
    std::vector<WheelSetup> wheels{{{-1.05f, 0.0f, 2.2f}, 0.0f, true, false, false},
                                   {{1.05f, 0.0f, 2.2f}, 0.0f, true, false, false},
                                   {{-1.05f, 0.0f, -2.2f}, 0.0f, false, true, true},
                                   {{1.05f, 0.0f, -2.2f}, 0.0f, false, true, true}};
    float wheelRadius = 0.5f;
    float suspensionRestLength = 0.35f;
    float suspensionStiffness = 30.0f;    // per unit of the body's mass
    float suspensionDamping = 4.0f;       // relative to the ground under the wheel
    float suspensionCompression = 2.5f;
    // Tyre grip, in g: the force a wheel holds before it slides, per unit of
    // the load on it, shared by cornering, driving and braking. A wheel braked
    // beyond it locks and slides.
    float frictionSlip = 0.85f;
    // How much of the sideways tyre force rolls the body (0 none, 1 all, as
    // the tyres would): with a high centre of mass, a hard turn tips the vehicle.
    float rollInfluence = 1.0f;

    bool operator==(const VehicleTuning&) const = default;
};

namespace detail {
class DriveVehicle;
}

class DriveController : public Component {
public:
    YM_COMPONENT(DriveController)

    bool canControl = true;     // reads the driver's input; otherwise coasts and holds
    bool engineRunning = true;
    float fuelInput = 1.0f;     // 0..1 scales the drive; 0 gives none
    // With no pedal held, a vehicle that has come to a stand holds with maxBrakeForce.
    // Standing on that hold or on the handbrake (and no throttle), it does not
    // creep: it stays where it stands on its ground, a moving one too, on
    // slopes as steep as the tyres' grip allows. On a steeper one the hold lets
    // go and the vehicle slides on its locked wheels. Any change of its motion
    // from outside (set_speed, a velocity set on the body, a push) ends the hold.
    VehicleTuning tuning;

    // Overrides the package's input (keyboard, gamepad, on-screen controls) when set.
    std::shared_ptr<VehicleInput> input;

    // Horizontal speed in km/h relative to the ground the wheels stand on (a
    // moving platform counts as still ground), whichever way it goes.
    float speed() const;
    // Speed along the vehicle's heading, relative to the ground: negative when reversing.
    float forward_speed() const;
    // Sets the speed along the heading, relative to the ground; 0 stops the vehicle
    // on its ground, turning included.
    void set_speed(float kmh);

    // Fuel input 0 and engine off: no more drive until StartEngine.
    void KillEngine();
    void StartEngine();
    // Upright with the heading kept, y lowered by 0.3, velocities unchanged.
    void ManualReset();

    float steer_angle() const { return steer_; }
    const VehicleControls& controls() const { return controls_; }
    int wheel_count() const { return static_cast<int>(tuning.wheels.size()); }
    // Where a wheel is drawn; false before the vehicle has been simulated.
    bool WheelPose(int index, Vec3& position, Quat& rotation) const;
    bool grounded() const;  // any wheel touches the ground
    // Velocity (m/s, world axes) of the ground under the wheels that touch it; zero in the air.
    Vec3 ground_velocity() const;
    // Standing and held by the parking hold or the handbrake.
    bool holding() const { return holding_; }

    void Awake() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    detail::DriveVehicle* Vehicle();
    detail::DriveVehicle* Built() const;  // the vehicle as last built, if still current
    VehicleControls ReadInput();
    void ApplyBodyTuning(Rigidbody& rb);

    Ref<Rigidbody> body_;                       // found once, checked on use
    detail::DriveVehicle* vehicle_ = nullptr;  // owned by the physics world; checked against it on use
    float steer_ = 0.0f;
    bool holding_ = false;
    VehicleControls controls_;
    std::vector<Vec3> points_;  // scratch: the wheels in the body's frame
    bool parked_ = false;
    bool warned_ = false;
};

// ---------------------------------------------------------------- camera

enum class CameraView : int32_t { Chase = 0, Near = 1, Cinematic = 2, TopDown = 3 };

class DriveCamera : public Component {
public:
    YM_COMPONENT(DriveCamera)

    Ref<DriveController> target;  // empty: the player's vehicle
    CameraView view = CameraView::Chase;
    float chaseDistance = 7.0f;
    float chaseHeight = 3.0f;
    float lookHeight = 1.5f;
    float chaseClearance = 0.4f;        // kept between the camera and a collider in the way
    Vec3 nearOffset{0.0f, 2.4f, 0.6f};  // in the vehicle's space, looking ahead
    float topDownHeight = 22.0f;        // straight above the vehicle, its front up the screen
    float cinematicRange = 40.0f;       // a new camera spot once the vehicle is this far
    float cinematicHeight = 4.0f;
    float cinematicSide = 9.0f;
    float positionSmoothing = 5.0f;     // per second
    float rotationSmoothing = 8.0f;

    // The chase view's rear view: after rearViewDelay seconds (game time) of
    // reversing under power (the brake held going backwards, summed over one
    // backward move) it swings round the vehicle's side, over rearViewSwing
    // seconds, to look back over the back end from above the front; after as
    // long driving forward it swings back. Standing, coasting, rolling back by
    // itself or a shorter tap of either pedal turns nothing. The saved switch
    // kRearViewOffKey (0 or absent: on, anything else: off) sets rearView
    // whenever the camera is enabled. Set in code only: scene files keep the defaults.
    static constexpr const char* kRearViewOffKey = "RearViewOff";
    bool rearView = true;
    float rearViewDelay = 0.5f;
    float rearViewSwing = 0.8f;
    float rearViewLift = 2.5f;     // metres higher than the chase height when looking back
    float rearViewReach = 5.0f;    // metres behind the vehicle the look point moves when looking back
    float rearViewMoving = 1.0f;   // km/h along the heading below which the vehicle counts as standing
    // Whether the chase view turns, or has turned, to look back.
    bool looking_back() const { return looking_back_; }

    void NextView();  // chase, near, top-down, cinematic, chase...
    void SwitchToCinematic();
    void SetView(CameraView v);

    void OnEnable() override;  // reads the rear-view switch; becomes the player's camera when there is none
    void LateUpdate() override;

private:
    // The vehicle followed last and its body, looked up only when the vehicle changes.
    Ref<DriveController> followed_;
    Ref<Rigidbody> body_;
    Vec3 heading_{0, 0, 1};
    Vec3 spot_{0, 0, 0};
    bool has_spot_ = false;
    bool placed_ = false;
    // The rear view: how long the vehicle has reversed under power in its
    // current backward move, or driven forward without a break; which way the
    // view is turning; how far round it is, 0 looking ahead to 1 looking back.
    float reversing_for_ = 0.0f;
    float forward_for_ = 0.0f;
    bool looking_back_ = false;
    float swing_ = 0.0f;

    // Where the chase camera may stand on the way from `pivot` to `wanted`.
    Vec3 ClearOfColliders(const Vec3& pivot, const Vec3& wanted) const;
    // Follows the vehicle's motion for the rear view and moves the swing on by `dt` real seconds.
    void TrackRearView(const DriveController& car, float dt);
};

// ---------------------------------------------------------------- touch controls

// The package side of the on-screen controls: plain setters for the UI layer,
// read by the player's vehicle through the control type of DriveSettings.
// No drawing here.
class TouchControls : public Component {
public:
    YM_COMPONENT(TouchControls)

    Vec2 wheelCenter{180.0f, 180.0f};  // screen pixels
    float wheelMaxAngle = 270.0f;      // wheel turn for full lock
    float wheelReturnSpeed = 540.0f;   // degrees per second once let go
    float tiltSensitivity = 2.5f;      // full lock at 1 / this g of sideways tilt
    float tiltKeySpeed = 1.5f;         // the keyboard stand-in for tilt (Q, E): g per second
    // The drawn controls of each control type, by its index (0 touch buttons,
    // 1 tilt, 2 steering wheel, 3 joystick): the current type's are shown, the others hidden.
    std::vector<Ref<GameObject>> schemes;

    // Buttons: throttle and brake for every type, left and right for touch buttons.
    void SetThrottle(bool held) { throttle_ = held; }
    void SetBrake(bool held) { brake_ = held; }
    void SetLeft(bool held) { left_ = held; }
    void SetRight(bool held) { right_ = held; }
    void SetHandbrake(bool held) { handbrake_ = held; }
    // The steering wheel, dragged by a pointer around wheelCenter.
    void WheelPointerDown(const Vec2& screen);
    void WheelDrag(const Vec2& screen);
    void WheelPointerUp();
    float wheel_angle() const { return wheel_angle_; }
    // The joystick: x steers, y above 0 is throttle and below 0 brake; each from -1 to 1.
    void SetJoystick(const Vec2& axes);
    void ReleaseAll();

    VehicleControls Read() const;
    // Shows the drawn controls of the current control type and hides the others.
    void ShowScheme();
    // The controls the player's vehicle reads: the last started, enabled ones
    // of the current world, or of the given one.
    static TouchControls* Active();
    static TouchControls* ActiveIn(World& world);

    void Start() override;  // the package's start-up of the controls
    void OnDisable() override;
    void Update() override;

private:
    bool throttle_ = false, brake_ = false, left_ = false, right_ = false, handbrake_ = false;
    bool wheel_held_ = false;
    float wheel_angle_ = 0.0f;
    float pointer_angle_ = 0.0f;
    Vec2 joystick_{0, 0};
    float key_tilt_ = 0.0f;
    int shown_scheme_ = -1;
};

// ---------------------------------------------------------------- spawning

// Makes a new vehicle; wired to scene prefabs, code-built vehicles or clones.
class VehicleTemplate {
public:
    virtual ~VehicleTemplate() = default;
    // A new vehicle with its root at the pose; nullptr when it cannot be made.
    virtual GameObject* Instantiate(const Vec3& position, const Quat& rotation) const = 0;
};

class FunctionVehicleTemplate final : public VehicleTemplate {
public:
    using Make = std::function<GameObject*(const Vec3& position, const Quat& rotation)>;
    explicit FunctionVehicleTemplate(Make make) : make_(std::move(make)) {}
    GameObject* Instantiate(const Vec3& position, const Quat& rotation) const override {
        return make_ ? make_(position, rotation) : nullptr;
    }

private:
    Make make_;
};

class PrefabVehicleTemplate final : public VehicleTemplate {
public:
    explicit PrefabVehicleTemplate(Prefab prefab) : prefab_(std::move(prefab)) {}
    GameObject* Instantiate(const Vec3& position, const Quat& rotation) const override;

private:
    Prefab prefab_;
};

namespace Drive {

// The player's vehicle and camera; empty when none is registered or it was destroyed.
DriveController* PlayerVehicle();
DriveCamera* PlayerCamera();
void RegisterPlayerVehicle(DriveController* vehicle);
void RegisterPlayerCamera(DriveCamera* camera);

// A new vehicle from the template at the pose. As the player's vehicle it is
// registered, controllable and has its engine running. nullptr, with a logged
// error, when the template makes nothing or something without a DriveController.
DriveController* Spawn(const VehicleTemplate& vehicle, const Vec3& position, const Quat& rotation,
                       bool registerAsPlayer = true, bool controllable = true, bool engineRunning = true);
DriveController* Spawn(const Prefab& vehicle, const Vec3& position, const Quat& rotation,
                       bool registerAsPlayer = true, bool controllable = true, bool engineRunning = true);

// A new audio source on a child object named `name` of `parent`: spatial
// between the two distances, playing at once when asked. With
// destroyAfterFinished (and no loop) the child is removed once the clip has
// played, counted in game time from now; clipSeconds <= 0 uses the settings' default length.
AudioSource* NewAudioSource(GameObject& parent, const std::string& name, float minDistance, float maxDistance,
                            float volume, const std::string& clip, bool loop, bool playNow,
                            bool destroyAfterFinished, float clipSeconds = -1.0f);

}  // namespace Drive
}  // namespace ym
