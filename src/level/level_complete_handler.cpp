#include "level/level_complete_handler.h"

#include "foundation/progress.h"
#include "foundation/scene_names.h"
#include "foundation/screen_steps.h"
#include "frontend/level_opening.h"
#include "level/end_screen_steps.h"
#include "level/game_manager_dont_destroy.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"

namespace ym {

// The level after the one just played (the scene the end screen came from,
// else the saved "CurrentLevel"), when it is a level of the game and unlocked.
int32_t LevelCompleteHandler::NextLevelNumber(World& world) {
    const GameManagerDontDestroy* gm = GameManagerDontDestroy::Instance();
    int32_t played = gm ? scenes::LevelNumberOf(gm->prevSceneName) : 0;
    Progress progress(PrefsStore::Of(world));
    if (played <= 0) played = progress.CurrentLevel();
    if (played <= 0 || played >= kLastLevel) return 0;
    return played + 1 <= progress.UnlockedLevels() ? played + 1 : 0;
}

void LevelCompleteHandler::Start() { screen::SetActive(NextButton, NextLevelNumber(world()) > 0); }

void LevelCompleteHandler::MainMenu() {
    screen::PlaySound();
    end_screen::LeaveFor(*this, scenes::MainMenu);
}

void LevelCompleteHandler::LevelSelection() {
    screen::PlaySound();
    end_screen::LeaveFor(*this, scenes::LevelSelection);
}

void LevelCompleteHandler::RestartScene() { end_screen::RestartLevel(*this); }

void LevelCompleteHandler::NextLevel() {
    const int32_t next = NextLevelNumber(world());
    if (next <= 0) return;
    screen::PlaySound();
    // As leaving for the level selection: the banner to the top centre, time running.
    AdMediator& ads = AdMediator::Of(world());
    ads.HideBanner();
    ads.ShowBanner(BannerPosition::TopCenter, BannerSize::Standard);
    Time::set_time_scale(1.0f);
    OpenLevel(world(), next, true);
}

}  // namespace ym

YM_REGISTER(ym::LevelCompleteHandler, [](auto& t) {
    t.Field("NextButton", &ym::LevelCompleteHandler::NextButton);
    t.Method("MainMenu", &ym::LevelCompleteHandler::MainMenu);
    t.Method("LevelSelection", &ym::LevelCompleteHandler::LevelSelection);
    t.Method("RestartScene", &ym::LevelCompleteHandler::RestartScene);
    t.Method("NextLevel", &ym::LevelCompleteHandler::NextLevel);
});
