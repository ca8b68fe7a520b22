#pragma once
// The package's input for the player's vehicle: keyboard, gamepad and the
// active on-screen controls, merged (the strongest pedal, the widest steer).
// One per world, made with it on first use: it reads that world's input and
// controls whichever world is current.
#include "engine/drive/gamepad_vehicle_input.h"
#include "engine/drive/keyboard_vehicle_input.h"
#include "platform/drive.h"

namespace ym {

class World;

class PlayerVehicleInput final : public VehicleInput {
public:
    explicit PlayerVehicleInput(World& world) : world_(world) {}

    VehicleControls Read() override;
    static VehicleControls Merge(const VehicleControls& a, const VehicleControls& b);
    // The player's input of this world.
    static PlayerVehicleInput& Of(World& world);

private:
    World& world_;
};

}  // namespace ym
