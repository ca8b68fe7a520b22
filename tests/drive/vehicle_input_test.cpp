// Driving input: the keyboard through the engine's key state, the four on-screen
// control types, and the merged input the player's vehicle reads.
#include <utility>
#include <vector>

#include "drive_fixture.h"
#include "engine/drive/gamepad_vehicle_input.h"
#include "engine/drive/keyboard_vehicle_input.h"
#include "engine/drive/player_vehicle_input.h"

namespace ym::test {
namespace {

// Raw key, pad and tilt state is written into the world's input, a frame is run to latch it, and a
// reader turns it into VehicleControls for comparison. The touch controls differ: their buttons,
// wheel and joystick are set on the component itself and can be read without a frame. State stays
// held until it is released, so cases sharing a world release it and run another frame before the
// next. The last test follows the same input on into a moving vehicle.
class DriveInputTest : public DriveTest {
protected:
    // Adds to whatever is already held; nothing is let go until ReleaseKeys.
    void Press(std::initializer_list<Key> keys) {
        for (Key k : keys) world.input().SetKey(k, true);
        world.Frame(1.0f / 60.0f);  // latched at the start of a frame
    }
    // Releases every key from 1 up to Count, so callers need not remember what they pressed.
    void ReleaseKeys() {
        for (int k = 1; k < static_cast<int>(Key::Count); ++k) world.input().SetKey(static_cast<Key>(k), false);
        world.Frame(1.0f / 60.0f);
    }
};

TEST_F(DriveInputTest, KeyboardArrowsAndWasd) {
    struct Case {
        const char* name;
        std::initializer_list<Key> keys;
        VehicleControls expected;
    };
    // The expected values are throttle, brake, steer and handbrake, with steer -1 for left and 1
    // for right: W and D give {1, 0, 1, false}.
    const Case cases[] = {
        {"up", {Key::Up}, {1, 0, 0, false}},
        {"w and d", {Key::W, Key::D}, {1, 0, 1, false}},
        {"down and left", {Key::Down, Key::Left}, {0, 1, -1, false}},
        {"a", {Key::A}, {0, 0, -1, false}},
        {"both sides cancel", {Key::Left, Key::Right}, {0, 0, 0, false}},
        {"space", {Key::Space, Key::S}, {0, 1, 0, true}},
    };
    KeyboardVehicleInput keyboard;
    for (const Case& c : cases) {
        Press(c.keys);
        VehicleControls got = keyboard.Read();
        EXPECT_EQ(got.throttle, c.expected.throttle) << c.name;
        EXPECT_EQ(got.brake, c.expected.brake) << c.name;
        EXPECT_EQ(got.steer, c.expected.steer) << c.name;
        EXPECT_EQ(got.handbrake, c.expected.handbrake) << c.name;
        // Without this, Down from "down and left" would still be held in the "a" case and read as
        // brake 1.
        ReleaseKeys();
    }
}

TEST_F(DriveInputTest, GamepadSticksTriggersAndButtons) {
    struct Case {
        const char* name;
        std::vector<std::pair<PadAxis, float>> axes;
        std::vector<PadButton> buttons;
        VehicleControls expected;
    };
    // Stick forward is negative LeftY. The half push fits a dead zone of 0.15 with the remaining
    // travel stretched to the full range: (0.575 - 0.15) / (1 - 0.15) = 0.5.
    const Case cases[] = {
        {"nothing touched", {}, {}, {0, 0, 0, false}},
        {"inside the dead zone", {{PadAxis::LeftX, 0.1f}, {PadAxis::TriggerRight, 0.14f}}, {}, {0, 0, 0, false}},
        {"right trigger drives", {{PadAxis::TriggerRight, 1.0f}}, {}, {1, 0, 0, false}},
        {"left trigger brakes", {{PadAxis::TriggerLeft, 1.0f}}, {}, {0, 1, 0, false}},
        {"stick left steers left", {{PadAxis::LeftX, -1.0f}}, {}, {0, 0, -1, false}},
        {"stick forward drives", {{PadAxis::LeftY, -1.0f}}, {}, {1, 0, 0, false}},
        {"stick back brakes", {{PadAxis::LeftY, 1.0f}}, {}, {0, 1, 0, false}},
        {"half push past the dead zone", {{PadAxis::LeftX, 0.575f}}, {}, {0, 0, 0.5f, false}},
        {"B holds the handbrake", {}, {PadButton::B}, {0, 0, 0, true}},
        {"X holds the handbrake", {}, {PadButton::X}, {0, 0, 0, true}},
        {"A is the pointer's click, not the handbrake", {}, {PadButton::A}, {0, 0, 0, false}},
    };
    GamepadVehicleInput pad;
    for (const Case& c : cases) {
        for (auto [axis, value] : c.axes) world.input().SetPadAxis(axis, value);
        for (PadButton b : c.buttons) world.input().SetPadButton(b, true);
        world.Frame(1.0f / 60.0f);
        const VehicleControls got = pad.Read();
        // Compared with a tolerance, since the stretched axis values need not come out exact.
        EXPECT_NEAR(got.throttle, c.expected.throttle, 1e-5f) << c.name;
        EXPECT_NEAR(got.brake, c.expected.brake, 1e-5f) << c.name;
        EXPECT_NEAR(got.steer, c.expected.steer, 1e-5f) << c.name;
        EXPECT_EQ(got.handbrake, c.expected.handbrake) << c.name;
        // Clears axes and buttons together; a trigger left at 1 would otherwise show up in the
        // following cases.
        world.input().ReleasePad();
        world.Frame(1.0f / 60.0f);
    }
}

TEST_F(DriveInputTest, AnUnpluggedGamepadLeavesNothingHeld) {
    world.input().SetPadAxis(PadAxis::TriggerRight, 1.0f);
    world.input().SetPadButton(PadButton::B, true);
    world.Frame(1.0f / 60.0f);
    // Proves the trigger got through to the merged input; otherwise the zeros after the release
    // would mean nothing.
    ASSERT_EQ(PlayerVehicleInput::Of(world).Read().throttle, 1.0f);
    world.input().ReleasePad();
    world.Frame(1.0f / 60.0f);
    const VehicleControls after = PlayerVehicleInput::Of(world).Read();
    EXPECT_EQ(after.throttle, 0.0f);
    EXPECT_FALSE(after.handbrake);
}

TEST_F(DriveInputTest, TouchControlsReadByControlType) {
    auto* touch = world.CreateObject("Controls")->AddComponent<TouchControls>();
    // The component becomes the active one in its Start, which needs a frame.
    world.Frame(1.0f / 60.0f);
    ASSERT_EQ(TouchControls::Active(), touch);
    DriveSettings& settings = DriveSettings::Of(world);

    settings.SetControlType(0);  // buttons
    touch->SetThrottle(true);
    touch->SetLeft(true);
    EXPECT_EQ(touch->Read().steer, -1.0f);
    EXPECT_EQ(touch->Read().throttle, 1.0f);
    // Lets go before the scheme changes, so no held button carries over into the tilt readings.
    touch->ReleaseAll();

    settings.SetControlType(1);  // tilt: 0.2 g to the right is half lock at the default sensitivity
    world.input().SetAcceleration(Vec3(0.2f, 0, -0.98f));
    world.Frame(1.0f / 60.0f);
    EXPECT_NEAR(touch->Read().steer, 0.2f * touch->tiltSensitivity, 1e-5f);
    // Levelled again, so that the left steer below can come only from the key.
    world.input().SetAcceleration(Vec3(0, 0, -1));
    Press({Key::Q});  // the keyboard stand-in tilts left over time
    world.RunSeconds(1.0);
    EXPECT_LT(touch->Read().steer, -0.9f);
    ReleaseKeys();

    settings.SetControlType(2);  // steering wheel: a quarter turn clockwise of 270 for full lock
    // Grabbed straight above the centre and dragged through 45 degrees to the right-hand side, 90
    // in all, which gives a steer of 90 / 270, about 0.33.
    touch->WheelPointerDown(touch->wheelCenter + Vec2(0, 100));
    touch->WheelDrag(touch->wheelCenter + Vec2(70, 70));
    touch->WheelDrag(touch->wheelCenter + Vec2(100, 0));
    EXPECT_NEAR(touch->wheel_angle(), 90.0f, 1e-3f);
    EXPECT_NEAR(touch->Read().steer, 90.0f / 270.0f, 1e-4f);
    world.RunSeconds(0.5);
    EXPECT_NEAR(touch->wheel_angle(), 90.0f, 1e-3f);  // held
    touch->WheelPointerUp();
    world.RunSeconds(0.5);
    // Compared exactly: the spring has to land on zero, not merely come near it.
    EXPECT_EQ(touch->wheel_angle(), 0.0f);  // springs back once let go

    settings.SetControlType(3);  // joystick
    // A negative y is a pull back: it reads as brake 0.5 and leaves the throttle at 0.
    touch->SetJoystick(Vec2(0.3f, -0.5f));
    VehicleControls j = touch->Read();
    EXPECT_FLOAT_EQ(j.steer, 0.3f);
    EXPECT_FLOAT_EQ(j.brake, 0.5f);
    EXPECT_EQ(j.throttle, 0.0f);

    touch->gameObject().SetActive(false);
    EXPECT_EQ(TouchControls::Active(), nullptr);
}

TEST_F(DriveInputTest, ThePlayersVehicleDrivesOnTheKeyboardAndTheScreenButtons) {
    Car car = MakeCar();
    // With no input of its own the vehicle falls back to the player's merged input, which is how
    // the keys and buttons below reach it.
    car.drive->input = nullptr;  // the package's own input
    auto* touch = world.CreateObject("Controls")->AddComponent<TouchControls>();
    Seconds(1);
    Press({Key::Up});
    Seconds(2);
    EXPECT_GT(car.drive->forward_speed(), 10.0f);
    // The keys go first, so the steering angle measured next is the screen button's work.
    ReleaseKeys();
    DriveSettings::Of(world).SetControlType(0);
    touch->SetRight(true);
    Seconds(1);
    EXPECT_GT(car.drive->steer_angle(), 10.0f);
    // The steer farther from centre wins: 0.2 against -0.3 gives -0.3, neither the sum of -0.1 nor
    // the larger number.
    EXPECT_EQ(PlayerVehicleInput::Merge({0.2f, 0, -0.3f, false}, {0.5f, 0.1f, 0.2f, true}).steer, -0.3f);

    // The right button is still held here, so a steer of 0 shows that the input is cut off, not
    // absent.
    car.drive->canControl = false;  // not controllable: ignores all of it
    Seconds(1);
    EXPECT_EQ(car.drive->controls().steer, 0.0f);
}

}  // namespace
}  // namespace ym::test
