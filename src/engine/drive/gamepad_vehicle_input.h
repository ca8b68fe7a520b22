#pragma once
// A game controller, through the engine's input state (the window glue feeds
// it from SDL, tests feed it directly): the left stick steers and, pushed
// forward or back, drives and brakes; the right trigger is throttle, the left
// one brake; B or X the handbrake (A clicks the pointer in menus).
#include "platform/drive.h"

namespace ym {

class InputState;

class GamepadVehicleInput final : public VehicleInput {
public:
    static constexpr float kDeadZone = 0.15f;

    VehicleControls Read() override;
    static VehicleControls From(const InputState& input);
};

}  // namespace ym
