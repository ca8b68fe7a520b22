#pragma once
// Shows interstitials, the top banner and rewarded videos through the two ad
// services, and pays out the reward of a video watched to the end.
//
// Nothing is asked of the ad services before the player has answered the
// consent screen: until "PrivacyPolicy" is set, the services stay
// uninitialised (they would load adverts) and the top banner waits; once
// consent is given they start and the banner follows a tenth of a second later.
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
    void Update() override;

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
    bool ConsentGiven() const;
    void StartServices();

    int rewarded_subscription_ = 0;
    int interstitial_subscription_ = 0;
    bool waiting_for_consent_ = false;
};

}  // namespace ym
