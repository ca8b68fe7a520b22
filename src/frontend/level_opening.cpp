#include "frontend/level_opening.h"

#include <string>

#include "foundation/progress.h"
#include "foundation/saved_keys.h"
#include "foundation/scene_names.h"
#include "frontend/loading_manager.h"
#include "platform/prefs_store.h"

namespace ym {

bool OpenLevel(World& world, int32_t level, bool ends_ride) {
    PrefsStore& prefs = PrefsStore::Of(world);
    Progress progress(prefs);
    if (ends_ride) prefs.SetInt(keys::WatchVideoAndGetCar, 0);
    if (level > progress.UnlockedLevels()) return false;
    // The switch happens at the end of the frame: the hand-over below still runs here.
    SceneManager::LoadScene(scenes::Loading);
    LoadingManager::SceneName(world) = scenes::Level(level);
    progress.SetCurrentLevel(level);
    Debug::Log("Current Level" + std::to_string(progress.CurrentLevel()));
    return true;
}

}  // namespace ym
