#pragma once
// The level-complete screen's bonus line, shown once the double-reward video
// has paid (the ad manager's hand-out calls UpdateBonus).
#include "platform/engine.h"
#include "platform/ui.h"

namespace ym {

class LevelBonus : public Component, public InstanceAccessor<LevelBonus> {
public:
    YM_COMPONENT(LevelBonus)

    Ref<Text> BonusText;
    Ref<GameObject> DoubleReward;  // the double-reward button, gone once the bonus is paid

    void UpdateBonus();
};

}  // namespace ym
