/*
 * Adds three navigation buttons that click and then switch scene; the locks, the seeding and the
 * start of a level come from the base page.
 */
#include "frontend/level_selection.h"

#include "foundation/scene_names.h"
#include "platform/registry.h"

namespace ym {

void levelSelection::LevelSelection() {
    Click();
    SceneManager::LoadScene(scenes::LevelSelection);
}

void levelSelection::MainMenu() {
    Click();
    SceneManager::LoadScene(scenes::MainMenu);
}

void levelSelection::TractorSelection() {
    Click();
    SceneManager::LoadScene(scenes::VehicleSelection);
}

}  // namespace ym

YM_REGISTER(ym::levelSelection, [](auto& t) {
    using ym::levelSelection;
    // Carries over the base page's fields and its LoadScene method for this component.
    ym::Inherit<ym::LevelSelectionPage>(t);
    t.Method("LevelSelection", &levelSelection::LevelSelection);
    t.Method("MainMenu", &levelSelection::MainMenu);
    t.Method("TractorSelection", &levelSelection::TractorSelection);
});
