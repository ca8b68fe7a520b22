#pragma once
// Shows the top-left banner as soon as its scene (the loading screen) opens.
#include "platform/engine.h"

namespace ym {

class CallBannerAdOnLoading : public Component {
public:
    YM_COMPONENT(CallBannerAdOnLoading)

    void Start() override;
};

}  // namespace ym
