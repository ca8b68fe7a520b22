#include "level/game_pause.h"

#include "foundation/screen_steps.h"
#include "level/level_manager.h"
#include "platform/input.h"
#include "platform/registry.h"

namespace ym {

void GamePause::Start() { screen::SetActive(pausePanel, false); }

void GamePause::Update() {
    if (!Input::GetKeyDown(Key::Escape)) return;
    if (GameObject* panel = pausePanel.get(); panel && panel->active_self()) {
        ResumeGame();
        return;
    }
    // Only a running level with its pause button showing: not the mission
    // panel, not the resume panel of a save point (time stands still there).
    LevelManager* level = LevelManager::Instance();
    GameObject* hud = level ? level->InGameUI.get() : nullptr;
    if (level && level->StartGame && hud && hud->active_in_hierarchy() && Time::time_scale() > 0.0f) PauseGame();
}

void GamePause::PauseGame() {
    screen::PlaySound();
    screen::SetActive(pausePanel, true);
    Time::set_time_scale(0.0f);
}

void GamePause::ResumeGame() {
    screen::PlaySound();
    screen::SetActive(pausePanel, false);
    Time::set_time_scale(1.0f);
}

}  // namespace ym

YM_REGISTER(ym::GamePause, [](auto& t) {
    t.Field("pausePanel", &ym::GamePause::pausePanel);
    t.Method("PauseGame", &ym::GamePause::PauseGame);
    t.Method("ResumeGame", &ym::GamePause::ResumeGame);
});
