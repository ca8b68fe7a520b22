/*
 * Turns touches on the on-screen controls into one VehicleControls. The pointer handlers and
 * setters only store state; Update eases the wheel and key tilt over time, and Read combines the
 * stored state according to the world's control type, changing nothing. Each world remembers the
 * controls started last, and lookups return them only while they are active and enabled.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "platform/drive.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/registry.h"
#include "platform/time.h"

namespace ym {

namespace {

// The last started controls of one world.
struct ActiveTouchControls {
    Ref<TouchControls> controls;
};

float AngleOf(const Vec2& v) { return std::atan2(v.y, v.x) * math::kRad2Deg; }

// Brings an angle into (-180, 180]: 350 becomes -10, and -180 becomes 180.
float Wrap180(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a <= -180.0f) a += 360.0f;
    return a;
}

}  // namespace

TouchControls* TouchControls::Active() {
    World* w = World::Current();
    return w ? ActiveIn(*w) : nullptr;
}

TouchControls* TouchControls::ActiveIn(World& world) {
    ActiveTouchControls* active = world.FindSystem<ActiveTouchControls>();
    TouchControls* t = active ? active->controls.get() : nullptr;
    return t && t->isActiveAndEnabled() ? t : nullptr;
}

void TouchControls::Start() {
    ReleaseAll();
    // A later Start in the same world takes this place. Disabling does not hand it back, so
    // ActiveIn then gives nullptr, not the earlier controls.
    world().GetSystem<ActiveTouchControls>().controls.Reset(this);
    ShowScheme();
}

void TouchControls::ShowScheme() {
    const int type = static_cast<int>(DriveSettings::Of(world()).controlType);
    shown_scheme_ = type;
    // A group's index in schemes is its ControlType value; empty entries are skipped.
    for (size_t i = 0; i < schemes.size(); ++i)
        if (GameObject* group = schemes[i].get()) group->SetActive(static_cast<int>(i) == type);
}

void TouchControls::OnDisable() { ReleaseAll(); }

// Leaves wheel_angle_ alone: with the wheel let go, Update turns it back gradually.
void TouchControls::ReleaseAll() {
    throttle_ = brake_ = left_ = right_ = handbrake_ = false;
    wheel_held_ = false;
    joystick_ = Vec2(0);
}

void TouchControls::WheelPointerDown(const Vec2& screen) {
    wheel_held_ = true;
    // Only the starting angle is kept, so grabbing the rim anywhere does not turn the wheel.
    // wheelCenter must be set before this.
    pointer_angle_ = AngleOf(screen - wheelCenter);
}

void TouchControls::WheelDrag(const Vec2& screen) {
    if (!wheel_held_) return;
    // The wrap keeps a small drag small across the half turn: from 170 to -170 the raw difference
    // is -340, wrapped to 20, so the wheel turns by -20.
    float a = AngleOf(screen - wheelCenter);
    // Screen y points up: turning the wheel clockwise lowers the pointer's angle and steers right.
    float turned = -Wrap180(a - pointer_angle_);
    pointer_angle_ = a;
    // Turn beyond the limit is dropped, so dragging back takes effect at once.
    wheel_angle_ = std::clamp(wheel_angle_ + turned, -wheelMaxAngle, wheelMaxAngle);
}

void TouchControls::WheelPointerUp() { wheel_held_ = false; }

void TouchControls::SetJoystick(const Vec2& axes) {
    // Each axis on its own: a push into a corner is full steer and full throttle at once.
    joystick_ = glm::clamp(axes, Vec2(-1.0f), Vec2(1.0f));
}

void TouchControls::Update() {
    if (static_cast<int>(DriveSettings::Of(world()).controlType) != shown_scheme_) ShowScheme();
    // Unscaled, so the easing does not depend on the time scale.
    const float dt = Time::unscaled_delta_time();
    if (!wheel_held_) wheel_angle_ = math::MoveTowards(wheel_angle_, 0.0f, wheelReturnSpeed * dt);
    // Q and E tilt a pretend device on a desktop, half a g each way.
    float want = 0.5f * ((Input::GetKey(Key::E) ? 1.0f : 0.0f) - (Input::GetKey(Key::Q) ? 1.0f : 0.0f));
    key_tilt_ = math::MoveTowards(key_tilt_, want, tiltKeySpeed * dt);
}

// The pedal buttons and handbrake count in every scheme; the control type chooses the steering.
VehicleControls TouchControls::Read() const {
    VehicleControls c;
    c.throttle = throttle_ ? 1.0f : 0.0f;
    c.brake = brake_ ? 1.0f : 0.0f;
    c.handbrake = handbrake_;
    // Our world's settings and tilt, whichever world is current.
    InputState& input = world().input();
    switch (DriveSettings::Of(world()).controlType) {
        case ControlType::TouchButtons:
            c.steer = (right_ ? 1.0f : 0.0f) - (left_ ? 1.0f : 0.0f);
            break;
        // With a tiltSensitivity of 2, half a g is full steer.
        case ControlType::Tilt:
            // Tilted to the right (positive x) steers right.
            c.steer = std::clamp((input.acceleration().x + key_tilt_) * tiltSensitivity, -1.0f, 1.0f);
            break;
        case ControlType::SteeringWheel:
            // The check avoids dividing by a zero limit.
            c.steer = wheelMaxAngle > 0.0f ? std::clamp(wheel_angle_ / wheelMaxAngle, -1.0f, 1.0f) : 0.0f;
            break;
        case ControlType::Joystick:
            c.steer = joystick_.x;
            // The stronger of button and stick wins: y = -0.6 brakes at 0.6 and adds no throttle.
            c.throttle = std::max(c.throttle, std::max(joystick_.y, 0.0f));
            c.brake = std::max(c.brake, std::max(-joystick_.y, 0.0f));
            break;
    }
    return c;
}

}  // namespace ym

YM_REGISTER(ym::TouchControls, [](auto& t) {
    using ym::TouchControls;
    t.Field("wheelCenter", &TouchControls::wheelCenter);
    t.Field("wheelMaxAngle", &TouchControls::wheelMaxAngle);
    t.Field("wheelReturnSpeed", &TouchControls::wheelReturnSpeed);
    t.Field("tiltSensitivity", &TouchControls::tiltSensitivity);
    t.Field("tiltKeySpeed", &TouchControls::tiltKeySpeed);
    t.Field("schemes", &TouchControls::schemes);
    t.Method("ReleaseAll", &TouchControls::ReleaseAll);
});
