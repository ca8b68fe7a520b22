#include "engine/drive/gamepad_vehicle_input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace ym {

namespace {
float Axis(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    float v = static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f;
    if (std::fabs(v) < GamepadVehicleInput::kDeadZone) return 0.0f;
    return std::clamp(v, -1.0f, 1.0f);
}
}  // namespace

GamepadVehicleInput::~GamepadVehicleInput() {
    if (pad_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerClose(pad_);
}

VehicleControls GamepadVehicleInput::Read() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        pad_ = nullptr;  // SDL went down and took the controller with it
        return {};
    }
    if (pad_ && !SDL_GameControllerGetAttached(pad_)) {
        SDL_GameControllerClose(pad_);
        pad_ = nullptr;
    }
    if (!pad_)
        for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
            if (SDL_IsGameController(i)) pad_ = SDL_GameControllerOpen(i);
    if (!pad_) return {};
    VehicleControls c;
    c.steer = Axis(pad_, SDL_CONTROLLER_AXIS_LEFTX);
    c.throttle = std::max(0.0f, Axis(pad_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    c.brake = std::max(0.0f, Axis(pad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    c.handbrake = SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_A) ||
                  SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_B);
    return c;
}

}  // namespace ym
