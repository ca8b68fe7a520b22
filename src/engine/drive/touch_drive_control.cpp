#include "engine/drive/touch_drive_control.h"

#include <algorithm>

#include "engine/ui/ui_layout.h"
#include "platform/game_object.h"
#include "platform/registry.h"

namespace ym {

TouchControls* TouchDriveControl::Controls() const { return gameObject().GetComponentInParent<TouchControls>(); }

Vec2 TouchDriveControl::ScreenCenter() const {
    const RectTransform* rt = GetComponent<RectTransform>();
    return rt ? rt->screen_rect().center() : Vec2(0.0f);
}

float TouchDriveControl::ScreenRadius() const {
    const RectTransform* rt = GetComponent<RectTransform>();
    return rt ? rt->screen_rect().width * 0.5f : 0.0f;
}

void TouchDriveControl::Hold(bool held) {
    TouchControls* c = Controls();
    if (!c) return;
    switch (role) {
        case Role::Accelerator: c->SetThrottle(held); break;
        case Role::Brake: c->SetBrake(held); break;
        case Role::Left: c->SetLeft(held); break;
        case Role::Right: c->SetRight(held); break;
        case Role::Handbrake: c->SetHandbrake(held); break;
        case Role::Wheel:
            if (!held) c->WheelPointerUp();
            break;
        case Role::Joystick:
            if (!held) {
                c->SetJoystick(Vec2(0.0f));
                if (RectTransform* k = knob.get()) k->set_anchored_position(Vec2(0.0f));
            }
            break;
    }
}

void TouchDriveControl::MoveStick(const Vec2& screen) {
    const float radius = ScreenRadius();
    TouchControls* c = Controls();
    if (!c || radius <= 0.0f) return;
    // The knob stays within the base; 70 % of the way out is full on an axis,
    // so the diagonals reach full steer and full throttle together.
    Vec2 offset = (screen - ScreenCenter()) / radius;
    const float len = glm::length(offset);
    if (len > 1.0f) offset /= len;
    c->SetJoystick(offset / kFullPush);
    if (RectTransform* k = knob.get()) {
        const RectTransform* rt = GetComponent<RectTransform>();
        const float half = rt ? rt->size_delta().x * 0.5f : 0.0f;  // the base's radius in canvas units
        k->set_anchored_position(offset * half);
    }
}

void TouchDriveControl::OnPointerDown(int finger, const Vec2& screen) {
    // The wheel and the stick follow one finger; a pedal takes any number.
    if ((role == Role::Wheel || role == Role::Joystick) && !fingers_.empty()) return;
    fingers_.push_back(finger);
    if (role == Role::Wheel) {
        if (TouchControls* c = Controls()) {
            c->wheelCenter = ScreenCenter();
            c->WheelPointerDown(screen);
        }
    } else if (role == Role::Joystick) {
        MoveStick(screen);
    } else if (fingers_.size() == 1) {
        Hold(true);
    }
}

void TouchDriveControl::OnPointerMove(int finger, const Vec2& screen, bool over) {
    if (std::find(fingers_.begin(), fingers_.end(), finger) == fingers_.end()) return;
    switch (role) {
        case Role::Wheel:
            if (TouchControls* c = Controls()) c->WheelDrag(screen);
            break;
        case Role::Joystick: MoveStick(screen); break;
        default:
            // A finger that slides off a pedal lets go of it.
            if (!over) Release(finger);
            break;
    }
}

void TouchDriveControl::OnPointerUp(int finger) { Release(finger); }

void TouchDriveControl::Release(int finger) {
    auto it = std::find(fingers_.begin(), fingers_.end(), finger);
    if (it == fingers_.end()) return;
    fingers_.erase(it);
    if (fingers_.empty()) Hold(false);
}

void TouchDriveControl::OnDisable() {
    if (fingers_.empty()) return;
    fingers_.clear();
    Hold(false);
}

void TouchDriveControl::LateUpdate() {
    if (role != Role::Wheel) return;
    // Turned as the wheel is turned: clockwise (to the right) is a negative UI turn.
    if (const TouchControls* c = Controls()) transform().set_local_euler_angles(Vec3(0.0f, 0.0f, -c->wheel_angle()));
}

}  // namespace ym

YM_REGISTER(ym::TouchDriveControl, [](auto& t) {
    t.Field("role", &ym::TouchDriveControl::role);
    t.Field("knob", &ym::TouchDriveControl::knob);
});
