#pragma once
// The demo scene's clock: logs once a second of game time, so a headless run
// shows the engine at work until the game has its own scenes.
#include "platform/component.h"

namespace ym {

class DemoClock : public Component {
public:
    YM_COMPONENT(DemoClock)
    void Start() override;
    void Tick();

private:
    int seconds_ = 0;
};

}  // namespace ym
