/*
 * Keeps its object alive across scene loads, so the level's name and fail text reach the end
 * screens. Start records the active scene only once for such an object;
 * SetPreveiousScenenameInLevel has to be called in later levels to renew the name.
 */
#include "level/game_manager_dont_destroy.h"

#include "platform/registry.h"

namespace ym {

void GameManagerDontDestroy::Awake() { DontDestroyOnLoad(&gameObject()); }

void GameManagerDontDestroy::Start() { prevSceneName = SceneManager::GetActiveSceneName(); }

void GameManagerDontDestroy::SetPreveiousScenenameInLevel() { prevSceneName = SceneManager::GetActiveSceneName(); }

}  // namespace ym

YM_REGISTER(ym::GameManagerDontDestroy, [](auto& t) {
    t.Field("prevSceneName", &ym::GameManagerDontDestroy::prevSceneName);
    t.Field("failText", &ym::GameManagerDontDestroy::failText);
    t.Field("lastLevel", &ym::GameManagerDontDestroy::lastLevel);
    t.Field("lastStars", &ym::GameManagerDontDestroy::lastStars);
    t.Field("lastTimeLeft", &ym::GameManagerDontDestroy::lastTimeLeft);
    t.Method("SetPreveiousScenenameInLevel", &ym::GameManagerDontDestroy::SetPreveiousScenenameInLevel);
});
