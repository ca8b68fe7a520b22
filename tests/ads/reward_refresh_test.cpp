// Every reward of a watched video, with and without the screen it refreshes.
#include "ads/ads_manager.h"
#include "frontend/boat_selection_page_handler.h"
#include "frontend/frontend_fixture.h"
#include "level/level_bonus.h"
#include "platform/registry.h"

namespace ym::test {
namespace {

// Starts every test in the main menu with a running manager and a mediator that has a rewarded
// video ready, so Watch takes the mediator's way and never needs the video service.
struct RewardRefreshTest : FrontendTest {
    void SetUp() override {
        FrontendTest::SetUp();
        BootToMenu();
        ads = AdsManager::Instance();
        ASSERT_NE(ads, nullptr);
        mediator.rewarded_ready = true;
    }
    // Asks for a reward and completes its video with no frame in between, so whatever a test
    // checks right afterwards was refreshed by the reward itself. The type going back to None
    // shows that the completion was handled.
    void Watch(RewardType type) {
        ads->ShowRewardedVideo(type);
        mediator.CompleteRewardedVideo();
        EXPECT_EQ(ads->currentRewardType, RewardType::None);
    }
    // Past the page's first run, which would seed "CarIndex" 0; the counters are still seeded.
    void OpenTractorPageOn(int tractor) {
        prefs.SetInt("SetVideoCounter", 1);
        prefs.SetInt("CarIndex", tractor);
        GoTo("VehicleSelection");
    }
    AdsManager* ads = nullptr;
};

TEST_F(RewardRefreshTest, CoinsRaiseThePurseAndTheMenuShowsIt) {
    Watch(RewardType::Coins);
    EXPECT_EQ(prefs.GetInt("TotalCoins"), 1500);
    EXPECT_EQ(TextOf("Canvas/Menu/Coins"), "1500");  // at once, the menu is open
    GoTo("LevelSelection");  // no menu: the coins still count
    Watch(RewardType::Coins);
    EXPECT_EQ(prefs.GetInt("TotalCoins"), 2000);
}

TEST_F(RewardRefreshTest, UnlockCountsForTheTractorOnShowOnlyWhileThePageIsOpen) {
    Watch(RewardType::Unlock);  // in the main menu: nothing to count for
    // A missing key reads as 0, so this shows that no counter was written, neither seeded nor
    // decremented.
    EXPECT_EQ(prefs.GetInt("Car3"), 0);  // not seeded yet: the page never opened
    OpenTractorPageOn(3);
    // Opening the page seeds six videos for this tractor; the one watched below takes it to 5, and
    // the text follows.
    ASSERT_EQ(prefs.GetInt("Car3"), 6);
    Watch(RewardType::Unlock);
    EXPECT_EQ(prefs.GetInt("Car3"), 5);
    EXPECT_EQ(TextOf("Canvas/TractorPage/WatchText"), "Watch 5 Videos");
    GoTo("MainMenu");
    Watch(RewardType::Unlock);
    // With the page closed there is no tractor on show, so the same reward leaves the counter at
    // 5.
    EXPECT_EQ(prefs.GetInt("Car3"), 5);
}

// The truck page's video offer asks for its own video; one watched to the
// end counts one for the truck on show, like the tractor page's offer.
TEST_F(RewardRefreshTest, TheTruckOfferCountsOneVideoWatchedToItsEnd) {
    prefs.SetInt("VehicleIndex", 3);
    GoTo("VehicleSelection");
    Click("Canvas/TruckTab");
    world.RunFrames(1, frame);
    ASSERT_EQ(prefs.GetInt("Vehicle3"), 6);
    Click("Canvas/TruckPage/VideoOffer/WatchVideo");
    EXPECT_EQ(ads->currentRewardType, RewardType::UnlockTruck);
    EXPECT_EQ(prefs.GetInt("Vehicle3"), 6);  // nothing until the video has been watched
    mediator.CompleteRewardedVideo();
    EXPECT_EQ(prefs.GetInt("Vehicle3"), 5);
    EXPECT_EQ(TextOf("Canvas/TruckPage/WatchText"), "Watch 5 Videos");
    EXPECT_EQ(prefs.GetInt("Car3"), 6);  // the tractor page's counter is not the one
    Watch(RewardType::UnlockTruck);  // and again: one per video
    EXPECT_EQ(prefs.GetInt("Vehicle3"), 4);
}

TEST_F(RewardRefreshTest, RideOffersPlayOnTheLockedTractorOnShow) {
    GoTo("MainMenu");
    Watch(RewardType::WatchToRide);  // no page: only the flag
    EXPECT_EQ(prefs.GetInt("WatchVideoAndGetCar"), 1);
    // HasKey is needed because GetInt would give 0 both for a missing key and for tractor 0.
    EXPECT_FALSE(prefs.HasKey("CarIndex"));

    prefs.SetInt("WatchVideoAndGetCar", 0);
    OpenTractorPageOn(4);
    ASSERT_FALSE(Shown("Canvas/TractorPage/PlayButton"));
    ASSERT_EQ(prefs.GetInt("CarIndex"), 4);
    // Moves the saved index away from the tractor on show, so that the 4 found after the video can
    // only have been written by the reward.
    prefs.SetInt("CarIndex", 0);
    Watch(RewardType::WatchToRide);
    EXPECT_TRUE(Shown("Canvas/TractorPage/PlayButton"));
    EXPECT_FALSE(Shown("Canvas/TractorPage/VideoOffer"));
    EXPECT_FALSE(Shown("Canvas/TractorPage/BuyButton"));
    EXPECT_EQ(prefs.GetInt("CarIndex"), 4);
    // Seven videos are still to be watched: the ride offers Play for this tractor without
    // unlocking it.
    EXPECT_EQ(prefs.GetInt("Car4"), 7);
}

TEST_F(RewardRefreshTest, DoubleRewardRefreshesThePurseAndTheBonusLine) {
    Watch(RewardType::DoubleReward);
    // DoubleReward pays 1000 on top of the starting 1000.
    EXPECT_EQ(prefs.GetInt("TotalCoins"), 2000);
    EXPECT_EQ(TextOf("Canvas/Menu/Coins"), "2000");

    // A bare scene with just the objects the bonus line refers to; the main menu is gone, so only
    // LevelBonus can be refreshed here.
    world.NewScene("LevelComplete");
    GameObject* button = world.CreateObject("DoubleRewardButton");
    auto* bonus = world.CreateObject("Bonus")->AddComponent<LevelBonus>();
    bonus->BonusText = world.CreateObject("BonusText")->AddComponent<Text>();
    bonus->DoubleReward = button;
    Watch(RewardType::DoubleReward);
    EXPECT_EQ(prefs.GetInt("TotalCoins"), 3000);
    // The line names the amount of the reward, 1000, and not the new purse of 3000.
    EXPECT_EQ(bonus->BonusText->text(), "Bonus Rewards : 1000 Coins");
    EXPECT_FALSE(button->active_self());

    GoTo("LevelSelection");  // neither screen
    Watch(RewardType::DoubleReward);
    EXPECT_EQ(prefs.GetInt("TotalCoins"), 4000);
}

TEST_F(RewardRefreshTest, NothingPendingPaysNothing) {
    auto before = prefs.Entries();
    mediator.CompleteRewardedVideo();
    auto after = prefs.Entries();
    ASSERT_EQ(before.size(), after.size());
    // The sizes are compared first so that the index stays inside both lists; entries are matched
    // by position.
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i].value, after[i].value) << before[i].key;
    // The log line proves that the completion did arrive, so the unchanged preferences are not due
    // to a lost event.
    EXPECT_TRUE(Logged("Video RewardSuccess here"));
}

}  // namespace
}  // namespace ym::test
