#pragma once
// The package's input for the player's vehicle: keyboard, gamepad and the
// active on-screen controls, merged (the strongest pedal, the widest steer).
#include "engine/drive/gamepad_vehicle_input.h"
#include "engine/drive/keyboard_vehicle_input.h"
#include "platform/drive.h"

namespace ym {

class PlayerVehicleInput final : public VehicleInput {
public:
    VehicleControls Read() override;
    static VehicleControls Merge(const VehicleControls& a, const VehicleControls& b);
    static PlayerVehicleInput& Shared();

private:
    KeyboardVehicleInput keyboard_;
    GamepadVehicleInput gamepad_;
};

}  // namespace ym
