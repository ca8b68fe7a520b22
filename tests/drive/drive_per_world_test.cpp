// The player's vehicle and camera, the touch controls and the drive settings
// belong to one world: a second world in the same process starts clean.
#include <gtest/gtest.h>

#include "engine/core/world.h"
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
    DriveSettings::Instance().SetControlType(2);
    ASSERT_EQ(TouchControls::Active(), touch);

    {
        World second;  // the newest: platform calls now reach it
        second.NewScene("S");
        EXPECT_EQ(Drive::PlayerVehicle(), nullptr);
        EXPECT_EQ(TouchControls::Active(), nullptr);
        EXPECT_EQ(DriveSettings::Instance().controlType, ControlType::TouchButtons);
        DriveSettings::Instance().SetControlType(3);
        Drive::RegisterPlayerVehicle(second.CreateObject("tractor")->AddComponent<DriveController>());

        World::CurrentScope scope(first);
        EXPECT_EQ(Drive::PlayerVehicle(), vehicle);
        EXPECT_EQ(TouchControls::Active(), touch);
        EXPECT_EQ(DriveSettings::Instance().controlType, ControlType::SteeringWheel);
    }
    // The second world is gone with its state; the first kept its own.
    EXPECT_EQ(Drive::PlayerVehicle(), vehicle);
    EXPECT_EQ(DriveSettings::Instance().controlType, ControlType::SteeringWheel);
}

}  // namespace
}  // namespace ym
