// The shipped Level1 driven by fingers on its drawn controls, headless: each
// scheme's controls, several fingers at once, a finger sliding off a pedal,
// and a finger lifted away from what it held.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/drive/touch_drive_control.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/memory_prefs_store.h"
#include "engine/scene/content_library.h"
#include "engine/ui/ui_system.h"
#include "foundation/saved_keys.h"
#include "platform/drive.h"

namespace ym::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Control names passed to At and Radius are relative to this path.
const std::string kControls = "Canvas/ControlPanel/DriveTouchControls/";

// Runs the real content with simulated fingers. A test calls Open for a fresh Level1, places
// fingers at points taken from the drawn controls, and reads through Driven what reached the
// vehicle. The content library is shared by the whole suite, while the world and its saved keys
// are made anew by each Open.
class TouchDriving : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        std::string error;
        library_ = LoadContentLibrary(YM_CONTENT_DIR, error);
        ASSERT_TRUE(library_) << error;
    }
    // Runs after the last test's TearDown, so no world of this suite is left when the library is
    // released.
    static void TearDownTestSuite() { library_.reset(); }

    void TearDown() override { Close(); }

    // Level1 at a phone's 20:9, started from its mission panel, its vehicle spawned, with `scheme` remembered.
    void Open(ControlType scheme) {
        // Lets one test open the level several times in a row, each time without fingers or keys
        // left from before.
        Close();
        prefs_ = std::make_unique<MemoryPrefsStore>();
        prefs_->SetInt(keys::PrivacyPolicy, 1);
        // Stored before the level loads, because the controls take their scheme from this key when
        // they first start.
        prefs_->SetInt(keys::ControlScheme, static_cast<int32_t>(scheme));
        world_ = std::make_unique<World>();
        world_->Install<PrefsStore>(*prefs_);
        world_->app().screen_width = 2400;
        world_->app().screen_height = 1080;
        // The returned reference is not needed; the call gives the world its physics before the
        // level is loaded.
        PhysicsWorld::Of(*world_);
        world_->SetBuildList(library_->MakeBuildEntries());
        ASSERT_TRUE(world_->LoadSceneNow("Level1")) << world_->last_load_error();
        world_->Frame(kFrame);
        // Starts the countdown and unfreezes time. Without it the seconds run below would bring no
        // vehicle.
        ASSERT_TRUE(UiSystem::ClickPath(*world_, "Canvas/MissionPanel/StartButton"));
        world_->RunSeconds(1.5, kFrame);  // the vehicle comes after a second
        ASSERT_NE(Drive::PlayerVehicle(), nullptr);
        ASSERT_EQ(DriveSettings::Of(*world_).controlType, scheme);
    }
    void Close() {
        // The world was given a reference to the store, so it has to go first.
        world_.reset();
        prefs_.reset();
    }

    World& world() { return *world_; }
    Vec2 At(const std::string& control) {
        Vec2 p;
        std::string why;
        // EXPECT and not ASSERT, because ASSERT may only be used in functions that return void. A
        // control that is not drawn fails the test, but a point is still returned.
        EXPECT_TRUE(UiSystem::DrawnCenter(*world_, kControls + control, p, why)) << control << ": " << why;
        return p;
    }
    float Radius(const std::string& control) {
        World::CurrentScope scope(*world_);
        std::string why;
        GameObject* o = UiSystem::FindPath(*world_, kControls + control, why);
        TouchDriveControl* c = o ? o->GetComponent<TouchDriveControl>() : nullptr;
        EXPECT_NE(c, nullptr) << control << ": " << why;
        return c ? c->ScreenRadius() : 0.0f;
    }
    void Down(int finger, const Vec2& p) { world_->input().SetFinger(finger, true, p); }
    void Move(int finger, const Vec2& p) { world_->input().MoveFinger(finger, p); }
    void Up(int finger) { world_->input().LiftFinger(finger); }
    // Values are in g. With x = 0.2 the vector is about one g long, since 0.04 + 0.9604 is close
    // to 1, as on a phone held still.
    void Tilt(float x) { world_->input().SetAcceleration(Vec3(x, 0.0f, -0.98f)); }
    // What the vehicle drove with in its last step, a few frames on.
    VehicleControls Driven() {
        // Six frames, enough for a touch to pass through the controls into a vehicle step. Each
        // call therefore also moves the game on by 0.1 s.
        world_->RunSeconds(0.1, kFrame);
        World::CurrentScope scope(*world_);
        DriveController* vehicle = Drive::PlayerVehicle();
        return vehicle ? vehicle->controls() : VehicleControls{};
    }

private:
    static inline std::shared_ptr<ContentLibrary> library_;
    // Declared before world_, so that it is destroyed after it when the fixture goes.
    std::unique_ptr<MemoryPrefsStore> prefs_;
    std::unique_ptr<World> world_;
};

// Each scheme's fingers, and what the vehicle then drives with.
TEST_F(TouchDriving, EachSchemesControlsDriveTheVehicleAsTheyShow) {
    struct Case {
        const char* what;
        ControlType scheme;
        std::function<void(TouchDriving&)> fingers;
        // Steering runs from -1, full left, to 1, full right. Throttle and brake are separate
        // values from 0 to 1.
        float throttle, steer, brake;
        bool handbrake = false;
    };
    const Case cases[] = {
        {"buttons: the accelerator", ControlType::TouchButtons,
         [](TouchDriving& t) { t.Down(1, t.At("Buttons/Accelerator")); }, 1, 0, 0},
        {"buttons: the accelerator and the right button together", ControlType::TouchButtons,
         [](TouchDriving& t) {
             t.Down(1, t.At("Buttons/Accelerator"));
             t.Down(2, t.At("Buttons/Right"));
         },
         1, 1, 0},
        {"buttons: the brake and the left button", ControlType::TouchButtons,
         [](TouchDriving& t) {
             // The finger numbers are not consecutive on purpose of the case: a control follows
             // the number it was pressed with, whatever that is.
             t.Down(4, t.At("Buttons/Brake"));
             t.Down(7, t.At("Buttons/Left"));
         },
         0, -1, 1},
        {"tilt: 0.2 g to the right is half lock", ControlType::Tilt,
         [](TouchDriving& t) {
             t.Down(1, t.At("Tilt/Accelerator"));
             t.Tilt(0.2f);
         },
         1, 0.5f, 0},
        {"wheel: a quarter turn clockwise is a third of the lock", ControlType::SteeringWheel,
         [](TouchDriving& t) {
             const Vec2 c = t.At("Wheel/SteeringWheel");
             const float r = t.Radius("Wheel/SteeringWheel") * 0.8f;
             t.Down(1, t.At("Wheel/Accelerator"));
             // Starts at the top of the wheel, at 0.8 of its radius so that the finger is well
             // inside it. Screen y grows upwards, so going from here to (r, 0) is a clockwise
             // turn.
             t.Down(2, c + Vec2(0, r));
             t.world().Frame(kFrame);
             // A point halfway along the arc, at 45 degrees, so the wheel follows the finger in
             // two steps. The full 90 degrees give a third, which makes 270 degrees the full lock.
             t.Move(2, c + Vec2(r * 0.7071f, r * 0.7071f));
             t.world().Frame(kFrame);
             t.Move(2, c + Vec2(r, 0));
         },
         1, 1.0f / 3.0f, 0},
        {"wheel: the handbrake", ControlType::SteeringWheel,
         [](TouchDriving& t) { t.Down(3, t.At("Common/Handbrake")); }, 0, 0, 0, true},
        {"joystick: half up and half right", ControlType::Joystick,
         [](TouchDriving& t) {
             const Vec2 c = t.At("Joystick/Stick");
             const float r = t.Radius("Joystick/Stick");
             t.Down(1, c);
             t.world().Frame(kFrame);
             // kFullPush is the part of the radius that already counts as a full push. Half of
             // that distance on each axis gives 0.5 throttle and 0.5 steering.
             t.Move(1, c + Vec2(0.5f, 0.5f) * (TouchDriveControl::kFullPush * r));
         },
         0.5f, 0.5f, 0},
        {"joystick: into the lower left corner", ControlType::Joystick,
         [](TouchDriving& t) {
             const Vec2 c = t.At("Joystick/Stick");
             const float r = t.Radius("Joystick/Stick");
             t.Down(1, c);
             t.world().Frame(kFrame);
             // On the rim, 0.7071 of the radius along each axis. That is enough for a full push on
             // both, so the result is full left and full brake, and pulling down gives no
             // throttle.
             t.Move(1, c - Vec2(0.7071f, 0.7071f) * r);
         },
         0, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.scheme);
        c.fingers(*this);
        const VehicleControls d = Driven();
        EXPECT_NEAR(d.throttle, c.throttle, 1e-4f);
        EXPECT_NEAR(d.steer, c.steer, 1e-4f);
        EXPECT_NEAR(d.brake, c.brake, 1e-4f);
        EXPECT_EQ(d.handbrake, c.handbrake);
    }
}

// The pause panel's scheme buttons of the shipped level: the touch buttons and
// the wheel close the panel and resume, tilt and the joystick leave it open;
// the scheme's controls show either way.
TEST_F(TouchDriving, ThePausePanelsSchemeButtons) {
    struct Case {
        const char* button;
        ControlType type;
        const char* shown;
        bool closes;
    };
    for (Case c : {Case{"SchemeButtons", ControlType::TouchButtons, "Buttons", true},
                   Case{"SchemeTilt", ControlType::Tilt, "Tilt", false},
                   Case{"SchemeWheel", ControlType::SteeringWheel, "Wheel", true},
                   Case{"SchemeJoystick", ControlType::Joystick, "Joystick", false}}) {
        SCOPED_TRACE(c.button);
        // Opens with a scheme other than the one to be chosen, so the click has to change it: the
        // wheel row starts from the buttons, the others from the wheel.
        Open(c.type == ControlType::SteeringWheel ? ControlType::TouchButtons : ControlType::SteeringWheel);
        ASSERT_TRUE(UiSystem::ClickPath(world(), "Canvas/InGameUI/PauseButton"));
        ASSERT_EQ(world().time_scale(), 0.0f);
        ASSERT_TRUE(UiSystem::ClickPath(world(), std::string("Canvas/PausePanel/") + c.button));
        world().Frame(kFrame);
        EXPECT_EQ(DriveSettings::Of(world()).controlType, c.type);
        std::string why;
        GameObject* panel = UiSystem::FindPath(world(), "Canvas/PausePanel", why);
        ASSERT_NE(panel, nullptr) << why;
        EXPECT_EQ(panel->active_self(), !c.closes);
        EXPECT_EQ(world().time_scale(), c.closes ? 1.0f : 0.0f);
        for (const char* group : {"Buttons", "Tilt", "Wheel", "Joystick"}) {
            GameObject* g = UiSystem::FindPath(world(), kControls + group, why);
            ASSERT_NE(g, nullptr) << why;
            // Made a std::string because comparing two char pointers would compare addresses, not
            // text. Exactly one of the four groups may be active.
            EXPECT_EQ(g->active_self(), std::string(group) == c.shown) << group;
        }
    }
}

TEST_F(TouchDriving, TwoFingersOnOnePedalHoldItUntilBothHaveLifted) {
    Open(ControlType::SteeringWheel);
    Down(1, At("Wheel/Accelerator"));
    // A few pixels from the centre, so both fingers rest on the same pedal at different points.
    Down(2, At("Wheel/Accelerator") + Vec2(20, 40));
    EXPECT_EQ(Driven().throttle, 1.0f);
    Up(1);
    EXPECT_EQ(Driven().throttle, 1.0f);
    Up(2);
    EXPECT_EQ(Driven().throttle, 0.0f);
}

TEST_F(TouchDriving, AFingerSlidingOffAPedalReleasesItAndSlidingBackDoesNotPressIt) {
    Open(ControlType::TouchButtons);
    const Vec2 pedal = At("Buttons/Accelerator");
    Down(1, pedal);
    EXPECT_EQ(Driven().throttle, 1.0f);
    Move(1, pedal + Vec2(0, 20));  // still on it
    EXPECT_EQ(Driven().throttle, 1.0f);
    Move(1, Vec2(1200, 700));  // off, onto the road
    EXPECT_EQ(Driven().throttle, 0.0f);
    Move(1, pedal);
    EXPECT_EQ(Driven().throttle, 0.0f) << "a new touch presses it, not a slide back";
    Up(1);
    // No frame runs between the lift and this press, yet it has to count as a new touch.
    Down(1, pedal);
    EXPECT_EQ(Driven().throttle, 1.0f);
}

TEST_F(TouchDriving, AFingerLiftedAwayFromTheWheelLetsItGoAndItTurnsBack) {
    Open(ControlType::SteeringWheel);
    const Vec2 c = At("Wheel/SteeringWheel");
    const float r = Radius("Wheel/SteeringWheel") * 0.8f;
    Down(5, c + Vec2(0, r));
    world().Frame(kFrame);
    Move(5, c + Vec2(-r, 0));  // a quarter turn to the left
    world().Frame(kFrame);
    // This point lies about 6 degrees past the quarter turn. Some 96 of 270 degrees give about
    // -0.35, so the limit of -0.3 below holds only if the wheel still follows the finger outside
    // its rim.
    Move(5, c + Vec2(-2.0f * r, -0.2f * r));  // dragged on beyond the wheel: still turning it
    EXPECT_LT(Driven().steer, -0.3f);
    Up(5);
    // Long enough for the wheel to turn all the way back. It must end at exactly zero, with no
    // small rest of steering.
    world().RunSeconds(1.0, kFrame);
    EXPECT_EQ(Driven().steer, 0.0f);
}

}  // namespace
}  // namespace ym::test
