#pragma once
// Two tutorial panels, each closed by a tap; nothing reopens them while the scene lives.
#include "platform/engine.h"

namespace ym {

class TutorialHandler : public Component {
public:
    YM_COMPONENT(TutorialHandler)

    Ref<GameObject> TutorialBG1;
    Ref<GameObject> TutorialBG2;

    void TapToCountinue1();
    void TapToCountinue2();
};

}  // namespace ym
