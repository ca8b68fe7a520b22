/*
 * Shows the loading screen for its minimum time, then loads the stored scene in the background
 * with its activation held back. Start schedules LoadNextScene, whose sequence creates AsyncOp;
 * from then on Update polls that operation, feeds the bar and releases the switch. The name is
 * read only when the delay has run out.
 */
#include "frontend/loading_manager.h"

#include "foundation/screen_steps.h"
#include "platform/registry.h"

namespace ym {

namespace {
// The front end's values of one run that outlive its scenes.
struct LoadingRunValues {
    std::string scene_name;
};
}  // namespace

std::string& LoadingManager::SceneName(World& world) { return SystemOf<LoadingRunValues>(world).scene_name; }

void LoadingManager::Start() {
    Is_ReadyToLoad = false;
    screen::SetText(Text_Loading, "Loading ");
    Invoke(&LoadingManager::LoadNextScene, kMinimumSeconds);
    SetPercentage(0.0f);
}

void LoadingManager::LoadNextScene() { StartSequence(loadLEvelTest()); }

Sequence LoadingManager::loadLEvelTest() {
    const std::string name = SceneName(world());
    // Without a name AsyncOp stays null, so Update keeps returning early and the bar stays at 0.
    if (name.empty()) co_return;
    AsyncOp = SceneManager::LoadSceneAsync(name);
    if (!AsyncOp) co_return;  // not in the build list: refused and logged, the screen stays
    // Held back before the first wait, so that the switch is left to Update.
    AsyncOp->set_allowSceneActivation(false);
    co_await WaitForOperation(AsyncOp);
}

void LoadingManager::Update() {
    if (Is_ReadyToLoad || !AsyncOp) return;
    const float progress = AsyncOp->progress();
    if (progress >= kSwitchProgress) {
        AsyncOp->set_allowSceneActivation(true);
        // Later frames stop at the check above, while this one still shows its percentage.
        Is_ReadyToLoad = true;
    }
    // Whole percentages, cut towards zero (0.899 shows 89).
    SetPercentage(static_cast<float>(static_cast<int>(progress * 100.0f)));
}

void LoadingManager::SetPercentage(float percentage) {
    if (LoadingProgressBar* bar = ProgressBar.get()) bar->mf_Percentage = percentage;
}

}  // namespace ym

YM_REGISTER(ym::LoadingManager, [](auto& t) {
    using ym::LoadingManager;
    t.Field("Is_ReadyToLoad", &LoadingManager::Is_ReadyToLoad);
    t.Field("Text_Loading", &LoadingManager::Text_Loading);
    t.Field("ProgressBar", &LoadingManager::ProgressBar);
    t.Method("LoadNextScene", &LoadingManager::LoadNextScene);
});
