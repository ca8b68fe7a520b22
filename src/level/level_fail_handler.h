#pragma once
// The level-fail screen: why the level failed, and its buttons.
#include "platform/engine.h"
#include "platform/ui.h"

namespace ym {

class LevelFailHandler : public Component, public InstanceAccessor<LevelFailHandler> {
public:
    YM_COMPONENT(LevelFailHandler)

    Ref<Text> failText;

    void Start() override;
    void MainMenu();
    void RestartScene();
    void SkipLevel();  // the skip happens only once the rewarded video has been watched
};

}  // namespace ym
