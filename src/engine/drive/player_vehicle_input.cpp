#include "engine/drive/player_vehicle_input.h"

#include <algorithm>
#include <cmath>

namespace ym {

VehicleControls PlayerVehicleInput::Merge(const VehicleControls& a, const VehicleControls& b) {
    VehicleControls m;
    m.throttle = std::max(a.throttle, b.throttle);
    m.brake = std::max(a.brake, b.brake);
    m.steer = std::fabs(b.steer) > std::fabs(a.steer) ? b.steer : a.steer;
    m.handbrake = a.handbrake || b.handbrake;
    return m;
}

VehicleControls PlayerVehicleInput::Read() {
    VehicleControls c = Merge(keyboard_.Read(), gamepad_.Read());
    if (TouchControls* touch = TouchControls::Active()) c = Merge(c, touch->Read());
    return c;
}

PlayerVehicleInput& PlayerVehicleInput::Shared() {
    static PlayerVehicleInput shared;
    return shared;
}

}  // namespace ym
