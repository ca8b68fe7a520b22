#pragma once
// The 20-level selection page: no seeding of its own (it relies on the main
// menu's), no sounds, and only a back button.
#include "frontend/level_selection_page.h"

namespace ym {

class LevelSelectionHandler : public LevelSelectionPage, public InstanceAccessor<LevelSelectionHandler> {
public:
    YM_COMPONENT(LevelSelectionHandler)
    static constexpr int kLevels = 20;

    LevelSelectionHandler() : LevelSelectionPage({kLevels, false, false, false}) {}

    void BtnBack();
};

}  // namespace ym
