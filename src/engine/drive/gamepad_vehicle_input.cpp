#include "engine/drive/gamepad_vehicle_input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace ym {

namespace {
// Rescaled past the dead zone so that a slight push starts from 0, not from 0.15.
float Live(float v) {
    const float m = std::fabs(v);
    if (m < GamepadVehicleInput::kDeadZone) return 0.0f;
    return std::copysign(std::min(1.0f, (m - GamepadVehicleInput::kDeadZone) / (1.0f - GamepadVehicleInput::kDeadZone)), v);
}
}  // namespace

VehicleControls GamepadVehicleInput::From(const InputState& in) {
    VehicleControls c;
    const float forward = -Live(in.pad_axis(PadAxis::LeftY));  // the stick's y grows downwards
    c.steer = Live(in.pad_axis(PadAxis::LeftX));
    c.throttle = std::max(Live(in.pad_axis(PadAxis::TriggerRight)), std::max(0.0f, forward));
    c.brake = std::max(Live(in.pad_axis(PadAxis::TriggerLeft)), std::max(0.0f, -forward));
    c.handbrake = in.pad_button(PadButton::B) || in.pad_button(PadButton::X);
    return c;
}

VehicleControls GamepadVehicleInput::Read() {
    World* w = World::Current();
    return w ? From(w->input()) : VehicleControls{};
}

}  // namespace ym
