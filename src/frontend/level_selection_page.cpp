#include "frontend/level_selection_page.h"

#include "foundation/progress.h"
#include "foundation/saved_keys.h"
#include "foundation/scene_names.h"
#include "foundation/screen_steps.h"
#include "frontend/loading_manager.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"

namespace ym {

void LevelSelectionPage::Start() {
    PrefsStore& prefs = PrefsStore::Of(world());
    Progress progress(prefs);
    if (options_.seeds_first_run) progress.SeedFirstRun(Progress::FirstRun::LevelSelection);
    TotalUnlockLevels = progress.UnlockedLevels();
    CheckLevelUnlock();
    ShiftContainer();
}

void LevelSelectionPage::CheckLevelUnlock() {
    Debug::Log("CheckLevelUnlock" + std::to_string(TotalUnlockLevels));
    for (int k = 0; k < options_.levels && k < static_cast<int>(_Levels.size()); ++k)
        if (Image* lock = _Levels[k].get()) lock->gameObject().SetActive(k >= TotalUnlockLevels);
}

// The container opens shifted by the offset chosen for this many unlocked
// levels. A count without an entry (31 after the last level) keeps it where it is.
void LevelSelectionPage::ShiftContainer() {
    RectTransform* container = myRectTransform.get();
    if (!container || TotalUnlockLevels < 0 || TotalUnlockLevels >= static_cast<int32_t>(LevelPosition.size())) return;
    Vec2 p = container->anchored_position();
    p.x += static_cast<float>(LevelPosition[static_cast<size_t>(TotalUnlockLevels)]);
    container->set_anchored_position(p);
}

void LevelSelectionPage::Click() const {
    if (options_.clicks) screen::PlaySound();
}

void LevelSelectionPage::LoadScene(int32_t i) {
    Click();
    PrefsStore& prefs = PrefsStore::Of(world());
    Progress progress(prefs);
    TotalUnlockLevels = progress.UnlockedLevels();
    if (options_.ends_ride) prefs.SetInt(keys::WatchVideoAndGetCar, 0);
    if (i > TotalUnlockLevels) return;
    // The switch happens at the end of the frame: the hand-over below still runs here.
    SceneManager::LoadScene(scenes::Loading);
    LoadingManager::SceneName(world()) = scenes::Level(i);
    progress.SetCurrentLevel(i);
    Debug::Log("Current Level" + std::to_string(progress.CurrentLevel()));
}

}  // namespace ym

// Registered for its fields only: the two page components inherit them.
YM_REGISTER(ym::LevelSelectionPage, [](auto& t) {
    using ym::LevelSelectionPage;
    t.Field("TotalUnlockLevels", &LevelSelectionPage::TotalUnlockLevels);
    t.Field("_Levels", &LevelSelectionPage::_Levels);
    t.Field("myRectTransform", &LevelSelectionPage::myRectTransform);
    t.Field("LevelPosition", &LevelSelectionPage::LevelPosition);
    t.Method("LoadScene", &LevelSelectionPage::LoadScene);
});
