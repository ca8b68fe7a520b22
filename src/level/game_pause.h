#pragma once
// Opens and closes the pause panel; the time scale carries the pause.
#include "platform/engine.h"

namespace ym {

class GamePause : public Component, public InstanceAccessor<GamePause> {
public:
    YM_COMPONENT(GamePause)

    Ref<GameObject> pausePanel;

    void Start() override;
    void PauseGame();
    void ResumeGame();
};

}  // namespace ym
