#pragma once
// Opens and closes the pause panel; the time scale carries the pause. Escape
// (a controller's Start) does what the pause and resume buttons do, while the
// level runs with its pause button on screen.
#include "platform/engine.h"

namespace ym {

class GamePause : public Component, public InstanceAccessor<GamePause> {
public:
    YM_COMPONENT(GamePause)

    Ref<GameObject> pausePanel;

    void Start() override;
    void Update() override;
    void PauseGame();
    void ResumeGame();
};

}  // namespace ym
