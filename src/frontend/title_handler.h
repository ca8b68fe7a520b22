#pragma once
// The first scene of the game: seeds the consent key on the first run and
// routes on at once, to the consent scene until the player has accepted the
// privacy policy, else to the main menu.
#include "platform/engine.h"

namespace ym {

class TitleHandler : public Component {
public:
    YM_COMPONENT(TitleHandler)

    void Start() override;

private:
    void CallScene();
};

}  // namespace ym
