#include "frontend/main_menu_handler1.h"

#include "foundation/first_run_seeds.h"
#include "foundation/saved_keys.h"
#include "foundation/scene_names.h"
#include "foundation/settings_names.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"

namespace ym {

void MainMenuHandler1::Start() {
    FirstRunSeeds player(PrefsStore::Of(world()), keys::SetPlayerPref, FirstRunSeeds::Marker::Shared);
    player.Int(keys::SetPlayerPref, 1);
    player.Int(keys::CurrentLevel, 1);
    player.Int(keys::TotalUnlockLevels, 1);
}

void MainMenuHandler1::MoreGames() { Application::OpenURL(Application::Setting(settings::MoreGamesUrl)); }

void MainMenuHandler1::LevelSelect() { SceneManager::LoadScene(scenes::VehicleSelection); }

}  // namespace ym

YM_REGISTER(ym::MainMenuHandler1, [](auto& t) {
    t.Method("MoreGames", &ym::MainMenuHandler1::MoreGames);
    t.Method("LevelSelect", &ym::MainMenuHandler1::LevelSelect);
});
