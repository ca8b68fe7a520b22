/*
 * Seeds the level menu's first-run values at the start and gives its two buttons their actions, a
 * web page and a scene change.
 */
#include "frontend/main_menu_handler1.h"

#include "foundation/progress.h"
#include "foundation/scene_names.h"
#include "foundation/settings_names.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"

namespace ym {

void MainMenuHandler1::Start() {
    Progress(PrefsStore::Of(world())).SeedFirstRun(Progress::FirstRun::LevelMenu);
}

void MainMenuHandler1::MoreGames() { Application::OpenURL(Application::Setting(settings::MoreGamesUrl)); }

// Despite its name this opens the vehicle selection, as MainMenuHandler::StartGame does.
void MainMenuHandler1::LevelSelect() { SceneManager::LoadScene(scenes::VehicleSelection); }

}  // namespace ym

YM_REGISTER(ym::MainMenuHandler1, [](auto& t) {
    t.Method("MoreGames", &ym::MainMenuHandler1::MoreGames);
    t.Method("LevelSelect", &ym::MainMenuHandler1::LevelSelect);
});
