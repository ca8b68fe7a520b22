/*
 * Runs AdsManager inside a game world and checks which ad service it calls and what a watched
 * video pays. The fixture loads a scene holding the manager and lets it run one frame; each test
 * then sets saved values and service readiness, makes a request, and reads the outcome from the
 * saved values, the recorded calls and the log. The services do nothing by themselves here: a test
 * completes the video when it wants the reward to arrive. Tests of the delayed banner have to run
 * world time forward.
 */
#include <gtest/gtest.h>

#include "ads/ads_manager.h"
#include "foundation/saved_keys.h"
#include "support/game_world_test.h"

using namespace ym;

namespace {

// Three scenes are on the build list: the one with the manager under test, one that brings a
// second manager, and an empty one for the skip reward to open.
struct AdsManagerTest : ym::test::GameWorldTest {
    void SetUp() override {
        GameWorldTest::SetUp();
        // Saved before the scene loads, so the manager finds the consent on its first frame.
        // Without it the key stays unset, which is what the consent test needs.
        if (consented) prefs.SetInt(keys::PrivacyPolicy, 1);
        world.app().settings["AdsGameId"] = "game-42";
        auto empty = [](World&, Scene&, std::string&) { return true; };
        world.SetBuildList({{"Boot", [](World& w, Scene&, std::string&) {
                                 w.CreateObject("AdsManager")->AddComponent<AdsManager>();
                                 return true;
                             }},
                            {"Later", [](World& w, Scene&, std::string&) {
                                 w.CreateObject("AdsManagerCopy")->AddComponent<AdsManager>();
                                 return true;
                             }},
                            {"VehicleSelection", empty}});
        ASSERT_TRUE(world.LoadSceneNow("Boot"));
        world.Frame(1 / 60.f);
        ads = AdsManager::Instance();
        ASSERT_NE(ads, nullptr);
    }

    bool consented = true;  // the player has accepted the privacy policy
    AdsManager* ads = nullptr;
};

// The banner is checked on both sides of its delay: still hidden after the fixture's single frame,
// visible once another 0.1 seconds have run.
TEST_F(AdsManagerTest, StartsTheServicesAndShowsTheTopBannerAfterATenthOfASecond) {
    EXPECT_TRUE(mediator.initialized);
    EXPECT_EQ(video.calls.front(), "init game-42");
    EXPECT_FALSE(video.test_mode);
    EXPECT_EQ(Screen::sleep_timeout(), Screen::kNeverSleep);
    EXPECT_FALSE(mediator.banner_visible);
    world.RunSeconds(0.1);
    EXPECT_TRUE(mediator.banner_visible);
    EXPECT_EQ(mediator.banner_position, BannerPosition::TopCenter);
    EXPECT_NE(std::find(log.begin(), log.end(), "Banner Top"), log.end());
}

// A first start: the title and the consent screen ask nothing of the ad
// services until the player accepts; then the services start and the banner
// follows as it would have at the title.
struct AdsBeforeConsentTest : AdsManagerTest {
    void SetUp() override {
        // Has to come before the base SetUp, which reads the flag and loads the scene in the same
        // call.
        consented = false;
        AdsManagerTest::SetUp();
    }
};

// Two seconds is twenty times the banner's delay, so a banner merely waiting on its timer would
// have shown by then. After acceptance one frame is enough to start both services, and the
// banner's tenth of a second counts from there.
TEST_F(AdsBeforeConsentTest, NoAdvertIsRequestedOrShownUntilConsentIsGiven) {
    world.RunSeconds(2.0);
    EXPECT_FALSE(mediator.initialized) << "initialising the mediator loads adverts";
    EXPECT_TRUE(video.calls.empty());
    EXPECT_FALSE(mediator.banner_visible);
    EXPECT_EQ(std::find(log.begin(), log.end(), "Banner Top"), log.end());
    prefs.SetInt(keys::PrivacyPolicy, 1);  // the consent screen's Accept
    world.Frame(1 / 60.f);
    EXPECT_TRUE(mediator.initialized);
    ASSERT_FALSE(video.calls.empty());
    EXPECT_EQ(video.calls.front(), "init game-42");
    EXPECT_FALSE(mediator.banner_visible);
    world.RunSeconds(0.1);
    EXPECT_TRUE(mediator.banner_visible);
    EXPECT_EQ(mediator.banner_position, BannerPosition::TopCenter);
}

// With both services ready, odd level 3 goes to the mediator and even level 4 to the video
// service. With only one ready, that one is used whatever the parity: level 0 gets the mediator,
// level 3 the video service.
TEST_F(AdsManagerTest, InterstitialServiceOrderFollowsTheLevelsParity) {
    struct Case {
        int level;
        bool mediator_ready, video_ready;
        const char* shown;  // "mediator", "video" or "none"
    };
    for (Case c : {Case{3, true, true, "mediator"}, Case{4, true, true, "video"}, Case{0, true, false, "mediator"},
                   Case{3, false, true, "video"}, Case{2, false, false, "none"}}) {
        // The call lists keep growing, and the video service's already holds its init call, so
        // both are emptied before each case.
        mediator.calls.clear();
        video.calls.clear();
        prefs.SetInt(keys::CurrentLevel, c.level);
        mediator.interstitial_ready = c.mediator_ready;
        video.default_ready = c.video_ready;
        ads->ShowInterstitialAds();
        // The mediator is looked at first, so a result of "video" also proves that the mediator
        // got no call.
        std::string shown = !mediator.calls.empty() ? "mediator" : !video.calls.empty() ? "video" : "none";
        EXPECT_EQ(shown, c.shown) << "level " << c.level;
    }
}

// Only one reward type is held at a time: the later request for Coins replaces Unlock, and the
// completion pays 500, taking 1000 to 1500. Paying resets the type to None, which is why a second
// completion changes nothing.
TEST_F(AdsManagerTest, RewardPaysTheLatestRequestAndClearsIt) {
    prefs.SetInt(keys::TotalCoins, 1000);
    ads->ShowRewardedVideo(RewardType::Unlock);  // neither service ready: nothing shown, type kept
    EXPECT_EQ(ads->currentRewardType, RewardType::Unlock);
    ads->ShowRewardedVideo(RewardType::Coins);
    mediator.CompleteRewardedVideo();  // a completion from an earlier video pays the latest type
    EXPECT_EQ(prefs.GetInt(keys::TotalCoins), 1500);
    EXPECT_EQ(ads->currentRewardType, RewardType::None);
    EXPECT_NE(std::find(log.begin(), log.end(), "Reward Type Coins"), log.end());
    mediator.CompleteRewardedVideo();  // nothing pending: nothing paid
    EXPECT_EQ(prefs.GetInt(keys::TotalCoins), 1500);
}

TEST_F(AdsManagerTest, VideoServiceResultPaysOnlyWhenFinished) {
    // Only the video service is made ready, so the request goes to its rewarded placement instead
    // of the mediator.
    video.placement_ready["rewardedVideo"] = true;
    prefs.SetInt(keys::TotalCoins, 0);
    ads->ShowRewardedVideo(RewardType::DoubleReward);
    EXPECT_EQ(video.calls.back(), "show rewardedVideo");
    video.Finish(ShowResult::Skipped);
    EXPECT_EQ(prefs.GetInt(keys::TotalCoins), 0);
    // A skipped video pays nothing but leaves the request pending; the finished one afterwards
    // pays the 1000.
    EXPECT_EQ(ads->currentRewardType, RewardType::DoubleReward);
    ads->ShowRewardedVideo(RewardType::DoubleReward);
    video.Finish(ShowResult::Finished);
    EXPECT_EQ(prefs.GetInt(keys::TotalCoins), 1000);
}

// Skipping level 5 when 5 is the highest unlocked raises it to 6; with 8 already unlocked the
// count stays at 8, so replaying an old level neither adds nor takes away one.
TEST_F(AdsManagerTest, SkipUnlocksOnlyTheHighestLevelAndOpensVehicleSelection) {
    struct Case {
        int current, unlocked, after;
    };
    for (Case c : {Case{5, 5, 6}, Case{5, 8, 8}}) {
        prefs.SetInt(keys::CurrentLevel, c.current);
        prefs.SetInt(keys::TotalUnlockLevels, c.unlocked);
        // Time is stopped as on a paused screen; the reward has to set it running again, and this
        // is checked before the next frame.
        world.set_time_scale(0);
        mediator.rewarded_ready = true;
        ads->ShowRewardedVideo(RewardType::WatchToSkip);
        mediator.CompleteRewardedVideo();
        EXPECT_EQ(prefs.GetInt(keys::TotalUnlockLevels), c.after);
        EXPECT_EQ(world.time_scale(), 1.0f);
        // The scene is checked after a further frame, as the load is not expected to be done when
        // the completion returns.
        world.Frame(1 / 60.f);
        EXPECT_EQ(SceneManager::GetActiveSceneName(), "VehicleSelection");
        world.RunSeconds(0.2);
        EXPECT_EQ(mediator.banner_position, BannerPosition::TopCenter);
    }
}

TEST_F(AdsManagerTest, RideVideoMarksTheRide) {
    mediator.rewarded_ready = true;
    ads->ShowRewardedVideo(RewardType::WatchToRide);
    mediator.CompleteRewardedVideo();
    EXPECT_EQ(prefs.GetInt(keys::WatchVideoAndGetCar), 1);
}

// The pending Coins request identifies the surviving manager's state: it must still be there after
// the scene change, and its completion must pay exactly 500. A second manager left subscribed
// could pay the same video twice.
TEST_F(AdsManagerTest, ASecondManagerDestroysItselfAndTheFirstKeepsItsState) {
    ads->ShowRewardedVideo(RewardType::Coins);  // pending
    SceneManager::LoadScene("Later");
    // Leaves time for the scene to load and for the extra manager to be gone before the objects
    // are counted.
    world.RunFrames(2);
    EXPECT_EQ(AdsManager::Instance(), ads);
    EXPECT_EQ(FindObjectsOfType<AdsManager>().size(), 1u);
    EXPECT_EQ(ads->currentRewardType, RewardType::Coins);
    EXPECT_EQ(mediator.subscriber_count(), 2u);  // the first one's two subscriptions, no more
    prefs.SetInt(keys::TotalCoins, 0);
    mediator.CompleteRewardedVideo();
    EXPECT_EQ(prefs.GetInt(keys::TotalCoins), 500);  // paid once
}

}  // namespace
