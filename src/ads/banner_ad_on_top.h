#pragma once
// Shows the top-left banner a tenth of a second after its scene opens.
#include "platform/engine.h"

namespace ym {

class BannerAdOnTop : public Component, public InstanceAccessor<BannerAdOnTop> {
public:
    YM_COMPONENT(BannerAdOnTop)
    static constexpr float kDelay = 0.1f;

    void Start() override;

    void ShowBannerTop();
    void HideAd();
};

}  // namespace ym
