#pragma once
// The first SDL game controller: left stick steers, right trigger is throttle,
// left trigger brake, A or B the handbrake. Reads nothing unless the app has
// initialised SDL's game controller subsystem, so it never needs a display.
#include "platform/drive.h"

typedef struct _SDL_GameController SDL_GameController;

namespace ym {

class GamepadVehicleInput final : public VehicleInput {
public:
    static constexpr float kDeadZone = 0.15f;

    GamepadVehicleInput() = default;
    ~GamepadVehicleInput() override;
    GamepadVehicleInput(const GamepadVehicleInput&) = delete;
    GamepadVehicleInput& operator=(const GamepadVehicleInput&) = delete;

    VehicleControls Read() override;

private:
    SDL_GameController* pad_ = nullptr;
};

}  // namespace ym
