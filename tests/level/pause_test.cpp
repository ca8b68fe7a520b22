/*
 * Checks what a pause does to a running level: work scheduled in game time stands still and later
 * continues, Escape toggles the pause only during play, and choosing a control scheme may end it.
 * The fixtures build on each other through the extra hook, which StartPlay calls while Level4 is
 * being made; each layer wraps the hook it finds and adds its own objects. Time is the shared
 * state: PauseGame sets the world's time scale to zero and ResumeGame sets it back to one, while
 * frames and real time go on. The control scheme is also kept in the saved keys, which outlive a
 * single world.
 */
#include <gtest/gtest.h>

#include "engine/scene/content_library.h"
#include "foundation/saved_keys.h"
#include "level/drive_touch_controls.h"
#include "level/game_pause.h"
#include "level/vehicle_spawner.h"
#include "play_fixture.h"

using namespace ym;
using namespace ym::test;

namespace {

class PauseTest : public PlayFixture {
protected:
    void SetUp() override {
        // Has to come first, because the base SetUp clears extra and would wipe out a hook set
        // before it.
        PlayFixture::SetUp();
        with_audio = true;
        extra = [](World& w) {
            auto* pause = w.CreateObject("Pause")->AddComponent<GamePause>();
            pause->pausePanel = w.CreateObject("PausePanel");
        };
    }
    void Pause() { GamePause::Instance()->PauseGame(); }
    void Resume() { GamePause::Instance()->ResumeGame(); }
};

// A check that a level schedules in game time: what starts it, and when it has come.
enum class PendingCheck { Crash, Park, Countdown, FallingObject };

struct PendingCheckCase {
    const char* what;
    PendingCheck check;
    float due;  // game seconds from its start
};
void PrintTo(const PendingCheckCase& c, std::ostream* os) { *os << c.what; }

class PausePendingCheck : public PauseTest, public ::testing::WithParamInterface<PendingCheckCase> {
protected:
    // Calls the collision handler directly with only gameObject filled in, so no real contact is
    // needed. The boxes stand at z = 50, far from the truck placed near the origin, so physics
    // does not add a hit of its own.
    void Hit(GameObject* what) {
        Collision c;
        c.gameObject = what;
        Crash()->OnCollisionEnter(c);
    }
    void Begin(PendingCheck check) {
        switch (check) {
            case PendingCheck::Crash:
                Hit(Box(world, "Rock", tags::Obstacle, Vec3(0, 0, 50), Vec3(1)));
                break;
            case PendingCheck::Park:
                Crash()->GameOverCheck();
                break;
            case PendingCheck::Countdown:
                // Shortens the level's 60 seconds to the due time in the table, so the countdown
                // runs out 0.75 game seconds from here.
                manager->timeLeft = 0.75f;
                break;
            case PendingCheck::FallingObject: {
                GameObject* crate = Box(world, "Crate", tags::FallingObj, Vec3(0, 0, 50), Vec3(1));
                // Kinematic, so gravity does not move the crate during the three seconds it has to
                // wait.
                crate->AddComponent<Rigidbody>()->isKinematic = true;
                Hit(crate);
                break;
            }
        }
    }
    bool Done(PendingCheck check) {
        switch (check) {
            case PendingCheck::Crash:
            case PendingCheck::Countdown:
                return ActiveScene() == "LevelFail";
            case PendingCheck::Park:
                return ActiveScene() == "LevelComplete";
            case PendingCheck::FallingObject:
                // The crate is expected to be switched off, not destroyed: FindRoot must still
                // return it for this line to work.
                return !world.FindRoot("Crate")->active_self();
        }
        return false;
    }
};

// Pauses halfway, lets ten real seconds pass, then resumes. For the crash that is 0.25 s before
// the pause and 0.25 s after it, 0.5 s of game time in total. A check on real time would be done
// during the pause, and one restarted by the resume would need 0.75 s, outside the tolerance of
// 0.05.
TEST_P(PausePendingCheck, PausingFreezesEveryPendingCheckAndResumingContinuesIt) {
    const PendingCheckCase& c = GetParam();
    SCOPED_TRACE(c.what);
    StartPlay();
    manager->StartTimer();
    world.RunSeconds(0.2, frame);
    Begin(c.check);
    double begun = world.time();
    world.RunSeconds(c.due * 0.5, frame);
    Pause();
    EXPECT_TRUE(Active("PausePanel"));
    EXPECT_EQ(world.time_scale(), 0.0f);
    float shown_left = manager->timeLeft;
    world.RunSeconds(10.0, frame);
    EXPECT_FALSE(Done(c.check));
    EXPECT_EQ(manager->timeLeft, shown_left);
    Resume();
    EXPECT_FALSE(Active("PausePanel"));
    // The limit counts real seconds. Time runs at normal speed again, so the full due time leaves
    // twice what is still needed.
    ASSERT_TRUE(RunUntil([&] { return Done(c.check); }, c.due));
    EXPECT_NEAR(world.time() - begun, c.due, 0.05);
}
INSTANTIATE_TEST_SUITE_P(Cases, PausePendingCheck,
                         ::testing::Values(PendingCheckCase{"crash failure", PendingCheck::Crash, 0.5f},
                                           PendingCheckCase{"park completion", PendingCheck::Park, 0.5f},
                                           PendingCheckCase{"countdown", PendingCheck::Countdown, 0.75f},
                                           PendingCheckCase{"falling object", PendingCheck::FallingObject, 3.0f}));

TEST_F(PauseTest, ThePausedSpawnWaitsForTheResume) {
    auto library = ContentLibrary::Create(YM_FIXTURES_DIR "/level");
    std::string reason;
    Prefab tractor("prefabs/Tractor1.json", library->GetPrefab("prefabs/Tractor1.json", reason));
    ASSERT_TRUE(tractor) << reason;
    // A copy taken before extra is replaced. If the new hook called extra itself, it would call
    // itself without end.
    auto base = extra;
    extra = [base, tractor](World& w) {
        base(w);
        w.CreateObject("Spawner")->AddComponent<VehicleSpawner>()->selectableVehicles = {tractor};
    };
    StartPlay();
    manager->StartTimer();
    world.RunSeconds(0.5, frame);
    Pause();
    world.RunSeconds(5.0, frame);
    EXPECT_NE(world.FindRoot("Truck"), nullptr);
    Resume();
    // Adds up to 0.5 + 0.55 = 1.05 game seconds, just past the one second after which the spawner
    // replaces the truck. The five paused seconds do not count, which is why the truck was still
    // there before the resume.
    world.RunSeconds(0.55, frame);
    EXPECT_EQ(world.FindRoot("Truck"), nullptr);
    EXPECT_NE(world.FindRoot("Tractor1"), nullptr);
}

TEST_F(PauseTest, EscapePausesAndResumesOnlyWhileTheLevelRuns) {
    // Press and release each get a frame of their own, so every call is seen as one new press and
    // not as a key held down.
    auto escape = [this] {
        world.input().SetKey(Key::Escape, true);
        world.Frame(frame);
        world.input().SetKey(Key::Escape, false);
        world.Frame(frame);
    };
    StartPlay();
    escape();
    EXPECT_FALSE(Active("PausePanel")) << "the mission panel: nothing to pause yet";
    EXPECT_EQ(world.time_scale(), 0.0f);
    manager->StartTimer();
    world.Frame(frame);
    escape();
    EXPECT_TRUE(Active("PausePanel"));
    EXPECT_EQ(world.time_scale(), 0.0f);
    escape();
    EXPECT_FALSE(Active("PausePanel")) << "a second press resumes";
    EXPECT_EQ(world.time_scale(), 1.0f);
    manager->InGameUI->SetActive(false);  // the level is over: its pause button is gone
    escape();
    EXPECT_FALSE(Active("PausePanel"));
    EXPECT_EQ(world.time_scale(), 1.0f);
}

class TouchControlsTest : public PauseTest {
protected:
    DriveTouchControls* Controls() { return FindObjectOfType<DriveTouchControls>(); }
    void SetUp() override {
        PauseTest::SetUp();
        auto base = extra;
        extra = [this, base](World& w) {
            base(w);
            // BuildPlayLevel runs before the hook and has set built by then, while manager is
            // assigned only after the level has loaded. The hook captures this and reads built
            // when it is called, not when it is made.
            Transform* panel = &built->ControlPanel->transform();
            auto* controls = w.CreateObject("TouchControls", panel)->AddComponent<DriveTouchControls>();
            // Only two groups exist here, the touch buttons first. Every other scheme therefore
            // shows the second one, so the tests below expect the wheel for tilt and joystick too.
            controls->controllerBtn = {w.CreateObject("Buttons", panel), w.CreateObject("Wheel", panel)};
        };
    }
};

TEST_F(TouchControlsTest, FirstStartComesWithTheCountdownAndPicksTheSteeringWheel) {
    StartPlay();
    ASSERT_EQ(world.time_scale(), 0.0f);
    // A value the first start has to overwrite. It makes the later change to the wheel visible as
    // the work of that start.
    DriveSettings::Of(world).controlType = ControlType::TouchButtons;
    world.RunSeconds(1.0, frame);
    EXPECT_EQ(world.time_scale(), 0.0f);  // inactive under the control panel: not started
    sound.ClearCalls();
    // Activates the control panel and with it the controls below it, whose first start then comes
    // in the next frame.
    manager->StartTimer();
    world.Frame(frame);
    EXPECT_EQ(DriveSettings::Of(world).controlType, ControlType::SteeringWheel);
    EXPECT_EQ(prefs.GetInt(keys::ControlScheme), 2) << "the default is remembered as the choice";
    EXPECT_EQ(TouchControls::Active(), Controls());
    EXPECT_FALSE(Active("Canvas/ControlPanel/Buttons"));
    EXPECT_TRUE(Active("Canvas/ControlPanel/Wheel"));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"sound BtnClick", "sound BtnClick"}));  // start, resume
    EXPECT_EQ(world.time_scale(), 1.0f);
}

struct SchemeCase {
    int index;
    ControlType type;
    bool closes_pause;
    bool buttons_shown;
};
void PrintTo(const SchemeCase& c, std::ostream* os) { *os << ("scheme " + std::to_string(c.index)); }

class TouchControlsScheme : public TouchControlsTest, public ::testing::WithParamInterface<SchemeCase> {};

// Index 0 and 2 close the panel and let time run, 1 and 3 change the scheme but stay paused. Index
// 7 is out of range: the wheel picked at the first start remains and, unlike with index 2, the
// pause stays open.
TEST_P(TouchControlsScheme, SchemeChoicesWhilePaused) {
    const SchemeCase& c = GetParam();
    SCOPED_TRACE(c.index);
    StartPlay();
    manager->StartTimer();
    world.Frame(frame);
    Pause();
    Controls()->SelectControlScheme(c.index);
    EXPECT_EQ(DriveSettings::Of(world).controlType, c.type);
    EXPECT_EQ(Active("PausePanel"), !c.closes_pause);
    EXPECT_EQ(world.time_scale(), c.closes_pause ? 1.0f : 0.0f);
    EXPECT_EQ(Active("Canvas/ControlPanel/Buttons"), c.buttons_shown);
    EXPECT_EQ(Active("Canvas/ControlPanel/Wheel"), !c.buttons_shown);
}
INSTANTIATE_TEST_SUITE_P(Cases, TouchControlsScheme,
                         ::testing::Values(SchemeCase{0, ControlType::TouchButtons, true, true},
                                           SchemeCase{1, ControlType::Tilt, false, false},
                                           SchemeCase{2, ControlType::SteeringWheel, true, false},
                                           SchemeCase{3, ControlType::Joystick, false, false},
                                           SchemeCase{7, ControlType::SteeringWheel, false, false}));

TEST_F(TouchControlsTest, TheChosenSchemeIsRememberedForTheNextRun) {
    struct Case {
        const char* what;
        int chosen;       // chosen in the first run; -1: nothing chosen
        int stored;       // what the key holds before the first run
        ControlType next; // what the next run starts with
    };
    // In the first three rows the stored value differs from the chosen one, so a choice that was
    // not saved would show up in the next run. Index 9 leaves the stored 3 in place, and the
    // stored 17 is replaced by 2, the wheel.
    for (Case c : {Case{"touch buttons", 0, 2, ControlType::TouchButtons},
                   Case{"tilt", 1, 2, ControlType::Tilt},
                   Case{"joystick", 3, 2, ControlType::Joystick},
                   Case{"an index out of range changes nothing", 9, 3, ControlType::Joystick},
                   Case{"a stored value out of range reads as the wheel", -1, 17, ControlType::SteeringWheel}}) {
        SCOPED_TRACE(c.what);
        // GoogleTest has already called SetUp for the test body, so each restart closes that world
        // first. The last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        // Must be written before the controls start, as that is when they read the key.
        prefs.SetInt(keys::ControlScheme, c.stored);
        StartPlay();
        manager->StartTimer();
        world.Frame(frame);
        if (c.chosen >= 0) Controls()->SelectControlScheme(c.chosen);
        // The next run: a new world on the same saved store.
        TearDown();
        SetUp();
        StartPlay();
        manager->StartTimer();
        world.Frame(frame);
        EXPECT_EQ(DriveSettings::Of(world).controlType, c.next);
        EXPECT_EQ(prefs.GetInt(keys::ControlScheme), static_cast<int>(c.next));
        EXPECT_EQ(Active("Canvas/ControlPanel/Buttons"), c.next == ControlType::TouchButtons);
        EXPECT_EQ(world.time_scale(), 1.0f);
    }
}

TEST_F(TouchControlsTest, CameraButtonSwitchesThePlayerCameraToItsNextView) {
    StartPlay();
    manager->StartTimer();
    world.Frame(frame);
    Controls()->ChangeCameraView();  // no camera: only the click
    auto* camera = world.CreateObject("Main Camera")->AddComponent<DriveCamera>();
    // No frame has run since the component was added, so the camera registers itself as the
    // player's at once.
    ASSERT_EQ(Drive::PlayerCamera(), camera);
    // Removes the click of the call without a camera, so exactly one click is expected for the one
    // that follows.
    sound.ClearCalls();
    Controls()->ChangeCameraView();
    EXPECT_EQ(camera->view, CameraView::Near);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"sound BtnClick"}));
}

}  // namespace
