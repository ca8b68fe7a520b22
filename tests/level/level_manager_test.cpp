/*
 * Drives the level's manager from its opening briefing to the scene that ends it, with the
 * manager's methods called directly in place of button presses. StartLevel builds the level with
 * game time frozen, so the countdown tests call StartTimer before they run frames. Results are
 * read from panel activity, the scripted ad mediator, the recorded sounds, the saved keys and the
 * active scene. A scene load that a method asks for takes effect only with the next world.Frame,
 * so state set by the call itself is checked before that frame and the scene name after it.
 */
#include "level_fixture.h"

#include "ads/ads_manager.h"
#include "engine/adsim/scripted_ads.h"
#include "foundation/saved_keys.h"

using namespace ym;
using namespace ym::test;

namespace {

using LevelManagerTest = LevelFixture;

TEST_F(LevelManagerTest, OpensInBriefingWithBannerAndLevelMusic) {
    StartLevel();
    EXPECT_TRUE(Active("Canvas/MissionPanel"));
    EXPECT_FALSE(Active("Canvas/InGameUI"));
    EXPECT_FALSE(Active("Canvas/ControlPanel"));
    EXPECT_FALSE(Active("Canvas/FadeScreen"));
    EXPECT_TRUE(Active("Canvas/ControllerButtons"));
    EXPECT_FALSE(manager->StartGame);
    EXPECT_TRUE(mediator.banner_visible);
    EXPECT_EQ(mediator.banner_position, BannerPosition::TopLeft);
    // The whole list is compared, so an additional call or a swapped order fails as well: the menu
    // music has to stop before the level music starts.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"stop Menu", "music Ingame"}));
    EXPECT_EQ(GameManagerDontDestroy::Instance()->prevSceneName, "Level7");
}

TEST_F(LevelManagerTest, StartTimerRunsTheCountdown) {
    StartLevel();
    // Drops the sounds made while the level opened, so that the exact comparison below sees the
    // click alone.
    sound.ClearCalls();
    manager->StartTimer();
    EXPECT_EQ(world.time_scale(), 1.0f);
    EXPECT_TRUE(manager->StartGame);
    EXPECT_FALSE(Active("Canvas/MissionPanel"));
    EXPECT_TRUE(Active("Canvas/InGameUI"));
    EXPECT_TRUE(Active("Canvas/ControlPanel"));
    EXPECT_TRUE(Active("Canvas/FadeScreen"));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"sound BtnClick"}));
}

struct TimeLeftCase {
    float time_left;
    const char* shown;
};
// GoogleTest finds PrintTo by argument-dependent lookup and names the parameter with it in failure
// output, so it has to stay in the namespace of the type it prints.
void PrintTo(const TimeLeftCase& c, std::ostream* os) { *os << c.shown; }

class LevelManagerTimeLeft : public LevelManagerTest, public ::testing::WithParamInterface<TimeLeftCase> {};

// One frame has already been taken off when the text is read, and fractions are dropped. So 20
// becomes a little under 20 and shows 0:19, and 60 shows 0:59, while 125.5 stays above 125 and
// shows 2:05.
TEST_P(LevelManagerTimeLeft, FirstRunningFrameShowsTheTimeLeft) {
    const TimeLeftCase& c = GetParam();
    StartLevel("Level7", {c.time_left, false});
    manager->StartTimer();
    world.Frame(frame);
    EXPECT_EQ(TimerText(), c.shown) << c.time_left;
}
INSTANTIATE_TEST_SUITE_P(Cases, LevelManagerTimeLeft,
                         ::testing::Values(TimeLeftCase{20, "0:19"}, TimeLeftCase{75, "1:14"},
                                           TimeLeftCase{125.5f, "2:05"}, TimeLeftCase{60.0f, "0:59"}));

// Seconds are cut, not rounded, and padded to two digits; minutes are not padded. So 59.5 gives
// 0:59 and not 1:00, 9.99 gives 0:09, and 600 gives 10:00.
TEST_F(LevelManagerTest, FormatCountdownTable) {
    struct Case {
        float t;
        const char* text;
    };
    for (Case c : {Case{125, "2:05"}, Case{59.5f, "0:59"}, Case{0, "0:00"}, Case{600, "10:00"}, Case{9.99f, "0:09"}})
        EXPECT_EQ(FormatCountdown(c.t), c.text) << c.t;
}

TEST_F(LevelManagerTest, ExactlyZeroDoesNotFailButBelowZeroDoes) {
    StartLevel("Level7", {0.5f, false});
    frame = 0.25f;  // exact in binary: 0.5 -> 0.25 -> 0 -> -0.25
    manager->StartTimer();
    world.Frame(frame);
    world.Frame(frame);
    // Two frames of 0.25 use up the 0.5 exactly. The level must still be running here, because
    // only a time strictly below zero fails it.
    EXPECT_EQ(manager->timeLeft, 0.0f);
    EXPECT_TRUE(manager->StartGame);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Level7");
    EXPECT_EQ(TimerText(), "0:00");
    // The countdown runs inside this frame, so the load it asks for is done by the end of the same
    // frame and no second one is needed.
    world.Frame(frame);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "LevelFail");
    EXPECT_EQ(GameManagerDontDestroy::Instance()->failText, "Level Fail.. Time Up!!");
    // Exactly one line: the failure must not be reported again once the level has ended.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Level Fail.. Time Up!!"), 1);
}

TEST_F(LevelManagerTest, PauseKeepsTextAndTime) {
    StartLevel();
    manager->StartTimer();
    world.RunFrames(30);
    std::string shown = TimerText();
    float left = manager->timeLeft;
    // Zero time scale makes each frame's game time zero, so 120 frames subtract nothing and the
    // exact float comparison below holds. StartGame stays true because a pause does not end the
    // level.
    world.set_time_scale(0);
    world.RunFrames(120);
    EXPECT_EQ(TimerText(), shown);
    EXPECT_EQ(manager->timeLeft, left);
    EXPECT_TRUE(manager->StartGame);
}

struct RateUsCase {
    int before, after;
};
void PrintTo(const RateUsCase& c, std::ostream* os) { *os << ("from " + std::to_string(c.before)); }

class LevelManagerRateUs : public LevelManagerTest, public ::testing::WithParamInterface<RateUsCase> {};

// The counter goes up by one only while it is below 50. 49 becomes 50 and 50 stays, but 77 also
// stays 77: a larger stored value is not pulled down to the limit.
TEST_P(LevelManagerRateUs, CompletedLevelCountsForRateUsUpToFifty) {
    const RateUsCase& c = GetParam();
    prefs.SetInt(keys::RateUs, c.before);
    StartLevel();
    manager->StartTimer();
    manager->LevelCompleted();
    EXPECT_EQ(prefs.GetInt(keys::RateUs), c.after) << c.before;
    EXPECT_FALSE(Active("Canvas/InGameUI"));
    EXPECT_FALSE(mediator.banner_visible);
    world.Frame(frame);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "LevelComplete");
}
INSTANTIATE_TEST_SUITE_P(Cases, LevelManagerRateUs,
                         ::testing::Values(RateUsCase{0, 1}, RateUsCase{49, 50}, RateUsCase{50, 50},
                                           RateUsCase{77, 77}));

TEST_F(LevelManagerTest, LevelFailedWithoutAdReadyStillLoadsFailScene) {
    StartLevel();
    world.CreateObject("Ads")->AddComponent<AdsManager>();
    mediator.interstitial_ready = false;
    manager->StartTimer();
    // With no interstitial ready the method must still hide the game UI and the banner and ask for
    // the fail scene, without a show request to the mediator.
    manager->LevelFailed();
    EXPECT_FALSE(Active("Canvas/InGameUI"));
    EXPECT_FALSE(mediator.banner_visible);
    world.Frame(frame);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "LevelFail");
    EXPECT_EQ(std::count(mediator.calls.begin(), mediator.calls.end(), "interstitial"), 0);
}

TEST_F(LevelManagerTest, LevelFailedAsksTheAdManagerForAnInterstitial) {
    StartLevel();
    world.CreateObject("Ads")->AddComponent<AdsManager>();
    mediator.interstitial_ready = true;
    prefs.SetInt(keys::CurrentLevel, 7);  // odd: the mediator goes first
    manager->LevelFailed();
    // Read before the next frame, which shows that the ad is asked for within LevelFailed and not
    // by the scene that follows.
    EXPECT_EQ(mediator.calls.back(), "interstitial");
    world.Frame(frame);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "LevelFail");
}

TEST_F(LevelManagerTest, FailTextAndLevelNameSurviveIntoTheEndScene) {
    StartLevel("Level7");
    manager->StartTimer();
    // Set beforehand, as the cause of a failure would set it: LevelFailed must leave an existing
    // text alone.
    GameManagerDontDestroy::Instance()->failText = "YOU  JUST  CRASHED!";
    manager->LevelFailed();
    world.Frame(frame);
    // Fetched again after the load, because the point is that the instance is still there once the
    // level scene has gone.
    auto* gm = GameManagerDontDestroy::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->prevSceneName, "Level7");
    EXPECT_EQ(gm->failText, "YOU  JUST  CRASHED!");
}

struct LeavingButtonCase {
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*press)(LevelManager&);
    const char* scene;
};
void PrintTo(const LeavingButtonCase& c, std::ostream* os) { *os << c.scene; }

class LevelManagerLeavingButton : public LevelManagerTest, public ::testing::WithParamInterface<LeavingButtonCase> {};

TEST_P(LevelManagerLeavingButton, LeavingButtonsShowTopBannerAndThawFrozenTime) {
    const LeavingButtonCase& c = GetParam();
    StartLevel();
    // Without this check the later expectation of 1.0 would prove nothing, as time might never
    // have been frozen.
    ASSERT_EQ(world.time_scale(), 0.0f);
    c.press(*manager);
    EXPECT_EQ(mediator.banner_position, BannerPosition::TopCenter);
    EXPECT_EQ(world.time_scale(), 1.0f);
    world.Frame(frame);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), c.scene);
}
INSTANTIATE_TEST_SUITE_P(Cases, LevelManagerLeavingButton,
                         ::testing::Values(LeavingButtonCase{[](LevelManager& m) { m.LevelSelection(); },
                                                             "VehicleSelection"},
                                           LeavingButtonCase{[](LevelManager& m) { m.MainMenu(); }, "MainMenu"}));

TEST_F(LevelManagerTest, TimeScaleButtonsAndSlowedCountdown) {
    StartLevel();
    manager->StartTimer();
    world.set_time_scale(0);
    manager->RestartGamewithTimeScale();
    EXPECT_EQ(world.time_scale(), 1.0f);
    // Sets up both things that WatchVideoRestart has to undo: the hidden game UI and the frozen
    // time.
    Find("Canvas/InGameUI")->SetActive(false);
    world.set_time_scale(0);
    manager->WatchVideoRestart();
    EXPECT_TRUE(Active("Canvas/InGameUI"));
    EXPECT_EQ(world.time_scale(), 1.0f);
    // At time scale 0.5 the countdown runs at half speed.
    float before = manager->timeLeft;
    world.set_time_scale(0.5f);
    // Sixty frames are one real second, so half speed takes 0.5 off the countdown. The tolerance
    // covers the rounding of sixty float subtractions.
    world.RunFrames(60);
    EXPECT_NEAR(before - manager->timeLeft, 0.5f, 1e-3f);
}

TEST_F(LevelManagerTest, SkipLevelAsksForTheSkipVideoAndMoreGamesOpensTheStorePage) {
    StartLevel();
    manager->SkipLevel();  // no ad manager: nothing happens
    auto* adsManager = world.CreateObject("Ads")->AddComponent<AdsManager>();
    mediator.rewarded_ready = true;
    manager->SkipLevel();
    EXPECT_EQ(adsManager->currentRewardType, RewardType::WatchToSkip);
    EXPECT_EQ(mediator.calls.back(), "rewarded");
    // Set after the level has started and still used by MoreGames, so the address is read at the
    // press and not kept from the start.
    world.app().settings["MoreGamesUrl"] = "https://store.example/dev?id=yard";
    manager->MoreGames();
    ASSERT_FALSE(world.app().opened_urls.empty());
    EXPECT_EQ(world.app().opened_urls.back(), "https://store.example/dev?id=yard");
}

}  // namespace
