#pragma once
// The 30-level selection page: first-run seeding of the level keys, click
// sounds, the end of a ride permission at every level button, and three
// navigation buttons.
#include "frontend/level_selection_page.h"

namespace ym {

class levelSelection : public LevelSelectionPage, public InstanceAccessor<levelSelection> {
public:
    YM_COMPONENT(levelSelection)
    static constexpr int kLevels = 30;

    levelSelection() : LevelSelectionPage({kLevels, true, true, true}) {}

    void LevelSelection();
    void MainMenu();
    void TractorSelection();
};

}  // namespace ym
