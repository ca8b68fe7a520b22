#include "game/autopilot/autopilot_hands.h"

#include <algorithm>
#include <cmath>

#include "engine/drive/touch_drive_control.h"
#include "platform/game_object.h"
#include "platform/input.h"

namespace ym {

namespace {

using Role = TouchDriveControl::Role;


}  // namespace

// The shown control of that role, if the scheme draws one; looked for again only once the last one found is hidden.
TouchDriveControl* TouchHands::Shown(Role role) {
    Ref<TouchDriveControl>& found = found_[static_cast<size_t>(role)];
    if (TouchDriveControl* c = found.get(); c && c->isActiveAndEnabled()) return c;
    found.Reset();
    for (TouchDriveControl* c : FindObjectsOfType<TouchDriveControl>())
        if (c->role == role && c->isActiveAndEnabled()) {
            found.Reset(c);
            return c;
        }
    return nullptr;
}

namespace {

bool Holds(const TouchDriveControl& control, int finger) {
    const auto& f = control.fingers();
    return std::find(f.begin(), f.end(), finger) != f.end();
}

// Whether the finger is down on that control; a finger down on nothing (its
// control was hidden under it, or it missed) is lifted, to touch again next frame.
bool Touching(InputState& in, int finger, const TouchDriveControl& control) {
    if (!in.finger_down_now(finger)) return false;
    if (Holds(control, finger)) return true;
    in.LiftFinger(finger);
    return false;
}

}  // namespace

// One finger held on a control while `want`, lifted otherwise (or when the control is not shown).
void TouchHands::Hold(InputState& in, int finger, Role role, bool want) {
    TouchDriveControl* control = want ? Shown(role) : nullptr;
    if (!control) {
        if (in.finger_down_now(finger)) in.LiftFinger(finger);
        return;
    }
    if (!in.finger_down_now(finger))
        in.SetFinger(finger, true, control->ScreenCenter());
    else if (!Holds(*control, finger))
        in.LiftFinger(finger);
}

namespace {

Vec2 OnCircle(const Vec2& center, float radius, float degrees) {
    const float a = degrees * math::kDeg2Rad;
    return center + radius * Vec2(std::cos(a), std::sin(a));
}

}  // namespace

void KeyHands::Drive(World& world, const DriveIntent& intent) {
    InputState& in = world.input();
    in.SetKey(Key::Up, intent.up);
    in.SetKey(Key::Down, intent.down);
    in.SetKey(Key::Left, intent.left);
    in.SetKey(Key::Right, intent.right);
}

bool TouchHands::ChooseScheme() {
    static constexpr const char* kButtons[] = {"SchemeButtons", "SchemeTilt", "SchemeWheel", "SchemeJoystick"};
    if (!click_ || !click_("Canvas/InGameUI/PauseButton")) return false;
    if (!click_(std::string("Canvas/PausePanel/") + kButtons[static_cast<int>(scheme_)])) return false;
    // The touch buttons and the wheel close the panel themselves.
    if (scheme_ == ControlType::Tilt || scheme_ == ControlType::Joystick) return click_("Canvas/PausePanel/Resume");
    return true;
}

void TouchHands::Drive(World& world, const DriveIntent& intent) {
    World::CurrentScope scope(world);
    InputState& in = world.input();
    if (!chosen_) {
        // Once the level runs, its pause button showing.
        if (!TouchControls::ActiveIn(world)) return;
        chosen_ = ChooseScheme();
        return;
    }
    const float steer = (intent.right ? 1.0f : 0.0f) - (intent.left ? 1.0f : 0.0f);
    switch (scheme_) {
        case ControlType::TouchButtons:
            Hold(in, kAcceleratorFinger, Role::Accelerator, intent.up);
            Hold(in, kBrakeFinger, Role::Brake, intent.down);
            Hold(in, kSteerFinger, Role::Left, intent.left && !intent.right);
            Hold(in, kRightFinger, Role::Right, intent.right && !intent.left);
            break;
        case ControlType::Tilt: {
            Hold(in, kAcceleratorFinger, Role::Accelerator, intent.up);
            Hold(in, kBrakeFinger, Role::Brake, intent.down);
            // The device tilted sideways just far enough for that much lock.
            const TouchControls* controls = TouchControls::ActiveIn(world);
            const float sensitivity = controls && controls->tiltSensitivity > 0.0f ? controls->tiltSensitivity : 1.0f;
            const float x = steer / sensitivity;
            in.SetAcceleration(Vec3(x, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - x * x))));
            break;
        }
        case ControlType::SteeringWheel: {
            Hold(in, kAcceleratorFinger, Role::Accelerator, intent.up);
            Hold(in, kBrakeFinger, Role::Brake, intent.down);
            TouchDriveControl* wheel = Shown(Role::Wheel);
            TouchControls* controls = TouchControls::ActiveIn(world);
            if (!wheel || !controls) {
                if (in.finger_down_now(kSteerFinger)) in.LiftFinger(kSteerFinger);
                break;
            }
            const Vec2 center = wheel->ScreenCenter();
            const float grip = wheel->ScreenRadius() * 0.8f;  // on the rim
            if (!in.finger_down_now(kSteerFinger)) {
                wheel_finger_angle_ = 90.0f;
                if (std::fabs(steer * controls->wheelMaxAngle - controls->wheel_angle()) < 0.01f) break;  // nothing to turn
                in.SetFinger(kSteerFinger, true, OnCircle(center, grip, wheel_finger_angle_));
                break;
            }
            // Turned towards full lock or back to straight, at most a short drag a frame;
            // turning clockwise (to the right) moves the finger clockwise.
            if (!Touching(in, kSteerFinger, *wheel)) break;
            const float diff = steer * controls->wheelMaxAngle - controls->wheel_angle();
            if (std::fabs(diff) < 0.01f) break;
            wheel_finger_angle_ -= std::clamp(diff, -150.0f, 150.0f);
            in.MoveFinger(kSteerFinger, OnCircle(center, grip, wheel_finger_angle_));
            break;
        }
        case ControlType::Joystick: {
            TouchDriveControl* stick = Shown(Role::Joystick);
            if (!stick) {
                if (in.finger_down_now(kSteerFinger)) in.LiftFinger(kSteerFinger);
                break;
            }
            const float push = (intent.up ? 1.0f : 0.0f) - (intent.down ? 1.0f : 0.0f);
            const Vec2 at = stick->ScreenCenter() + Vec2(steer, push) * (TouchDriveControl::kFullPush * stick->ScreenRadius());
            if (!in.finger_down_now(kSteerFinger))
                in.SetFinger(kSteerFinger, true, at);
            else if (Touching(in, kSteerFinger, *stick))
                in.MoveFinger(kSteerFinger, at);
            break;
        }
    }
}

std::optional<ControlType> ControlTypeFromName(const std::string& name) {
    for (ControlType t : {ControlType::TouchButtons, ControlType::Tilt, ControlType::SteeringWheel, ControlType::Joystick})
        if (name == ControlTypeName(t)) return t;
    return std::nullopt;
}

const char* ControlTypeName(ControlType type) {
    switch (type) {
        case ControlType::TouchButtons: return "buttons";
        case ControlType::Tilt: return "tilt";
        case ControlType::SteeringWheel: return "wheel";
        case ControlType::Joystick: return "joystick";
    }
    return "buttons";
}

}  // namespace ym
