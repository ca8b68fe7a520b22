#pragma once
// The buttons of the level-complete screen, and the Next button, shown while
// the level after the one just completed exists and is unlocked.
#include "platform/engine.h"

namespace ym {

class LevelCompleteHandler : public Component {
public:
    YM_COMPONENT(LevelCompleteHandler)

    Ref<GameObject> NextButton;

    void Start() override;
    void MainMenu();
    void LevelSelection();
    void RestartScene();  // no click: the level starts over from its mission panel
    // Opens the next level through the loading screen, as its level button would.
    void NextLevel();

    // The level Next opens, or 0 when there is none to open.
    static int32_t NextLevelNumber(World& world);
};

}  // namespace ym
