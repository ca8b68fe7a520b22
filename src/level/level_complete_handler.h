#pragma once
// The buttons of the level-complete screen.
#include "platform/engine.h"

namespace ym {

class LevelCompleteHandler : public Component {
public:
    YM_COMPONENT(LevelCompleteHandler)

    void MainMenu();
    void LevelSelection();
    void RestartScene();  // no click: the level starts over from its mission panel
};

}  // namespace ym
