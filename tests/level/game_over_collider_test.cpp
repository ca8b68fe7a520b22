/*
 * Drives or places a truck against obstacles, trigger zones and the final point and checks what
 * its collider makes of each contact. An obstacle hit leads to the fail scene or, once a save
 * point has been passed, to the resume panel. Delays are measured in unscaled time where the hit
 * itself slows the game. Several tests repeat a contact or a call and then run on for a while, to
 * prove that the end scene loads once and the reward is paid once.
 */
#include <gtest/gtest.h>

#include "foundation/saved_keys.h"
#include "level/player_enter_calls.h"
#include "play_fixture.h"

using namespace ym;
using namespace ym::test;

namespace {

// Stands in for the course's pick-up display.
class ProceedTextProbe : public Component, public ProceedTextHolder {
public:
    YM_COMPONENT(ProceedTextProbe)
    Ref<Text> text;
    Text* ProceedText() const override { return text.get(); }
};

class GameOverColliderTest : public PlayFixture {
protected:
    // An obstacle beside the truck, switched on to touch it: a real contact in the next step.
    GameObject* SideObstacle(const char* name, const char* tag, float z) {
        // Created switched off, so a test can first let the truck settle and then choose the
        // moment of the hit.
        GameObject* o = Box(world, name, tag, Vec3(1.6f, 0.6f, z), Vec3(1.0f, 0.6f, 1.0f));
        o->SetActive(false);
        return o;
    }
    void Drive(float seconds) { world.RunSeconds(seconds, frame); }
    // Anything a test puts in extra or in the prefs for the level to read has to be set before
    // this call.
    void Start() {
        StartPlay();
        manager->StartTimer();
        world.Frame(frame);
        world.RunSeconds(0.5, frame);  // settle on the suspension
    }
};

TEST_F(GameOverColliderTest, TwoObstacleHitsFifthOfASecondApartLoadTheFailSceneOnce) {
    Start();
    GameObject* a = SideObstacle("RockA", tags::Obstacle, 2.0f);
    GameObject* b = SideObstacle("RockB", tags::AICar, -2.0f);
    a->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return Count("YOU  JUST  CRASHED!") >= 1; }, 0.2));
    // Taken at the hit, as the half second until the fail scene is counted from the first contact
    // and not from the second.
    double first_hit = world.unscaled_time();
    Drive(0.2);
    b->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return Count("YOU  JUST  CRASHED!") >= 2; }, 0.2));
    // Both hits vibrate and log, although just one of them may lead to a scene load.
    EXPECT_EQ(world.app().vibrations, 2);
    EXPECT_EQ(GameManagerDontDestroy::Instance()->failText, "YOU  JUST  CRASHED!");
    ASSERT_NE(Truck()->transform().Find("Crash Sound AudioSource"), nullptr);

    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "LevelFail"; }, 2.0));
    EXPECT_NEAR(world.unscaled_time() - first_hit, 0.5, 0.05);
    // A load started by the second hit would come about 0.2 s after the first one, so two more
    // seconds leave ample time for it to show up in the count.
    Drive(2.0);
    EXPECT_EQ(fail_loads, 1);
    EXPECT_EQ(Count("Level Failed"), 1);
}

TEST_F(GameOverColliderTest, GameOverZoneHalvesTimeAndFailsOneRealSecondLater) {
    Start();
    Box(world, "Cliff", tags::GameOverTrigger, Vec3(0, 1, 25), Vec3(12, 4, 4), true);
    input->controls.throttle = 1.0f;
    ASSERT_TRUE(RunUntil([&] { return Count("YOU  JUST  CRASHED!") >= 1; }, 8.0));
    double entered = world.unscaled_time();
    float time_left = manager->timeLeft;
    EXPECT_EQ(world.time_scale(), 0.5f);
    EXPECT_EQ(GameManagerDontDestroy::Instance()->failText, "DRIVE  CAREFULLY!");
    // The reference turns false when the level is destroyed, which lets the loop below stop
    // reading timeLeft. The raw manager pointer would give no such sign.
    Ref<LevelManager> level(manager);
    float last_time_left = time_left;
    double last_level_frame = entered;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (!level) return true;
            // Sampled every frame because the value is gone once the fail scene has replaced the
            // level. The last sample is compared with the real time of that same frame.
            last_time_left = level->timeLeft;
            last_level_frame = world.unscaled_time();
            return false;
        },
        3.0));
    EXPECT_EQ(ActiveScene(), "LevelFail");
    // One second of real time is about 0.5 s of game time at half speed, so the countdown should
    // lose about 0.5 in that second.
    EXPECT_NEAR(world.unscaled_time() - entered, 1.0, 0.05);
    // The countdown ran at half speed until the fail screen loaded.
    EXPECT_NEAR(time_left - last_time_left, 0.5 * (last_level_frame - entered), 0.01);
}

struct CrashTagCase {
    const char* tag;
};
void PrintTo(const CrashTagCase& c, std::ostream* os) { *os << c.tag; }

class GameOverColliderCrash : public GameOverColliderTest, public ::testing::WithParamInterface<CrashTagCase> {};

// Runs for an obstacle and for an AI car, which must behave alike. The truck has to return to the
// second save point, with its heading, and the level must go on without a failure.
TEST_P(GameOverColliderCrash, CrashAfterASavePointOpensTheResumePanelAndGoOnPutsTheTruckOnTheLastOne) {
    const CrashTagCase& c = GetParam();
    SCOPED_TRACE(c.tag);
    extra = [](World& w) {
        auto* record = w.CreateObject("SavePoints")->AddComponent<SavePointProbe>();
        GameObject* first = w.CreateObject("SavePoint1");
        first->transform().set_position(Vec3(0, 1, 40));
        GameObject* second = w.CreateObject("SavePoint2");
        // Differs from the first point in x, z and heading, so a return to the wrong point, or one
        // that loses the rotation, shows up below.
        second->transform().SetPositionAndRotation(Vec3(5, 1, 80), math::Euler(0, 90, 0));
        record->current = second;  // both passed; the last one is current
    };
    Start();
    // A count above zero is what turns the crash from a failure into an offer to resume.
    display->SavePointCount = 2;
    GameObject* rock = SideObstacle("Rock", c.tag, 0.0f);
    rock->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return Count("YOU  JUST  CRASHED!") >= 1; }, 0.2));
    // Switched off after the hit so that the rock causes no further contact while the panel is
    // awaited.
    rock->SetActive(false);
    // The panel must still be closed 0.45 s after the hit and open within the next 0.2 s, which
    // brackets a delay of half a second.
    Drive(0.45);
    EXPECT_FALSE(Active("Canvas/ResumePanel"));
    ASSERT_TRUE(RunUntil([&] { return Active("Canvas/ResumePanel"); }, 0.2));
    Drive(1.0);
    EXPECT_EQ(ActiveScene(), "Level4");
    EXPECT_EQ(world.time_scale(), 1.0f);
    EXPECT_EQ(Count("Level Failed"), 0);

    // The panel's go-on button, as the scene binds it.
    auto* go_on = Find("Canvas/ResumePanel")->AddComponent<Button>();
    ASSERT_TRUE(go_on->AddPersistentCall(display, "WatchVideoForResume"));
    go_on->InvokeClick();
    EXPECT_FALSE(Active("Canvas/ResumePanel"));
    EXPECT_TRUE(math::Approximately(Truck()->transform().position(), Vec3(5, 1, 80)));
    EXPECT_NEAR(Truck()->transform().euler_angles().y, 90.0f, 1e-3f);
    EXPECT_EQ(Count("IN(5.00, 1.00, 80.00)"), 1);
    // The transform alone could be overwritten by the body in the next physics step. A second of
    // driving on shows that the body moved along with it.
    Drive(1.0);
    EXPECT_NEAR(Truck()->transform().position().z, 80.0f, 0.5f);  // the physics took the new pose
    EXPECT_EQ(fail_loads, 0);
}
INSTANTIATE_TEST_SUITE_P(Cases, GameOverColliderCrash,
                         ::testing::Values(CrashTagCase{tags::Obstacle}, CrashTagCase{tags::AICar}));

// Declining the video must stop the engine and cut the fuel at once, while the fail scene follows
// on the next frame with time still at 0.
TEST_F(GameOverColliderTest, GiveUpLeavesTimeFrozenAndShowsTheCrashOnTheFailScreen) {
    Start();
    display->SavePointCount = 1;
    GameObject* rock = SideObstacle("Rock", tags::Obstacle, 0.0f);
    rock->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return Active("Canvas/ResumePanel"); }, 1.0));
    DriveController* car = Crash()->carController.get();
    ASSERT_NE(car, nullptr);
    display->CloseVideoToFail();
    EXPECT_FALSE(car->engineRunning);
    EXPECT_EQ(car->fuelInput, 0.0f);
    world.Frame(frame);
    EXPECT_EQ(ActiveScene(), "LevelFail");
    EXPECT_EQ(world.time_scale(), 0.0f);
    EXPECT_EQ(GameManagerDontDestroy::Instance()->failText, "YOU  JUST  CRASHED!");
}

// Playing the highest unlocked level, 4 of 4, opens level 5. Replaying level 2 of 4 leaves the
// count at 4.
struct UnlockCase {
    int current, unlocked, unlocked_after;
};
void PrintTo(const UnlockCase& c, std::ostream* os) {
    *os << ("level " + std::to_string(c.current) + " of " + std::to_string(c.unlocked));
}

class GameOverColliderPark : public GameOverColliderTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(GameOverColliderPark, ParkCheckedEveryStepCompletesOnceAndUnlocksOnlyTheHighestLevel) {
    const UnlockCase& c = GetParam();
    SCOPED_TRACE(c.current);
    // Stored before Start so that the level runs with these values from the beginning.
    prefs.SetInt(keys::CurrentLevel, c.current);
    prefs.SetInt(keys::TotalUnlockLevels, c.unlocked);
    prefs.SetInt(keys::TotalCoins, 300);
    Start();
    // The bay reports the park in every physics step for half a second and more.
    GameOverCollider* crash = Crash();
    // The scene check ends the loop when the level is replaced, because crash belongs to the old
    // scene's truck and must not be used after that.
    for (int step = 0; step < 40 && ActiveScene() == "Level4"; ++step) {
        crash->GameOverCheck();
        world.Frame(world.fixed_delta_time());
    }
    Drive(1.0);
    EXPECT_EQ(ActiveScene(), "LevelComplete");
    EXPECT_EQ(complete_loads, 1);
    // The 300 coins held before plus a single reward of 1000; a second completion would give 2300.
    EXPECT_EQ(prefs.GetInt(keys::TotalCoins), 1300);
    EXPECT_EQ(prefs.GetInt(keys::TotalUnlockLevels), c.unlocked_after);
    // The check ran again and again before the scene changed, so the single load and the single
    // reward come from the collider and not from a lack of calls.
    EXPECT_GE(Count("Parked"), 25);
}
INSTANTIATE_TEST_SUITE_P(Cases, GameOverColliderPark, ::testing::Values(UnlockCase{4, 4, 5}, UnlockCase{2, 4, 4}));

TEST_F(GameOverColliderTest, FinalPointBoundInSceneDataStopsTheSpawnedTruckAndCompletesOnce) {
    Start();
    // The final point binds the scene's truck; a later truck (as the spawner makes) takes its place.
    auto* point = Box(world, "FinalPoint", "Untagged", Vec3(0, 1, 30), Vec3(12, 4, 2), true)
                      ->AddComponent<PlayerEnterCalls>();
    // Bound to the collider of the truck that is destroyed below. The call must still reach the
    // new truck, as happens when scene data names a truck that the spawner replaces.
    ASSERT_TRUE(point->AddPersistentCall(Crash(), "FinalPointCheck"));
    GameObject* old = Truck();
    GameObject* truck = MakeTruck(old->transform().position());
    truck->transform().Find("Cabin")->gameObject().set_tag("Untagged");
    truck->AddComponent<GameOverCollider>();
    // The new truck needs the test's input, or the throttle set below would not move it.
    truck->GetComponent<DriveController>()->input = input;
    Destroy(old);
    input->controls.throttle = 1.0f;
    ASSERT_TRUE(RunUntil([&] { return !truck->GetComponent<DriveController>()->engineRunning; }, 8.0));
    EXPECT_LT(truck->GetComponent<DriveController>()->speed(), 1.0f);
    // Called by hand because the stopped truck will not enter the zone again by itself.
    point->OnTriggerEnter(*truck->GetComponent<BoxCollider>());  // a second arrival
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "LevelComplete"; }, 1.0));
    Drive(1.0);
    EXPECT_EQ(complete_loads, 1);
    EXPECT_EQ(prefs.GetInt(keys::TotalCoins), 1000);
}

TEST_F(GameOverColliderTest, FallingObjectFallsAndGoesThreeSecondsLaterWithoutACrash) {
    Start();
    GameObject* crate = SideObstacle("Crate", tags::FallingObj, 0.0f);
    auto* body = crate->AddComponent<Rigidbody>();
    // Held in place without gravity until the touch, so a change of isKinematic can come just from
    // the collider's reaction.
    body->isKinematic = true;
    body->useGravity = false;
    crate->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return !body->isKinematic; }, 0.5));
    EXPECT_TRUE(body->useGravity);
    // Checks at 2.9 s and 3.1 s after the release bracket the three second delay.
    Drive(2.9);
    EXPECT_TRUE(crate->active_self());
    Drive(0.2);
    EXPECT_FALSE(crate->active_self());
    EXPECT_EQ(Count("YOU  JUST  CRASHED!"), 0);
    EXPECT_EQ(ActiveScene(), "Level4");
}

TEST_F(GameOverColliderTest, PumpAndBusStopZonesWriteTheProceedText) {
    // The probe is found through the ProceedTextHolder interface, so the collider needs no
    // knowledge of the real display.
    extra = [](World& w) {
        w.CreateObject("PickUps")->AddComponent<ProceedTextProbe>()->text =
            w.CreateObject("Proceed")->AddComponent<Text>();
    };
    Start();
    Box(world, "Pump", tags::PetrolPump, Vec3(0, 1, 20), Vec3(12, 4, 2), true);
    Box(world, "Stop", tags::BusStop, Vec3(0, 1, 40), Vec3(12, 4, 2), true);
    Text* text = world.FindRoot("Proceed")->GetComponent<Text>();
    input->controls.throttle = 1.0f;
    ASSERT_TRUE(RunUntil([&] { return !text->text().empty(); }, 8.0));
    EXPECT_EQ(text->text(), "Petrol    filled..    You    can    drive    now!");
    // The pump's text begins with P, so a leading W shows that the bus stop has replaced it.
    ASSERT_TRUE(RunUntil([&] { return text->text()[0] == 'W'; }, 8.0));
    EXPECT_EQ(text->text(), "Weldone..   You   can   proceed   to   next   stop");
    EXPECT_EQ(ActiveScene(), "Level4");
}

}  // namespace
