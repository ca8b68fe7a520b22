#pragma once
// The loading screen's bar: a "Loading N%" label and a filled image, drawn
// every frame from the percentage the loading manager sets. It draws late in
// the frame, so the frame in which the manager allows the switch already
// shows that frame's percentage.
#include "platform/engine.h"
#include "platform/ui.h"

namespace ym {

class LoadingProgressBar : public Component {
public:
    YM_COMPONENT(LoadingProgressBar)

    float mf_Percentage = 0.0f;  // 0 to 100, a whole number
    Ref<Text> LoadingPer;
    Ref<Image> LoadingBar;

    void LateUpdate() override;
};

}  // namespace ym
