#pragma once
// How the autopilot's decisions reach the game: as the driving keys, or as
// fingers on the drawn controls of one control scheme (and the tilt reading),
// through the same UI hit testing and touch controls as a player's fingers.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/world.h"
#include "engine/drive/touch_drive_control.h"
#include "platform/drive.h"

namespace ym {

// What the driver wants for the coming frame: the keyboard's four driving keys.
struct DriveIntent {
    bool up = false, down = false, left = false, right = false;
};

class AutopilotHands {
public:
    virtual ~AutopilotHands() = default;
    virtual void Drive(World& world, const DriveIntent& intent) = 0;
};

// Up, Down, Left and Right.
class KeyHands final : public AutopilotHands {
public:
    void Drive(World& world, const DriveIntent& intent) override;
};

// Fingers on the scheme's drawn controls: the accelerator and the brake pedal
// (the joystick instead for that scheme), and the steering as the scheme has
// it: the left and right buttons, the tilt, the wheel turned by a finger
// dragged round it, or the stick pushed sideways.
//
// Before its first touch it chooses the scheme as a player does, on the pause
// panel (and resumes where that leaves the game paused), so a recording of
// its run replays with the same controls.
class TouchHands final : public AutopilotHands {
public:
    // Clicks the button at an object path; true when clicked.
    using Click = std::function<bool(const std::string& path)>;
    TouchHands(ControlType scheme, Click click) : scheme_(scheme), click_(std::move(click)) {}
    void Drive(World& world, const DriveIntent& intent) override;

    // The fingers it uses.
    static constexpr int kAcceleratorFinger = 1, kBrakeFinger = 2, kSteerFinger = 3, kRightFinger = 4;

private:
    using Role = TouchDriveControl::Role;
    TouchDriveControl* Shown(Role role);
    void Hold(InputState& in, int finger, Role role, bool want);

    bool ChooseScheme();

    ControlType scheme_;
    Click click_;
    bool chosen_ = false;
    std::array<Ref<TouchDriveControl>, 7> found_;  // by role
    float wheel_finger_angle_ = 90.0f;  // where the finger on the wheel is, degrees counter-clockwise from the right
};

// "buttons", "tilt", "wheel", "joystick" and their control types.
std::optional<ControlType> ControlTypeFromName(const std::string& name);
const char* ControlTypeName(ControlType type);

}  // namespace ym
