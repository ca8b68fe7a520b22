// The player's vehicle and camera, the touch controls and the drive settings
// belong to one world: a second world in the same process starts clean.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/drive/player_vehicle_input.h"
#include "platform/drive.h"

namespace ym {
namespace {

TEST(DrivePerWorld, RegistryTouchControlsAndSettingsStayWithTheirWorld) {
    World first;
    first.NewScene("S");
    auto* touch = first.CreateObject("touch")->AddComponent<TouchControls>();
    first.Frame(1 / 60.f);  // Start makes them the world's active controls
    auto* vehicle = first.CreateObject("truck")->AddComponent<DriveController>();
    Drive::RegisterPlayerVehicle(vehicle);
    DriveSettings::Of(first).SetControlType(2);
    ASSERT_EQ(TouchControls::Active(), touch);

    {
        World second;  // the newest: platform calls now reach it
        second.NewScene("S");
        EXPECT_EQ(Drive::PlayerVehicle(), nullptr);
        EXPECT_EQ(TouchControls::Active(), nullptr);
        EXPECT_EQ(DriveSettings::Of(second).controlType, ControlType::TouchButtons);
        DriveSettings::Of(second).SetControlType(3);
        Drive::RegisterPlayerVehicle(second.CreateObject("tractor")->AddComponent<DriveController>());

        World::CurrentScope scope(first);
        EXPECT_EQ(Drive::PlayerVehicle(), vehicle);
        EXPECT_EQ(TouchControls::Active(), touch);
        EXPECT_EQ(DriveSettings::Of(first).controlType, ControlType::SteeringWheel);
        EXPECT_EQ(DriveSettings::Of(second).controlType, ControlType::Joystick);
    }
    // The second world is gone with its state; the first kept its own.
    EXPECT_EQ(Drive::PlayerVehicle(), vehicle);
    EXPECT_EQ(DriveSettings::Of(first).controlType, ControlType::SteeringWheel);
}

// The player's input is its world's: keys, pad and touch controls of one run
// never drive the other's vehicle, whichever world is current when it is read.
TEST(DrivePerWorld, PlayerInputReadsItsOwnWorld) {
    World first;
    first.NewScene("S");
    auto* touch = first.CreateObject("touch")->AddComponent<TouchControls>();
    first.Frame(1 / 60.f);
    DriveSettings::Of(first).SetControlType(0);  // touch buttons
    touch->SetLeft(true);
    first.input().SetKey(Key::W, true);
    first.Frame(1 / 60.f);  // keys are latched at the start of a frame

    World second;  // the newest, so the current one from here on
    second.NewScene("S");
    DriveSettings::Of(second).SetControlType(3);  // joystick: the buttons' left would not steer
    second.input().SetPadButton(PadButton::B, true);
    second.Frame(1 / 60.f);
    ASSERT_EQ(World::Current(), &second);

    const VehicleControls mine = PlayerVehicleInput::Of(first).Read();
    EXPECT_EQ(mine.throttle, 1.0f);
    EXPECT_EQ(mine.steer, -1.0f);
    EXPECT_FALSE(mine.handbrake);
    const VehicleControls theirs = PlayerVehicleInput::Of(second).Read();
    EXPECT_EQ(theirs.throttle, 0.0f);
    EXPECT_EQ(theirs.steer, 0.0f);
    EXPECT_TRUE(theirs.handbrake);
    EXPECT_NE(&PlayerVehicleInput::Of(first), &PlayerVehicleInput::Of(second));
}

}  // namespace
}  // namespace ym
