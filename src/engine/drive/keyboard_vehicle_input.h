#pragma once
// Arrows or WASD, space for the handbrake, through the engine's key state (so
// an input script in a headless run drives the same way).
#include "platform/drive.h"

namespace ym {

class InputState;

class KeyboardVehicleInput final : public VehicleInput {
public:
    VehicleControls Read() override;
    static VehicleControls From(const InputState& input);
};

}  // namespace ym
