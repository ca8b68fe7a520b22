#include "engine/drive/keyboard_vehicle_input.h"

#include "platform/input.h"

namespace ym {

VehicleControls KeyboardVehicleInput::Read() {
    auto held = [](Key a, Key b) { return Input::GetKey(a) || Input::GetKey(b); };
    VehicleControls c;
    c.throttle = held(Key::Up, Key::W) ? 1.0f : 0.0f;
    c.brake = held(Key::Down, Key::S) ? 1.0f : 0.0f;
    c.steer = (held(Key::Right, Key::D) ? 1.0f : 0.0f) - (held(Key::Left, Key::A) ? 1.0f : 0.0f);
    c.handbrake = Input::GetKey(Key::Space);
    return c;
}

}  // namespace ym
