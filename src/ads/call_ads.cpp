/*
 * Passes requests on to the ad manager, with each video handler fixing the reward type to be paid.
 * Payout happens later in the manager, so nothing here waits for a result.
 */
#include "ads/call_ads.h"

#include "ads/ads_manager.h"
#include "foundation/screen_steps.h"
#include "platform/ad_mediator.h"
#include "platform/registry.h"

namespace ym {

namespace {
void RequestVideo(RewardType type) {
    // Without a registered manager the request is dropped silently.
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowRewardedVideo(type);
}
}  // namespace

void CallAds::CallRewardedAds() { RequestVideo(RewardType::Coins); }

void CallAds::CallUnlockTractor() { RequestVideo(RewardType::Unlock); }

void CallAds::CallWatchVideoForCar() { RequestVideo(RewardType::WatchToRide); }

void CallAds::CallResumeGame() { RequestVideo(RewardType::WatchToSkip); }

void CallAds::DoubleReward() {
    // Played before the request, so the click is heard even when no video can be shown.
    screen::PlaySound();
    RequestVideo(RewardType::DoubleReward);
}

void CallAds::ShowInterstitialsAdsOnLoading() {
    Debug::Log("Ad on loading");
    // Goes straight to the mediator, so the banner is hidden even without a manager; only the
    // interstitial needs one.
    AdMediator::Of(world()).HideBanner();
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowInterstitialOnLoading();
}

}  // namespace ym

YM_REGISTER(ym::CallAds, [](auto& t) {
    using ym::CallAds;
    t.Method("CallRewardedAds", &CallAds::CallRewardedAds);
    t.Method("CallUnlockTractor", &CallAds::CallUnlockTractor);
    t.Method("CallWatchVideoForCar", &CallAds::CallWatchVideoForCar);
    t.Method("CallResumeGame", &CallAds::CallResumeGame);
    t.Method("DoubleReward", &CallAds::DoubleReward);
    t.Method("ShowInterstitialsAdsOnLoading", &CallAds::ShowInterstitialsAdsOnLoading);
});
