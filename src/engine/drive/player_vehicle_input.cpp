/*
 * Combines keyboard, gamepad and touch input field by field, so no device has to be selected and
 * an idle one, reading 0, never masks another.
 */
#include "engine/drive/player_vehicle_input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace ym {

VehicleControls PlayerVehicleInput::Merge(const VehicleControls& a, const VehicleControls& b) {
    VehicleControls m;
    m.throttle = std::max(a.throttle, b.throttle);
    m.brake = std::max(a.brake, b.brake);
    // Compared by size, with the sign kept: -1 beats 0.4. On a tie the first argument wins.
    m.steer = std::fabs(b.steer) > std::fabs(a.steer) ? b.steer : a.steer;
    m.handbrake = a.handbrake || b.handbrake;
    return m;
}

VehicleControls PlayerVehicleInput::Read() {
    VehicleControls c = Merge(KeyboardVehicleInput::From(world_.input()), GamepadVehicleInput::From(world_.input()));
    if (TouchControls* touch = TouchControls::ActiveIn(world_)) c = Merge(c, touch->Read());
    return c;
}

PlayerVehicleInput& PlayerVehicleInput::Of(World& world) { return world.GetSystem<PlayerVehicleInput>(); }

}  // namespace ym
