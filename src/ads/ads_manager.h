#pragma once
// Shows interstitials, the top banner and rewarded videos through the two ad
// services, and pays out the reward of a video watched to the end.
#include <string>

#include "foundation/reward_type.h"
#include "platform/engine.h"
#include "platform/video_ad_service.h"

namespace ym {

class AdsManager : public Component, public InstanceAccessor<AdsManager> {
public:
    YM_COMPONENT(AdsManager)

    std::string gameId;  // the video-ad service's identifier of this game (a build setting)
    RewardType currentRewardType = RewardType::None;

    AdsManager();
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void ShowBannerAdsTop();
    void HideBannerAds();
    void ShowInterstitialOnLoading();
    void ShowInterstitialAds();
    void ShowRewardedVideo(RewardType type);
    void ShowRewardedVideoOfType(int32_t type) { ShowRewardedVideo(static_cast<RewardType>(type)); }
    void VideoRewardSuccess();

    static constexpr int32_t kCoinsReward = 500;    // a Coins video
    static constexpr int32_t kDoubleReward = 1000;  // a DoubleReward video on the level-complete screen

private:
    void RewardedAdCompletedHandler(const std::string& network, const std::string& location);
    void InterstitialAdCompletedHandler(const std::string& network, const std::string& location);
    void HandleShowResult(ShowResult result);

    int rewarded_subscription_ = 0;
    int interstitial_subscription_ = 0;
};

}  // namespace ym
