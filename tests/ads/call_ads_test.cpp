// The ad call points: the handlers buttons bind to, and the two banner placers.
#include "ads/ads_manager.h"
#include "ads/banner_ad_on_top.h"
#include "ads/call_ads.h"
#include "ads/call_banner_ad_on_loading.h"
#include "frontend/frontend_fixture.h"
#include "frontend/loading_manager.h"
#include "platform/registry.h"

namespace ym::test {
namespace {

// Adds nothing to the shared fixture; it only gives these tests a group of their own.
struct CallAdsTest : FrontendTest {};

// Handlers are looked up by name in the registry and invoked through it, as a button's binding
// would be, so one that exists in the class but is not registered fails here too.
TEST_F(CallAdsTest, EachHandlerAsksForItsRewardAndOnlyDoubleRewardClicks) {
    BootToMenu();
    AdsManager* ads = AdsManager::Instance();
    ASSERT_NE(ads, nullptr);
    // The manager was found in the menu and is used after this scene change, so the test also
    // relies on it outliving the scene it came from.
    world.NewScene("Buttons");
    auto* call_ads = world.CreateObject("Ads")->AddComponent<CallAds>();
    struct Case {
        const char* handler;
        RewardType type;
        bool clicks;
    };
    for (Case c : {Case{"CallRewardedAds", RewardType::Coins, false}, Case{"CallUnlockTractor", RewardType::Unlock, false},
                   Case{"CallWatchVideoForCar", RewardType::WatchToRide, false},
                   Case{"CallResumeGame", RewardType::WatchToSkip, false},
                   Case{"DoubleReward", RewardType::DoubleReward, true}}) {
        SCOPED_TRACE(c.handler);
        // Sounds and log are emptied for each handler; otherwise the click or the log line of an
        // earlier case could satisfy a later one.
        sound.ClearCalls();
        log.clear();
        const MethodInfo* handler = FindMethod("CallAds", c.handler, ArgKind::None);
        ASSERT_NE(handler, nullptr);
        ASSERT_TRUE(handler->Invoke(*call_ads));
        EXPECT_EQ(ads->currentRewardType, c.type);
        EXPECT_TRUE(Logged(std::string("Reward Type ") + RewardTypeName(c.type)));
        EXPECT_EQ(Sounds(), c.clicks ? std::vector<std::string>{"sound BtnClick"} : std::vector<std::string>{});
    }
}

// The menu is never booted here, so no AdsManager exists. Hiding the banner still reaches the
// mediator, and it is the only call that does.
TEST_F(CallAdsTest, WithoutAudioOrAdManagerTheHandlersDoWhatTheyCan) {
    world.NewScene("Bare");
    auto* call_ads = world.CreateObject("Ads")->AddComponent<CallAds>();
    call_ads->DoubleReward();  // no facade, no manager: nothing, and no crash
    call_ads->CallRewardedAds();
    call_ads->ShowInterstitialsAdsOnLoading();
    EXPECT_TRUE(sound.calls().empty());
    EXPECT_EQ(mediator.calls, std::vector<std::string>{"hide"});
}

// Two rewards run one after the other. The coins button pays 500, bringing the purse to 1500; the
// skip then raises the unlocked levels from 4 to 5 and opens the vehicle selection, though it is
// called from a scene made on the spot.
TEST_F(CallAdsTest, SkipFromAnyButtonOpensTheVehicleSelection) {
    BootToMenu();
    prefs.SetInt("CurrentLevel", 4);
    prefs.SetInt("TotalUnlockLevels", 4);
    mediator.rewarded_ready = true;
    Click("Canvas/Menu/FreeCoinsButton");  // the fixture's coins button, for contrast
    mediator.CompleteRewardedVideo();
    EXPECT_EQ(prefs.GetInt("TotalCoins"), 1500);
    world.NewScene("Fail");
    world.CreateObject("Ads")->AddComponent<CallAds>()->CallResumeGame();
    mediator.CompleteRewardedVideo();
    EXPECT_EQ(prefs.GetInt("TotalUnlockLevels"), 5);
    world.RunFrames(1, frame);
    EXPECT_EQ(Active(), "VehicleSelection");
}

TEST_F(CallAdsTest, InterstitialOnLoadingHidesTheBannerEvenWhenNoneIsReady) {
    BootToMenu();
    LoadingManager::SceneName(world) = "";
    GoTo("Loading");  // its banner placer shows the top-left banner at once
    EXPECT_EQ(mediator.calls.back(), "banner TopLeft");
    auto* call_ads = FindObjectOfType<CallAds>();
    ASSERT_NE(call_ads, nullptr);
    // The lists are compared in order, so when an interstitial is ready the banner must be hidden
    // before it is shown, not after.
    for (bool ready : {false, true}) {
        mediator.calls.clear();
        mediator.interstitial_ready = ready;
        call_ads->ShowInterstitialsAdsOnLoading();
        EXPECT_TRUE(Logged("Ad on loading"));
        const std::vector<std::string> expected =
            ready ? std::vector<std::string>{"hide", "interstitial"} : std::vector<std::string>{"hide"};
        EXPECT_EQ(mediator.calls, expected);
        // The video service's list is not cleared here, so its init call from the boot may be the
        // last entry. Searching backwards from position 0 matches only at the start of the text,
        // which makes this a test for the prefix.
        EXPECT_TRUE(video.calls.empty() || video.calls.back().rfind("init", 0) == 0);  // never the video service
    }
}

// The delay is bracketed: no call after one frame and 0.05 seconds, exactly one after a further
// 0.1. No manager is booted, so the placer reaches the mediator without one.
TEST_F(CallAdsTest, BannerOnTopComesATenthOfASecondAfterItsSceneOpens) {
    world.NewScene("Menu");
    auto* banner = world.CreateObject("Banner")->AddComponent<BannerAdOnTop>();
    world.RunFrames(1, frame);
    Run(0.05);
    EXPECT_TRUE(mediator.calls.empty());
    Run(0.1);
    EXPECT_EQ(mediator.calls, std::vector<std::string>{"banner TopLeft"});
    EXPECT_EQ(BannerAdOnTop::Instance(), banner);
    banner->HideAd();
    EXPECT_FALSE(mediator.banner_visible);
    banner->ShowBannerTop();
    EXPECT_EQ(mediator.banner_position, BannerPosition::TopLeft);
}

// A single frame is run and no further time, so a placer that waited as BannerAdOnTop does would
// leave the list empty.
TEST_F(CallAdsTest, BannerOnLoadingComesAtOnce) {
    world.NewScene("Loading");
    world.CreateObject("Banner")->AddComponent<CallBannerAdOnLoading>();
    world.RunFrames(1, frame);
    EXPECT_EQ(mediator.calls, std::vector<std::string>{"banner TopLeft"});
}

}  // namespace
}  // namespace ym::test
