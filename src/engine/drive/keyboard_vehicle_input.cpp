/*
 * Turns held keys into full-strength pedals and steering, with Read taking the current world's
 * input and giving neutral controls when there is no world.
 */
#include "engine/drive/keyboard_vehicle_input.h"

#include "engine/core/world.h"

namespace ym {

VehicleControls KeyboardVehicleInput::From(const InputState& in) {
    auto held = [&in](Key a, Key b) { return in.key(a) || in.key(b); };
    VehicleControls c;
    c.throttle = held(Key::Up, Key::W) ? 1.0f : 0.0f;
    c.brake = held(Key::Down, Key::S) ? 1.0f : 0.0f;
    // Left and right held together cancel to 0.
    c.steer = (held(Key::Right, Key::D) ? 1.0f : 0.0f) - (held(Key::Left, Key::A) ? 1.0f : 0.0f);
    c.handbrake = in.key(Key::Space);
    return c;
}

VehicleControls KeyboardVehicleInput::Read() {
    World* w = World::Current();
    return w ? From(w->input()) : VehicleControls{};
}

}  // namespace ym
