#pragma once
// The smaller main-menu variant: its own first-run seeding of the level keys,
// a start button and a more-games link, all without sound.
#include "platform/engine.h"

namespace ym {

class MainMenuHandler1 : public Component {
public:
    YM_COMPONENT(MainMenuHandler1)

    void Start() override;

    void MoreGames();
    void LevelSelect();
};

}  // namespace ym
