#pragma once
// Handlers that buttons bind to for rewarded videos and for the interstitial
// of the loading screen; each only asks the ad manager.
#include "platform/engine.h"

namespace ym {

class CallAds : public Component {
public:
    YM_COMPONENT(CallAds)

    void CallRewardedAds();
    void CallUnlockTractor();
    void CallUnlockTruck();  // counts towards the truck on show on the truck page
    void CallWatchVideoForCar();
    void CallResumeGame();  // the level skip, despite its name
    void DoubleReward();
    void ShowInterstitialsAdsOnLoading();
};

}  // namespace ym
