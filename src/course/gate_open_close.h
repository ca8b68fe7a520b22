#pragma once
// A gate that opens Delay seconds after the player's vehicle drives into its
// zone and closes when the vehicle leaves. Every entry schedules its own
// opening; what the animation does with "isOpen" and "isClose" is scene data.
#include "platform/animator.h"
#include "platform/engine.h"

namespace ym {

class GateOpenClose : public Component {
public:
    YM_COMPONENT(GateOpenClose)

    Ref<Animator> anim;
    int32_t Delay = 0;  // seconds between the entry and the opening

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void LateCall();
};

}  // namespace ym
