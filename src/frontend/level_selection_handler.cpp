/*
 * Adds a silent way back to the main menu; lock images, container shift and level start come from
 * the inherited page.
 */
#include "frontend/level_selection_handler.h"

#include "foundation/scene_names.h"
#include "platform/registry.h"

namespace ym {

void LevelSelectionHandler::BtnBack() { SceneManager::LoadScene(scenes::MainMenu); }

}  // namespace ym

YM_REGISTER(ym::LevelSelectionHandler, [](auto& t) {
    using ym::LevelSelectionHandler;
    ym::Inherit<ym::LevelSelectionPage>(t);
    t.Method("BtnBack", &LevelSelectionHandler::BtnBack);
});
