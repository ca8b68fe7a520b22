/*
 * Leads from the end screens to the next scene: LeaveFor sets time running and loads a named one,
 * RestartLevel loads the one GameManagerDontDestroy remembers.
 */
#include "level/end_screen_steps.h"

#include "level/game_manager_dont_destroy.h"

namespace ym::end_screen {

void LeaveFor(Component& screen, const char* scene) {
    AdMediator& ads = AdMediator::Of(screen.world());
    ads.HideBanner();
    ads.ShowBanner(BannerPosition::TopCenter, BannerSize::Standard);
    Time::set_time_scale(1.0f);
    SceneManager::LoadScene(scene);
}

// Without that manager the banner still shows, but no scene loads.
void RestartLevel(Component& screen) {
    AdMediator::Of(screen.world()).ShowBanner(BannerPosition::TopCenter, BannerSize::Standard);
    // The restarted level freezes time itself when it wakes.
    if (auto* gm = GameManagerDontDestroy::Instance()) SceneManager::LoadScene(gm->prevSceneName);
}

}  // namespace ym::end_screen
